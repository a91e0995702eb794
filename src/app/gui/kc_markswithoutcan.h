#pragma once

#include "kc_marks.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QStandardItemModel;
class QTreeView;

// The window "Markierungen ohne Dose": the marks that found no can in the
// list, with the values their can had when last seen. "Zuordnen" gives the
// chosen one to the row selected in the main table, "Löschen" removes it,
// "Kopieren" puts the chosen ones on the clipboard as lines of tab-separated
// values. The window only shows and asks; whoever opened it does the work
// and shows the marks again.
class TwMarksWithoutCan : public QDialog
{
    Q_OBJECT

public:
    explicit TwMarksWithoutCan(QWidget *parent);

    void showMarks(const std::vector<Mark> &marks);
    // The marks chosen, by their place in the list shown; the current one
    // first.
    std::vector<qsizetype> chosen() const;
    QTreeView *view() const { return m_view; }

Q_SIGNALS:
    void assignRequested(qsizetype index);
    void removeRequested(qsizetype index);

private:
    void copyChosen();
    void updateButtons();

    QTreeView *m_view;
    QStandardItemModel *m_model;
    QPushButton *m_assign;
    QPushButton *m_remove;
    QPushButton *m_copy;
};
