/*
 * Fills a read-only table with the marks that found no can, with the three mark columns before the
 * list's own columns. Its three action buttons act on the rows chosen and are enabled only while
 * some row is selected. Assigning and removing only emit the index of the first chosen mark for
 * the opener to act on. The opener then calls showMarks again, which keeps the cursor near the row
 * just handled.
 */
#include "kc_markswithoutcan.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TwMarksWithoutCan::TwMarksWithoutCan(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TwMarksWithoutCan"_s);
    setWindowTitle(tr("Markierungen ohne Dose"));
    auto *text = new QLabel(tr("Diese Markierungen fanden in der Liste keine Dose. Gezeigt werden die Werte, die "
                               "ihre Dose zuletzt hatte."),
                            this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    m_model = new QStandardItemModel(this);
    // The header order must match the order in which showMarks fills each row: status, grade,
    // note, then the mark's values.
    QStringList headers{markColumnHeader(ColStatus), markColumnHeader(ColGrade), markColumnHeader(ColNote)};
    for (int column = 0; column < ColumnCount; ++column)
        headers.append(columnHeader(column));
    m_model->setHorizontalHeaderLabels(headers);
    m_view = new QTreeView(this);
    m_view->setObjectName(u"lvWithoutCan"_s);
    m_view->setAccessibleName(tr("Markierungen ohne Dose"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    text->setBuddy(m_view);

    auto *buttons = new QDialogButtonBox(this);
    // The accessible name drops the mnemonic marker ("&Zuordnen" becomes "Zuordnen"), and
    // autoDefault is off so that no button becomes the default for Enter.
    const auto button = [&](const char *name, const QString &caption, QDialogButtonBox::ButtonRole role) {
        QPushButton *b = buttons->addButton(caption, role);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString(caption).remove(u'&'));
        b->setAutoDefault(false);
        return b;
    };
    m_assign = button("btAssign", tr("&Zuordnen"), QDialogButtonBox::ActionRole);
    m_assign->setToolTip(tr("Die Markierung der Zeile geben, die in der Liste ausgewählt ist"));
    m_remove = button("btRemove", tr("&Löschen"), QDialogButtonBox::ActionRole);
    m_copy = button("btCopy", tr("&Kopieren"), QDialogButtonBox::ActionRole);
    button("btClose", tr("Schl&ießen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the first chosen mark is sent: the current row if it is selected, otherwise the lowest
    // selected row.
    connect(m_assign, &QPushButton::clicked, this, [this] {
        const std::vector<qsizetype> marks = chosen();
        if (!marks.empty())
            Q_EMIT assignRequested(marks.front());
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const std::vector<qsizetype> marks = chosen();
        if (!marks.empty())
            Q_EMIT removeRequested(marks.front());
    });
    connect(m_copy, &QPushButton::clicked, this, &TwMarksWithoutCan::copyChosen);
    auto *copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // The Copy shortcut works only while the view or one of its children has focus, so Ctrl+C
    // elsewhere in the dialog does nothing here.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TwMarksWithoutCan::copyChosen);
    m_view->addAction(copy);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TwMarksWithoutCan::updateButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    resize(720, 320);
    updateButtons();
}

void TwMarksWithoutCan::showMarks(const std::vector<Mark> &marks)
{
    // Taken before the rows are cleared. Refilled, it is clamped to the new row count: handling
    // row 4 of 5 leaves 4 rows and selects row 3, and no current row (−1) selects row 0.
    const int current = m_view->currentIndex().row();
    m_model->removeRows(0, m_model->rowCount());
    for (const Mark &mark : marks) {
        QList<QStandardItem *> row;
        for (const QString &value : {statusText(mark.status, mark.count), mark.grade, mark.note})
            row.append(new QStandardItem(value));
        for (const QString &value : mark.values)
            row.append(new QStandardItem(value.trimmed()));
        m_model->appendRow(row);
    }
    if (m_model->rowCount() > 0) {
        // The row after the one just handled, so that the next one is a key
        // press away.
        const int row = std::clamp(current, 0, m_model->rowCount() - 1);
        m_view->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Only the three mark columns are fitted to their contents; the list's columns keep their
    // widths.
    for (int column = 0; column < 3; ++column)
        m_view->resizeColumnToContents(column);
    updateButtons();
}

std::vector<qsizetype> TwMarksWithoutCan::chosen() const
{
    const QModelIndex current = m_view->currentIndex();
    // The current row leads only when it is itself selected; the other selected rows follow in
    // ascending order without it. Selected {5, 1, 3} with current 3 give {3, 1, 5}.
    const int first = current.isValid() && m_view->selectionModel()->isRowSelected(current.row()) ? current.row() : -1;
    std::vector<qsizetype> rows;
    if (first >= 0)
        rows.push_back(first);
    std::vector<qsizetype> others;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows()) {
        if (index.row() != first)
            others.push_back(index.row());
    }
    std::sort(others.begin(), others.end());
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

void TwMarksWithoutCan::copyChosen()
{
    std::vector<qsizetype> rows = chosen();
    // Sorted again so that the clipboard lines follow the table's order whichever row is current.
    std::sort(rows.begin(), rows.end());
    QString text;
    for (const qsizetype row : rows) {
        QStringList values;
        for (int column = 0; column < m_model->columnCount(); ++column)
            values.append(m_model->item(int(row), column)->text());
        text += values.join(u'\t') + u'\n';
    }
    // With nothing selected the clipboard is left as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TwMarksWithoutCan::updateButtons()
{
    // Called after each selection change and after each refill, so the buttons are disabled
    // whenever no row is selected.
    const bool any = m_view->selectionModel()->hasSelection();
    m_assign->setEnabled(any);
    m_remove->setEnabled(any);
    m_copy->setEnabled(any);
}
