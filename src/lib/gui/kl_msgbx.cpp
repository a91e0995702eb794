#include "kl_msgbx.h"

#include "kl_msgbx_p.h"
#include "kl_msgdlg.h"
#include "kl_placement.h"

#include <QCoreApplication>

TAlignment DefaultButtonAlign = taRightJustify;
QString DefaultDialogCaption;

namespace {

MessageDialogRunner &dialogRunner()
{
    static MessageDialogRunner runner;
    return runner;
}

void clearLibrarySettings()
{
    DefaultDialogCaption.clear();
}

// Runs while the application object is being built, before the program names
// itself, so the first caption is the one derived from the executable.
void startLibrary()
{
    DefaultButtonAlign = taRightJustify;
    DefaultDialogCaption = captionFromExecutable(QCoreApplication::applicationFilePath());
    qAddPostRoutine(clearLibrarySettings);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startLibrary)

void setMessageDialogRunner(MessageDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

QString captionFromExecutable(const QString &path)
{
    const qsizetype folderEnd = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(folderEnd + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString defaultHeadline(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning:
        return QCoreApplication::translate("kl_msgbx", "Warnung");
    case mtError:
        return QCoreApplication::translate("kl_msgbx", "Fehler");
    case mtInformation:
        return QCoreApplication::translate("kl_msgbx", "Information");
    case mtConfirmation:
        return QCoreApplication::translate("kl_msgbx", "Bestätigung");
    case mtCustom:
        break;
    }
    return QCoreApplication::translate("kl_msgbx", "Nachricht");
}

qint16 ShowMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, qint32 HelpCtx)
{
    return ShowMessageDlgPos({}, Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

qint16 ShowHeadlineDlg(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                       qint32 HelpCtx)
{
    return ShowMessageDlgPos(Headline, Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

qint16 ShowMessageDlgPos(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                         qint32 HelpCtx, qint32 Left, qint32 Top)
{
    // The dialog goes with this frame, also when showing it throws.
    const std::unique_ptr<TwKvMessage> dialog =
        CreateMessageDialog(Headline, Msg, mtMessage, DlgType, Buttons, HelpCtx, Left, Top);
    const MessageDialogRunner &runner = dialogRunner();
    return qint16(runner ? runner(*dialog) : dialog->exec());
}

std::unique_ptr<TwKvMessage> CreateMessageDialog(const QString &Headline, const QString &Msg,
                                                 TCustomMsgDlgType CustomDlgType, TMsgDlgType DlgType,
                                                 TMsgDlgButtons Buttons, qint32 HelpCtx, qint32 Left, qint32 Top)
{
    auto dialog = std::make_unique<TwKvMessage>();
    dialog->setHelpContext(HelpCtx);
    dialog->setDlgType(DlgType);
    dialog->setButtons(Buttons);
    dialog->setMessageText(Msg);
    dialog->setButtonAlign(DefaultButtonAlign);
    dialog->setCustomDlgType(CustomDlgType);
    if (Left >= 0 && Top >= 0) {
        const QSize outer = dialog->frameGeometry().size();
        dialog->move(pullBackInto(QPoint(Left, Top), outer, primaryWorkArea()));
    }
    dialog->setHeadline(Headline.isEmpty() ? defaultHeadline(DlgType) : Headline);
    return dialog;
}
