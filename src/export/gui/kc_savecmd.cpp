/*
 * Saves the loaded list in a type the user picks, and writes it for the export commands.
 * prepareSaveDialog must run before acFileSaveExecute. It lists the dialog's filters in the order
 * of fileTypes(), so a filter's index is its FileType. Every write goes through writeList, which
 * tells the model which type was written.
 */
#include "kc_main.h"

#include "kc_canmodel.h"
#include "kc_messages.h"
#include "kl_msgbx.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A selected filter that is not in the list gives index -1, which is taken as 0, the first type.
FileType selectedSaveType(const QFileDialog *dialog)
{
    return FileType(std::max(qsizetype(0), dialog->nameFilters().indexOf(dialog->selectedNameFilter())));
}

}  // namespace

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

bool TwKelvraCanMain::warnWithoutList()
{
    if (document().hasText())
        return false;
    ShowMessageDlg(tr("Es ist keine Dosenliste geladen."), mtWarning, {mbOK}, 0);
    return true;
}

void TwKelvraCanMain::acFileSaveExecute()
{
    if (warnWithoutList())
        return;
    dSave->selectNameFilter(fileTypeFilter(m_savedType));
    dSave->setDefaultSuffix(fileTypeInfo(m_savedType).suffix.toString());
    // Preselects the type and file name of the last save; only the name is passed, not its folder.
    const QString filename = chooseFile(dSave, QFileInfo(m_savedName).fileName());
    if (filename.isNull())
        return;
    m_savedName = filename;
    m_savedType = selectedSaveType(dSave);
    // Warns only when the count of replaced characters is nonzero.
    if (const qsizetype replaced = writeList(m_savedType, filename))
        ShowMessageDlg(replacedCharactersMessage(replaced), mtWarning, {mbOK}, 0);
}

void TwKelvraCanMain::ExportCSV(const QString &Filename)
{
    writeList(FileType::Utf8Csv, Filename);
}

void TwKelvraCanMain::ExportListCSV(const QString &Filename, const QString &DBName)
{
    writeList(FileType::ListDbCsv, Filename, DBName);
}

qsizetype TwKelvraCanMain::writeList(FileType type, const QString &path, const QString &dbName)
{
    const qsizetype replaced = document().writeFile(type, path, dbName);
    m_model->markWritten(type);
    return replaced;
}
