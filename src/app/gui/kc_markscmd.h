#pragma once

#include "kc_markslist.h"

#include <QObject>

#include <functional>
#include <memory>

class CanListDocument;
class MainWindowParts;
class MarkStore;
class QAction;
class QFileDialog;
class QLabel;
class TwMarksWithoutCan;

// The menu "Markieren" of the main window and of the row menu: the marks of
// the selected rows ("Habe ich", "Suche ich", "Doppelt…", "Zustand…",
// "Notiz…", "Markierung entfernen"), undoing the last marking, the want and
// trade lists as filters, and the marks CSV. The marks themselves are the
// document's (kc_markslist.h) and the store's; these only ask, call and
// show. A list opened or downloaded gets its marks at once, and the status
// bar counts its marks without a can.
class MarkCommands : public QObject
{
    Q_OBJECT

public:
    explicit MarkCommands(MainWindowParts &parts);
    ~MarkCommands() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the marks of a list just put in place.
    void listTaken(CanListDocument &document);
    MarkStore &store();
    // Applies the edit to the selected rows as one command.
    void mark(const ListMarks::Edit &edit);
    void markDouble();
    void markGrade();
    void markNote();
    void undo();
    void confirmChanges();
    void exportMarks();
    // The window of the marks without a can, and what its buttons ask.
    void showWithoutCan();
    void assignWithoutCan(qsizetype index);
    void removeWithoutCan(qsizetype index);
    void changeWithoutCan(const std::function<void(CanListDocument &)> &change);
    void importMarks();
    // The status bar's count of the marks without a can, the store's
    // problem, said once, and the marks' columns once there are marks.
    void showMarksState();

    MainWindowParts &m_parts;
    std::unique_ptr<MarkStore> m_store;
    ListMarks::Undo m_undo;
    QString m_problemShown;
    bool m_listTaken = false;       // a new list is being put in place
    bool m_columnsOffered = false;  // the marks' columns were shown for this list
    QAction *m_undoAction;
    QLabel *m_withoutCan;
    QFileDialog *m_exportDialog = nullptr;
    QFileDialog *m_importDialog = nullptr;
    TwMarksWithoutCan *m_withoutCanWindow = nullptr;
};
