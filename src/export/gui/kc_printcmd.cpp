#include "kc_main.h"

#include "kc_errordisplay.h"
#include "kc_printer.h"
#include "kl_fileio.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The progress of a long print, with "Abbrechen". It shows only when the
// pages take a while; from then on it blocks the window, and events are
// handled between pages so that the window stays responsive. Before, none
// are: the window might otherwise close or change the list under the print.
class PageProgress
{
public:
    PageProgress(QWidget *parent, const QString &label)
        : m_dialog(label, QCoreApplication::translate("TwKelvraCanMain", "Abbrechen"), 0, 1, parent)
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

// The table's columns in the order and the widths shown, hidden ones left out.
std::vector<ShownColumn> shownColumns(const QHeaderView *header)
{
    std::vector<ShownColumn> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back({column, double(header->sectionSize(column))});
    }
    return columns;
}

}  // namespace

ListPrinter TwKelvraCanMain::listPrinter() const
{
    return ListPrinter(document(), shownColumns(lvDosen->header()),
                       {windowTitle(), document().edition().trimmed(), QDate::currentDate().toString(u"dd.MM.yyyy"_s)});
}

void TwKelvraCanMain::acFilePrintExecute()
{
    if (warnWithoutList())
        return;
    const ListPrinter list = listPrinter();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ListPrinter::defaultPageLayout());
    printer.setDocName(windowTitle());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(u"dPrintPreview"_s);
    // Big enough to read a landscape page.
    if (const QScreen *shown = screen())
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

void TwKelvraCanMain::acFilePdfExecute()
{
    if (warnWithoutList())
        return;
    auto *dialog = findChild<QFileDialog *>(u"dPdf"_s, Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new QFileDialog(this, tr("Als PDF speichern"));
        dialog->setObjectName(u"dPdf"_s);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(tr("PDF-Dateien (*.pdf)"));
        dialog->setDefaultSuffix(u"pdf"_s);
    }
    // Starts in the list's folder, then in the one last used.
    const QString filename = chooseFile(dialog);
    if (filename.isNull())
        return;
    const ListPrinter list = listPrinter();
    PageProgress progress(this, tr("Die PDF-Datei wird geschrieben ..."));
    writeFileAtomically(filename, [&](QFileDevice &file) {
        QPdfWriter writer(&file);
        writer.setPageLayout(ListPrinter::defaultPageLayout());
        writer.setTitle(windowTitle());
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
