#include "kc_savecmd.h"

#include "kc_errordisplay.h"
#include "kc_main.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

FileType selectedSaveType(const QFileDialog *dialog)
{
    return FileType(std::max(qsizetype(0), dialog->nameFilters().indexOf(dialog->selectedNameFilter())));
}

}  // namespace

SaveCommand::SaveCommand(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"saveCommand"_s);
    QFileDialog *dialog = parts.window().dSave;
    QStringList filters;
    for (const FileTypeInfo &type : fileTypes())
        filters.append(fileTypeFilter(type.type));
    dialog->setNameFilters(filters);
    // A name typed without extension gets the one of the chosen type.
    connect(dialog, &QFileDialog::filterSelected, this, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(fileTypeInfo(FileType(dialog->nameFilters().indexOf(filter))).suffix.toString());
    });
    connect(parts.window().acFileSave, &QAction::triggered, this,
            [this] { runGuarded([this] { acFileSaveExecute(); }); });
}

void SaveCommand::acFileSaveExecute()
{
    if (m_parts.warnWithoutList())
        return;
    QFileDialog *dialog = m_parts.window().dSave;
    dialog->selectNameFilter(fileTypeFilter(m_savedType));
    dialog->setDefaultSuffix(fileTypeInfo(m_savedType).suffix.toString());
    const QString filename = m_parts.chooseFile(dialog, QFileInfo(m_savedName).fileName());
    if (filename.isNull())
        return;
    m_savedName = filename;
    m_savedType = selectedSaveType(dialog);
    if (const qsizetype replaced = m_parts.writeList(m_savedType, filename))
        ShowMessageDlg(replacedCharactersMessage(replaced), mtWarning, {mbOK}, 0);
}
