#include "kc_printcmd.h"

#include "kc_errordisplay.h"
#include "kc_germannumber.h"
#include "kc_mainparts.h"
#include "kc_printer.h"
#include "kc_tableselection.h"
#include "kl_fileio.h"
#include "kl_msgbx.h"

#include <QAction>

#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Qt's preview lays out every page before it shows the first, and keeps
// them all, each as its drawing commands (some 75 KB a page): a million cans
// would be 24 000 pages, minutes and gigabytes. This many take about a
// second and 15 MB; a collection of 8 000 cans still has its preview.
constexpr int kMaxPreviewPages = 200;

// The progress of a long print, with "Abbrechen". It shows only when the
// pages take a while; from then on it blocks the window, and events are
// handled between pages so that the window stays responsive. Before, none
// are: the window might otherwise close or change the list under the print.
class PageProgress
{
public:
    PageProgress(QWidget *parent, const QString &label) : m_dialog(label, PrintCommands::tr("Abbrechen"), 0, 1, parent)
    {
        m_dialog.setWindowTitle(QCoreApplication::applicationName());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        // Closed any other way than by its button, it cancels too.
        QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, &QProgressDialog::cancel);
    }

    bool step(int done, int count)
    {
        m_dialog.setMaximum(count);
        m_dialog.setValue(done);
        if (m_dialog.isVisible())
            QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

    ListPrinter::Progress callback()
    {
        return [this](int done, int count) { return step(done, count); };
    }

private:
    QProgressDialog m_dialog;
};

// The table's columns in the order and the widths shown, hidden ones left out;
// the pages print the list's own columns.
std::vector<ShownColumn> shownColumns(const QHeaderView *header)
{
    std::vector<ShownColumn> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < ColumnCount && !header->isSectionHidden(column))
            columns.push_back({column, double(header->sectionSize(column))});
    }
    return columns;
}

}  // namespace

PrintCommands::PrintCommands(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"printCommands"_s);
    QMenu &file = parts.fileMenu();
    QAction *end = parts.newFileGroup();
    parts.addAction(
        file, "acFilePrint", tr("Dr&ucken..."), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { acFilePrintExecute(Rows::Shown); }, end);
    QAction *printSelection = parts.addAction(
        file, "acFilePrintSelection", tr("Auswahl dru&cken..."), {}, [this] { acFilePrintExecute(Rows::Selected); },
        end);
    parts.addAction(
        file, "acFilePdf", tr("Als &PDF speichern..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
        [this] { acFilePdfExecute(Rows::Shown); }, end);
    QAction *pdfSelection = parts.addAction(
        file, "acFilePdfSelection", tr("Auswahl a&ls PDF speichern..."), {},
        [this] { acFilePdfExecute(Rows::Selected); }, end);
    enableWithSelection(parts.table(), {printSelection, pdfSelection}, SelectionUse::Selected);
}

ListPrinter PrintCommands::listPrinter(Rows rows) const
{
    const QMainWindow &window = m_parts.window();
    const CanListDocument &document = m_parts.document();
    PrintHead head{window.windowTitle(), document.edition().trimmed(), QDate::currentDate().toString(u"dd.MM.yyyy"_s)};
    std::vector<ShownColumn> columns = shownColumns(m_parts.table().header());
    if (rows == Rows::Shown)
        return ListPrinter(document, std::move(columns), std::move(head));
    const RowSelection selected = tableSelection(m_parts.table(), document.view());
    return ListPrinter(document, selected.view(), std::move(columns), std::move(head));
}

