#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The about box: a banner with the program's name and version, a white body
// with the project icon, the copyright notice, the support mail address, the
// homepage and, when an update-check address is set, a link to it.
class TwKelvraAbout : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString UpdateCheck READ UpdateCheck WRITE setUpdateCheck)

public:
    // The owner decides the place: a window puts the box 50 pixels right of
    // and below the window's outer corner, the application object does the
    // same from its main window, another widget puts it at the point (50, 50)
    // of that widget; the box then keeps 50 pixels away from the right and
    // bottom edges of the work area. Without such an owner it is centred on
    // the screen.
    explicit TwKelvraAbout(QObject *owner = nullptr);

    QString UpdateCheck() const { return FUpdateCheck; }
    // Stores the update-check address; the update line shows only while it
    // is not empty.
    void setUpdateCheck(const QString &value);

    QLabel *Image1 = nullptr;
    QLabel *txName2 = nullptr;
    QLabel *txName1 = nullptr;
    QLabel *txVersion = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *btOk = nullptr;
    QWidget *pnBody = nullptr;
    QWidget *Bevel1 = nullptr;
    QLabel *txCopyright = nullptr;
    QLabel *txFreeware = nullptr;
    QLabel *txEMailLabel = nullptr;
    QLabel *txEMail = nullptr;
    QLabel *txUrl = nullptr;
    QLabel *imIcon = nullptr;
    QLabel *txHomepage = nullptr;
    QWidget *bvLine1 = nullptr;
    QWidget *bvLine2 = nullptr;
    QLabel *txUpdate = nullptr;
    QLabel *txCheckUpdate = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void FormCreate(QObject *owner);
    void txEMailClick();
    void txUrlClick();
    void txCheckUpdateClick();

    QString FUpdateCheck;
};
