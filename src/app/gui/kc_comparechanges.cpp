/*
 * Shows, in a dialog, each value that differs between the older edition and the current list, one
 * row per value, with the can's inventory number, caption, column, old value and new value. The
 * constructor builds a summary label, a read-only, flat five-column list over a
 * QStandardItemModel, and a close button. showChanges may be called again for the same or a new
 * comparison: it rewrites the summary, empties the rows, refills them from changedValues and fits
 * every column except the last, which stretches.
 */
#include "kc_comparechanges.h"

#include "kc_cancount.h"
#include "kc_comparechanged.h"
#include "kc_compareolder.h"
#include "kc_germannumber.h"
#include "kl_placement.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TwChangedCans::TwChangedCans(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"wChangedCans"_s);
    setWindowTitle(tr("Geänderte Dosen"));
    m_text = new QLabel(this);
    m_text->setObjectName(u"txChanged"_s);
    // Plain text, so that a file name holding markup characters is shown exactly as it is.
    m_text->setTextFormat(Qt::PlainText);

    // Starts with no rows; the five columns match the header labels set next.
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels(
        {tr("Inv.Nr."), tr("Bierbezeichnung"), tr("Spalte"), tr("Alter Wert"), tr("Neuer Wert")});
    lvChanged = new QTreeView(this);
    lvChanged->setObjectName(u"lvChanged"_s);
    lvChanged->setAccessibleName(tr("Geänderte Dosen"));
    lvChanged->setAccessibleDescription(tr("Je geändertem Wert eine Zeile: der alte Wert neben dem neuen."));
    lvChanged->setModel(m_model);
    lvChanged->setRootIsDecorated(false);
    // Equal row heights let the view skip measuring every row of a long list.
    lvChanged->setUniformRowHeights(true);
    lvChanged->setAllColumnsShowFocus(true);
    lvChanged->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvChanged->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The new value takes the remaining width, which is why showChanges leaves the last column
    // unfitted.
    lvChanged->header()->setStretchLastSection(true);
    m_text->setBuddy(lvChanged);

    auto *buttons = new QDialogButtonBox(this);
    // With the reject role, both the button and Escape close the dialog through reject.
    btClose = buttons->addButton(tr("S&chließen"), QDialogButtonBox::RejectRole);
    btClose->setObjectName(u"btClose"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(lvChanged, 1);
    layout->addWidget(buttons);
    placeWindow(this, QSize(760, 400));
}

void TwChangedCans::showChanges(const OlderEdition &edition, const CanList &current)
{
    // The number counts changed cans, while the table has one row per changed value, so it can
    // hold more rows than this number.
    m_text->setText(tr("%1 Dosen der älteren Ausgabe „%2“ sind in dieser Liste geändert: dieselbe Inv.Nr. oder "
                       "dieselbe Bezeichnung, Brauerei und Herkunftsland.")
                        .arg(germanNumber(edition.changedCount()), QFileInfo(edition.path()).fileName()));
    // Emptied first, so that a second call replaces the rows instead of appending to them.
    m_model->removeRows(0, m_model->rowCount());
    for (const ChangedValue &value : changedValues(edition.changedCans(), current, edition.document().list())) {
        QList<QStandardItem *> row;
        // The order of the texts must match the header labels set in the constructor.
        for (const QString &text : {value.invNo, value.caption, value.column, value.oldValue, value.newValue})
            row.append(new QStandardItem(text));
        m_model->appendRow(row);
    }
    // With five columns this fits columns 0 to 3; column 4 stretches to the dialog's edge.
    for (int column = 0; column < m_model->columnCount() - 1; ++column)
        lvChanged->resizeColumnToContents(column);
}
