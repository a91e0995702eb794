#pragma once

#include <QDialog>

class CanListDocument;
class ConsoleRun;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TIniFile;

// The conversion dialog: the user names the converter program, the handheld
// database to produce and the database name; "Konvertieren" writes the ListDB
// CSV file beside the database, runs the converter on it and shows what it
// printed. The three choices live in the section "Export" of the settings
// file; the rows converted are those the document shows.
class TwExportList : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Converter READ Converter WRITE setConverter)
    Q_PROPERTY(QString Destination READ Destination WRITE setDestination)
    Q_PROPERTY(QString DBName READ DBName WRITE setDBName)

public:
    TwExportList(QWidget *owner, TIniFile &settings, const CanListDocument &document);

    // Shows the dialog modally; true when it was closed with "Schließen" or
    // Escape, false when closed by the window's close box.
    bool Execute();

    QString Converter() const { return FConverter; }
    void setConverter(const QString &value);
    QString Destination() const { return FDestination; }
    void setDestination(const QString &value);
    QString DBName() const;
    void setDBName(const QString &value);

    QGroupBox *gbListDB = nullptr;
    QLabel *txListDB = nullptr;
    QPushButton *btListDB = nullptr;
    QGroupBox *gbPdb = nullptr;
    QLabel *txPdb = nullptr;
    QPushButton *btPdb = nullptr;
    QLabel *txBezeichnung = nullptr;
    QLineEdit *edBezeichnung = nullptr;
    QFrame *bvLine = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *btConvert = nullptr;
    QPlainTextEdit *edOutput = nullptr;
    // Made on first use (converterDialog, destinationDialog).
    QFileDialog *dListDB = nullptr;
    QFileDialog *dPdb = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createComponents();
    QFileDialog *converterDialog();
    QFileDialog *destinationDialog();
    QPushButton *addButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry,
                           void (TwExportList::*handler)());
    void FormCreate();
    void btListDBClick();
    void btPdbClick();
    void btConvertClick();
    int runCancelable(ConsoleRun &converter);
    bool CanConvert() const;
    void UpdateConvertButton();
    void showPath(QLabel *label, const QString &path, const QString &shown);

    TIniFile &m_settings;
    const CanListDocument &m_document;
    QString FConverter;
    QString FDestination;
    // The output field tells why "Konvertieren" cannot be used, until a
    // conversion shows what the converter printed.
    bool m_showsBlocker = false;
};
