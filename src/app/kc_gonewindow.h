#pragma once

#include <QDialog>

class CanListDocument;
class CanListModel;
class QFileDialog;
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
    // document: the older list, showing its gone rows.
    TwGoneCans(CanListDocument document, const QString &olderFile, QWidget *parent = nullptr);

    const CanListDocument &document() const;

    QTreeView *lvGone = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btClose = nullptr;
    QFileDialog *dSave = nullptr;

private:
    void btSaveClick();

    CanListModel *m_model = nullptr;
};
