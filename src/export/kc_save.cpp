#include "kc_main.h"

#include "kc_writers.h"
#include "kl_fileio.h"
#include "kl_msgbx.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

// The file types of the save dialog, in the order of its type list.
enum SaveType { stListText, stUtf8Csv, stListDbCsv, stFullCsv };

QString suffixOf(int saveType)
{
    return saveType == stListText ? u"txt"_s : u"csv"_s;
}

int selectedSaveType(const QFileDialog *dialog)
{
    return int(dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
}

} // namespace

void TwKelvraCanMain::prepareSaveDialog()
{
    // The selected type, not the name's extension, decides what is written;
    // several types share "*.csv", so only the type's position tells them apart.
    dSave->setNameFilters({tr("Davizazavadezun (*.txt)"), tr("CSV-Datei UTF-8 (*.csv)"),
                           tr("CSV-Datei für ListDB (*.csv)"), tr("CSV-Datei UTF-8, alle Spalten (*.csv)")});
    dSave->selectNameFilter(dSave->nameFilters().constFirst());
    // A name typed without extension gets the one of the chosen type.
    connect(dSave, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        dSave->setDefaultSuffix(suffixOf(int(dSave->nameFilters().indexOf(filter))));
    });
}

void TwKelvraCanMain::acFileSaveExecute()
{
    if (LoadedStrings.lines.isEmpty()) {
        ShowMessageDlg(tr("Es ist keine Dosenliste geladen."), mtWarning, {mbOK}, 0);
        return;
    }
    // The dialog lives as long as the window, so it opens with the name and
    // the type chosen last time.
    dSave->setDefaultSuffix(suffixOf(selectedSaveType(dSave)));
    if (dSave->exec() != QDialog::Accepted || dSave->selectedFiles().isEmpty())
        return;
    const QString filename = dSave->selectedFiles().constFirst();
    switch (selectedSaveType(dSave)) {
    case stUtf8Csv:
        ExportCSV(filename);
        break;
    case stListDbCsv:
        ExportListCSV(filename, {});
        break;
    case stFullCsv:
        writeFileAtomically(filename, fullCsvFile(rows()));
        break;
    default:
        writeFileAtomically(filename, listTextFile(LoadedStrings));
        break;
    }
}

void TwKelvraCanMain::ExportCSV(const QString &Filename)
{
    writeFileAtomically(Filename, utf8CsvFile(rows()));
}

void TwKelvraCanMain::ExportListCSV(const QString &Filename, const QString &DBName)
{
    writeFileAtomically(Filename, listDbCsvFile(rows(), DBName));
}
