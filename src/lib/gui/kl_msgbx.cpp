/*
 * Every message box goes through run(), which tries four sources in order: a queued test answer, a
 * test's runner, the Enter policy, and finally the modal loop. Answers from the queue or the
 * policy are recorded as Asked entries until takeAsked() collects them. The showing calls build
 * the dialog with CreateMessageDialog and destroy it when run() returns. The dialog takes the
 * button alignment set up at application start. The queue, runner, policy and record are
 * function-local statics shared by every call.
 */
#include "kl_msgbx.h"

#include "kl_msgbx_p.h"
#include "kl_msgdlg.h"
#include "kl_placement.h"

#include <QCoreApplication>
#include <QQueue>

#include <utility>

TAlignment DefaultButtonAlign = taRightJustify;
QString DefaultDialogCaption;

namespace {

MessageDialogRunner &dialogRunner()
{
    static MessageDialogRunner runner;
    return runner;
}

QQueue<qint16> &nextAnswers()
{
    static QQueue<qint16> answers;
    return answers;
}

MessageBoxes::Unasked &unaskedPolicy()
{
    static MessageBoxes::Unasked policy = MessageBoxes::Unasked::Wait;
    return policy;
}

// A box that would wait for a user who is not there ends the test run.
void refuseUnasked(const QString &text)
{
    if (unaskedPolicy() == MessageBoxes::Unasked::Fail)
        qFatal("MessageBoxes: no answer queued for \"%s\"", qPrintable(text));
}

QList<MessageBoxes::Asked> &asked()
{
    static QList<MessageBoxes::Asked> boxes;
    return boxes;
}

// Turns a queued answer into the result the dialog would give. Enter and Escape resolve through
// the dialog's focus and cancel rules, and a modal result counts only when a button with that
// result exists. Example: queuing mrNo for a box of {mbOK} finds no button, gives mrNone and stops
// the run with qFatal.
qint16 answerWith(const TwKvMessage &dialog, qint16 answer)
{
    qint16 result = answer;
    if (answer == MessageBoxes::Enter)
        result = dialog.enterResult();
    else if (answer == MessageBoxes::Escape)
        result = dialog.escapeResult();
    else if (!dialog.GetButtonOf(TModalResult(answer)))
        result = mrNone;
    // A test that expects an answer the user could not give is wrong.
    if (result == mrNone)
        qFatal("MessageBoxes: the answer %d leaves \"%s\" open", int(answer), qPrintable(dialog.MessageText()));
    // The box is recorded only after a valid answer, so takeAsked() lists only boxes that were
    // closed.
    asked().append({dialog.Headline(), dialog.MessageText(), dialog.DlgType(), dialog.buttonCaptions(), result});
    return result;
}

// Every showing call ends here: a queued answer, a test's runner or the
// modal loop.
qint16 run(TwKvMessage &dialog)
{
    // A queued answer wins over an installed runner and over the policy.
    if (!nextAnswers().isEmpty())
        return answerWith(dialog, nextAnswers().dequeue());
    // An empty std::function converts to false, so a cleared runner falls through to the policy
    // and exec().
    if (const MessageDialogRunner &runner = dialogRunner())
        return qint16(runner(dialog));
    if (unaskedPolicy() == MessageBoxes::Unasked::Enter)
        return answerWith(dialog, MessageBoxes::Enter);
    // Under Fail, qFatal ends the process here; under Wait, the modal loop gives the result.
    refuseUnasked(dialog.MessageText());
    return qint16(dialog.exec());
}

// Registered as a post routine, so the caption string is emptied while the application object is
// being torn down.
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
    // Both slash kinds count as folder separators. With neither, lastIndexOf gives -1 and mid(0)
    // keeps the whole path.
    const qsizetype folderEnd = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(folderEnd + 1);
    // The first dot cuts the name, so a name beginning with a dot gives an empty caption.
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
    // mtCustom, and any value outside the enum, gets the generic headline.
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
    return run(*dialog);
}

qint16 ShowChoiceDlg(const QString &Headline, const QString &Msg, TMsgDlgType DlgType,
                     const QList<TMsgDlgChoice> &Choices, TModalResult DefaultResult, qint32 HelpCtx)
{
    const std::unique_ptr<TwKvMessage> dialog =
        CreateMessageDialog(Headline, Msg, mtMessage, DlgType, {}, HelpCtx, -1, -1);
    // The buttons passed as {} above leave an empty row, so the dialog holds only the caller's
    // choices.
    dialog->setChoices(Choices, DefaultResult);
    return run(*dialog);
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
    // Explicit placement needs both coordinates to be non-negative; -1 in either keeps the centred
    // place chosen by the constructor. The outer frame size is passed so the window with its frame
    // is pulled into the primary work area.
    if (Left >= 0 && Top >= 0) {
        const QSize outer = dialog->frameGeometry().size();
        dialog->move(pullBackInto(QPoint(Left, Top), outer, primaryWorkArea()));
    }
    // Set last, so an empty headline takes the type's default. The constructor's placeholder is
    // always replaced.
    dialog->setHeadline(Headline.isEmpty() ? defaultHeadline(DlgType) : Headline);
    return dialog;
}

namespace MessageBoxes {

void setNextAnswer(qint16 answer)
{
    nextAnswers().enqueue(answer);
}

int discardAnswers()
{
    const int left = int(nextAnswers().size());
    nextAnswers().clear();
    return left;
}

QList<Asked> takeAsked()
{
    // std::exchange hands the record over and leaves it empty in one step, so each box is reported
    // once.
    return std::exchange(asked(), {});
}

void setUnasked(Unasked policy)
{
    unaskedPolicy() = policy;
}

Unasked unasked()
{
    return unaskedPolicy();
}

// Unlike run(), this accepts only Enter, Escape or mrOk for a one-button box. With an empty queue,
// the Enter policy counts as Enter. Under Wait it returns false so the caller shows its own box,
// and under Fail the run ends first.
bool acknowledgeFromQueue(const QString &headline, const QString &text, TMsgDlgType type)
{
    qint16 answer = Enter;
    if (!nextAnswers().isEmpty())
        answer = nextAnswers().dequeue();
    else if (unaskedPolicy() != Unasked::Enter) {
        refuseUnasked(text);
        return false;
    }
    // Any other answer could not close a box whose only button is OK.
    if (answer != Enter && answer != Escape && answer != mrOk)
        qFatal("MessageBoxes: the answer %d leaves \"%s\" open", int(answer), qPrintable(text));
    // The recorded buttons are the single translated OK caption, and the result is mrOk for any of
    // the three accepted answers.
    asked().append({headline, text, type, {QCoreApplication::translate("kl_msgbx", "OK")}, mrOk});
    return true;
}

}  // namespace MessageBoxes
