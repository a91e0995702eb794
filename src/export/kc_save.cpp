/*
 * Saves the loaded list in a type the user picks in the save dialog, and writes it for the export
 * commands directly through the document. The model is not told. The dialog's filters follow the
 * order of fileTypes(), so a filter's index is its FileType.
 */
#include "kc_main.h"

#include "kc_messages.h"
#include "kl_filechooser.h"
#include "kl_msgbx.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

// A selected filter that is not in the list gives -1, which is taken as 0, the first type.
FileType selectedSaveType(const QFileDialog *dialog)
{
    return FileType(std::max(qsizetype(0), dialog->nameFilters().indexOf(dialog->selectedNameFilter())));
}

} // namespace

void TwKelvraCanMain::prepareSaveDialog()
{
    QStringList filters;
    for (const FileTypeInfo &type : fileTypes())
        filters.append(fileTypeFilter(type.type));
    dSave->setNameFilters(filters);
    // A name typed without extension gets the one of the chosen type.
    connect(dSave, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        dSave->setDefaultSuffix(fileTypeInfo(FileType(dSave->nameFilters().indexOf(filter))).suffix.toString());
    });
}

void TwKelvraCanMain::acFileSaveExecute()
{
    if (!document().hasText()) {
        ShowMessageDlg(tr("Es ist keine Dosenliste geladen."), mtWarning, {mbOK}, 0);
        return;
    }
    dSave->selectNameFilter(fileTypeFilter(m_savedType));
    dSave->setDefaultSuffix(fileTypeInfo(m_savedType).suffix.toString());
    // Preselects the whole path of the last save, together with its type and suffix.
    dSave->selectFile(m_savedName);
    const QString filename = FileChooser::exec(dSave);
    // A null name writes nothing and leaves the last name and type unchanged.
    if (filename.isNull())
        return;
    m_savedName = filename;
    m_savedType = selectedSaveType(dSave);
    // Warns only when some characters were replaced.
    if (const qsizetype replaced = document().writeFile(m_savedType, filename))
        ShowMessageDlg(replacedCharactersMessage(replaced), mtWarning, {mbOK}, 0);
}

void TwKelvraCanMain::ExportCSV(const QString &Filename)
{
    document().writeFile(FileType::Utf8Csv, Filename);
}

void TwKelvraCanMain::ExportListCSV(const QString &Filename, const QString &DBName)
{
    document().writeFile(FileType::ListDbCsv, Filename, DBName);
}