void PrintCommands::acFilePrintExecute(Rows rows)
{
    if (m_parts.warnWithoutList())
        return;
    QMainWindow &window = m_parts.window();
    const ListPrinter list = listPrinter(rows);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ListPrinter::defaultPageLayout());
    printer.setDocName(window.windowTitle());
    const int pages = list.pageCount(printer);
    if (pages > kMaxPreviewPages) {
        switch (askWithoutPreview(pages)) {
        case WithoutPreview::Pdf:
            acFilePdfExecute(rows);
            return;
        case WithoutPreview::Print:
            printWithoutPreview(list, printer);
            return;
        case WithoutPreview::Cancel:
            return;
        }
    }
    QPrintPreviewDialog preview(&printer, &window);
    preview.setObjectName(u"dPrintPreview"_s);
    // Big enough to read a landscape page.
    if (const QScreen *shown = window.screen())
        preview.resize(shown->availableGeometry().size() * 0.75);
    // Asked again whenever the user changes the page in the preview, and
    // once more to print. A stopped preview shows the pages done so far, a
    // stopped print prints them: Qt's print engines on Linux cannot abort a
    // job, and the preview's own engine does not survive an abort.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
        runGuarded([&] {
            PageProgress progress(&preview, tr("Die Seiten werden aufbereitet ..."));
            list.print(*target, progress.callback());
        });
    });
    preview.exec();
}

PrintCommands::WithoutPreview PrintCommands::askWithoutPreview(int pages)
{
    // Enter saves the PDF, which loses nothing; Escape cancels.
    switch (ShowChoiceDlg(
        {},
        tr("Die Liste füllt %1 Seiten. Die Druckvorschau zeigt höchstens %2 Seiten.\n\n"
           "Sie können die Seiten als PDF-Datei speichern und darin ansehen, oder ohne Vorschau "
           "drucken.")
            .arg(germanNumber(pages), germanNumber(kMaxPreviewPages)),
        mtConfirmation,
        {{tr("Als &PDF speichern..."), mrYes}, {tr("Ohne Vorschau &drucken..."), mrNo}, {tr("Abbrechen"), mrCancel}},
        mrYes, 0)) {
    case mrYes:
        return WithoutPreview::Pdf;
    case mrNo:
        return WithoutPreview::Print;
    default:
        return WithoutPreview::Cancel;
    }
}

// The pages go to the printer one by one as they are laid out; none is kept.
void PrintCommands::printWithoutPreview(const ListPrinter &list, QPrinter &printer)
{
    QPrintDialog dialog(&printer, &m_parts.window());
    dialog.setObjectName(u"dPrint"_s);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PageProgress progress(&m_parts.window(), tr("Die Seiten werden gedruckt ..."));
    list.print(printer, progress.callback());
}

// The dialog is made on first use and kept, with the folder and name last
// chosen.
void PrintCommands::acFilePdfExecute(Rows rows)
{
    if (m_parts.warnWithoutList())
        return;
    QMainWindow &window = m_parts.window();
    if (!m_pdfDialog) {
        m_pdfDialog = new QFileDialog(&window, tr("Als PDF speichern"));
        m_pdfDialog->setObjectName(u"dPdf"_s);
        m_pdfDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_pdfDialog->setFileMode(QFileDialog::AnyFile);
        m_pdfDialog->setNameFilter(tr("PDF-Dateien (*.pdf)"));
        m_pdfDialog->setDefaultSuffix(u"pdf"_s);
    }
    // Starts in the list's folder, then in the one last used.
    const QString filename = m_parts.chooseFile(m_pdfDialog);
    if (filename.isNull())
        return;
    const ListPrinter list = listPrinter(rows);
    PageProgress progress(&window, tr("Die PDF-Datei wird geschrieben ..."));
    writeFileAtomically(filename, [&](QFileDevice &file) {
        QPdfWriter writer(&file);
        writer.setPageLayout(ListPrinter::defaultPageLayout());
        writer.setTitle(window.windowTitle());
        writer.setCreator(u"kelvraCan"_s);
        // A full disk ends the pages at once, and is reported, rather than
        // after the last of a thousand pages.
        bool failed = false;
        const bool complete = list.print(writer, [&](int done, int count) {
            failed = file.error() != QFileDevice::NoError;
            return !failed && progress.step(done, count);
        });
        return complete || failed;
    });
}
