#pragma once

#include <QDialog>

class CanList;
class OlderEdition;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;

// The cans that only changed since the older edition: each value that
// differs, old value beside new, with the can's inventory number and
// caption. Not modal, like the gone cans' window; it shows the comparison
// it is given and follows it when given it again.
class TwChangedCans : public QDialog
{
    Q_OBJECT

public:
    explicit TwChangedCans(QWidget *parent = nullptr);

    void showChanges(const OlderEdition &edition, const CanList &current);

    QTreeView *lvChanged = nullptr;
    QPushButton *btClose = nullptr;

private:
    QLabel *m_text = nullptr;
    QStandardItemModel *m_model = nullptr;
};
