#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class CanListDocument;
class CanListModel;
class OlderEdition;
class QFileDialog;
class QLabel;
class QPushButton;
class QTreeView;

// The cans of an older edition that the current list no longer has, in the
// ten columns of the main list, sorted by a click on a header, copied as the
// main list's rows are (several selected with Shift, Ctrl or Ctrl+A), and
// saved, all or those selected, with the file types that write rows (the
// list text is the older file itself). Not modal: the user compares it with the main list. It only
// shows the comparison, which the main list's document holds.
class TwGoneCans : public QDialog
{
    Q_OBJECT

public:
    explicit TwGoneCans(std::shared_ptr<OlderEdition> edition, QWidget *parent = nullptr);

    const std::shared_ptr<OlderEdition> &edition() const { return m_edition; }
    // The older list, showing its gone rows.
    const CanListDocument &document() const;
    // Runs change(), which compares the edition again: the window follows
    // the gone rows.
    void changeGoneRows(const std::function<void()> &change);

    QTreeView *lvGone = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btSaveSelection = nullptr;
    QPushButton *btClose = nullptr;
    QFileDialog *dSave = nullptr;

private:
    void addRowCommands();
    // Saves the gone rows, or only those selected.
    void btSaveClick(bool onlySelected);
    void showGoneCount();

    std::shared_ptr<OlderEdition> m_edition;
    CanListModel *m_model = nullptr;
    QLabel *m_text = nullptr;
};
