#pragma once

#include <QDialog>

#include <vector>

class CanListDocument;
class CanListModel;
class QFileDialog;
class QLabel;
class QPushButton;
class QTreeView;

// The cans of an older edition that the current list no longer has, in the
// ten columns of the main list, sorted by a click on a header, and saved
// with the file types that write rows (the list text is the older file
// itself). Not modal: the user compares it with the main list.
class TwGoneCans : public QDialog
{
    Q_OBJECT

public:
    // document: the older list; isGone: per record of it, whether it is gone.
    TwGoneCans(CanListDocument document, const QString &olderFile, std::vector<quint8> isGone,
               QWidget *parent = nullptr);

    // The older list, showing its gone rows.
    const CanListDocument &document() const;
    const QString &olderFile() const { return m_olderFile; }
    qsizetype goneCount() const;
    void setGoneRecords(std::vector<quint8> isGone);

    QTreeView *lvGone = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btClose = nullptr;
    QFileDialog *dSave = nullptr;

private:
    void btSaveClick();

    CanListModel *m_model = nullptr;
    QLabel *m_text = nullptr;
    QString m_olderFile;
};
