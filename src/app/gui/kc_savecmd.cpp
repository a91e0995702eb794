/*
 * Runs "Speichern..." and "Handyliste speichern…". save() shows the shared save dialog, checks the
 * list-text and phone-list cases, and writes through writeList. It is also handed to the parts as
 * the callback for saving edits. The phone list has a dialog and a remembered name of its own. The
 * last name and type are stored as soon as a dialog returns a path, so a question declined
 * afterwards still keeps them for the next opening.
 */
#include "kc_savecmd.h"

#include "kc_busycursor.h"
#include "kc_errordisplay.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace {

// Past this many cans a phone's browser takes seconds to open the list and
// to search it.
constexpr qsizetype kPhoneListCans = 100000;

FileType selectedSaveType(const QFileDialog *dialog)
{
    // The filter's position is taken as the FileType, since saveDialog() adds one filter per
    // fileTypes() entry in that order. An unknown filter gives -1, which is raised to 0, the first
    // type.
    return FileType(std::max(qsizetype(0), dialog->nameFilters().indexOf(dialog->selectedNameFilter())));
}

}  // namespace

SaveCommand::SaveCommand(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"saveCommand"_s);
    // Lets the window save through the same dialogs and questions; the result says whether
    // anything was written.
    parts.setSaveEdits([this] { return save(); });
    connect(&parts.action("acFileSave"), &QAction::triggered, this,
            [this] { runGuarded([this] { acFileSaveExecute(); }); });
    parts.addAction(
        parts.fileMenu(), "acFileSavePhoneList", tr("&Handyliste speichern…"), {}, [this] { savePhoneList(); },
        &parts.action("acFileExport"));
}

// The window's dialog for saving (dSave), made on first use.
QFileDialog *SaveCommand::saveDialog()
{
    // A reference to the pointer kept in the parts, so the new dialog is stored there for later
    // calls.
    QFileDialog *&dialog = m_parts.saveDialog();
    if (dialog)
        return dialog;
    dialog = new QFileDialog(&m_parts.window(), tr("Dosenliste speichern"));
    dialog->setObjectName(u"dSave"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileTypeInfo &type : fileTypes())
        filters.append(fileTypeFilter(type.type));
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(u"txt"_s);
    // A name typed without extension gets the one of the chosen type.
    QFileDialog *made = dialog;
    // A typed name without an extension gets the chosen type's suffix; the filter's position again
    // stands for the FileType.
    connect(made, &QFileDialog::filterSelected, this, [made](const QString &filter) {
        made->setDefaultSuffix(fileTypeInfo(FileType(made->nameFilters().indexOf(filter))).suffix.toString());
    });
    return made;
}

void SaveCommand::acFileSaveExecute()
{
    save();
}

bool SaveCommand::save()
{
    if (m_parts.warnWithoutList())
        return false;
    QFileDialog *dialog = saveDialog();
    FileType type = m_savedType;
    QString name = QFileInfo(m_savedName).fileName();
    // Runs more than once only when the user chooses a CSV file instead of the list text.
    for (;;) {
        dialog->selectNameFilter(fileTypeFilter(type));
        dialog->setDefaultSuffix(fileTypeInfo(type).suffix.toString());
        const QString filename = m_parts.chooseFile(dialog, name);
        if (filename.isNull())
            return false;
        m_savedName = filename;
        m_savedType = type = selectedSaveType(dialog);
        bool csvInstead = false;
        if (type == FileType::ListText && !confirmListText(csvInstead))
            return false;
        if (type == FileType::PhoneList && !confirmPhoneListSize())
            return false;
        if (csvInstead) {
            // The same name as a CSV file of all columns, in the dialog again.
            type = FileType::FullCsv;
            // completeBaseName keeps everything before the last dot: "a.b.txt" becomes "a.b.csv".
            name = QFileInfo(filename).completeBaseName() + u".csv"_s;
            continue;
        }
        // writeList returns how many characters it had to replace; any non-zero count is shown as
        // a warning after writing.
        if (const qsizetype replaced = m_parts.writeList(type, filename))
            ShowMessageDlg(replacedCharactersMessage(replaced), mtWarning, {mbOK}, 0);
        return true;
    }
}

QFileDialog *SaveCommand::phoneListDialog()
{
    if (m_phoneDialog)
        return m_phoneDialog;
    m_phoneDialog = new QFileDialog(&m_parts.window(), tr("Handyliste speichern"));
    m_phoneDialog->setObjectName(u"dSavePhoneList"_s);
    m_phoneDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_phoneDialog->setFileMode(QFileDialog::AnyFile);
    m_phoneDialog->setNameFilters({fileTypeFilter(FileType::PhoneList)});
    m_phoneDialog->setDefaultSuffix(fileTypeInfo(FileType::PhoneList).suffix.toString());
    return m_phoneDialog;
}

bool SaveCommand::savePhoneList()
{
    if (m_parts.warnWithoutList() || !confirmPhoneListSize())
        return false;
    const QString filename = m_parts.chooseFile(phoneListDialog(), QFileInfo(m_savedPhoneName).fileName());
    if (filename.isNull())
        return false;
    m_savedPhoneName = filename;
    // The busy cursor lasts until the write returns.
    const BusyCursor busy;
    m_parts.writeList(FileType::PhoneList, filename);
    return true;
}

bool SaveCommand::confirmPhoneListSize()
{
    // Counts only the rows the view shows, so filtering first makes the list smaller.
    const qsizetype cans = m_parts.document().view().rowCount();
    if (cans <= kPhoneListCans)
        return true;
    const qint16 answer = ShowChoiceDlg(
        {},
        tr("Die Handyliste enthält %1 Dosen. Auf einem Handy kann eine so große Liste langsam sein; "
           "mit dem Filter speichern Sie nur die gefilterten Dosen.")
            .arg(QLocale(QLocale::German, QLocale::Germany).toString(cans)),
        mtWarning, {{tr("&Filtern"), mrRetry}, {tr("&Trotzdem speichern"), mrIgnore}, {tr("Abbrechen"), mrCancel}},
        mrRetry, 0);
    // "Filtern" opens the filter, if the window has that action, but saves nothing: only "Trotzdem
    // speichern" returns true.
    if (answer == mrRetry) {
        if (auto *filter = m_parts.window().findChild<QAction *>(u"acEditFilter"_s))
            filter->trigger();
    }
    return answer == mrIgnore;
}

bool SaveCommand::confirmListText(bool &csvInstead) const
{
    const qsizetype edited = m_parts.document().list().editedCaptionCount();
    // With no edited captions the list text loses nothing, so no question is asked.
    if (edited == 0)
        return true;
    // Enter takes the way that keeps the edits.
    const qint16 answer = ShowChoiceDlg(
        {}, editedCaptionsNotInTextMessage(edited), mtWarning,
        {{tr("Als &CSV speichern..."), mrRetry}, {tr("&Trotzdem speichern"), mrIgnore}, {tr("Abbrechen"), mrCancel}},
        mrRetry, 0);
    // The default answer sets csvInstead and returns true, so save() reopens the dialog with a CSV
    // name instead of failing.
    csvInstead = answer == mrRetry;
    return answer == mrRetry || answer == mrIgnore;
}
