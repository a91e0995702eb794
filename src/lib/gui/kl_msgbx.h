#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

enum TMsgDlgType : quint8 { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : quint8 {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of buttons in 16 bits, bit i standing for the button of value i.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= quint16(1u << b);
    }
    constexpr bool contains(TMsgDlgBtn b) const { return m_bits & (1u << b); }
    constexpr quint16 bits() const { return m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool intersects(TMsgDlgButtons other) const { return m_bits & other.m_bits; }
    friend constexpr bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

private:
    quint16 m_bits = 0;
};

enum TCustomMsgDlgType : quint8 {
    mtMessage,
    mtPassword,
    mtNewPassword,
    mtChangePassword,
    mtStringParameter,
    mtNumericParameter,
    mtBooleanParameter,
    mtStringSelectParameter
};

enum TModalResult : qint16 {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

enum TAlignment : quint8 { taLeftJustify, taRightJustify, taCenter };

// Library-wide settings: the alignment of every new dialog's button row and
// the title bar text of every new dialog.
extern TAlignment DefaultButtonAlign;
extern QString DefaultDialogCaption;

// The title bar text the toolkit derives from an executable's path: the file
// name without its folder, cut at its first ".", every character after the
// first one lower-cased ("KVCAN.Test.exe" gives "Kvcan").
QString captionFromExecutable(const QString &path);

// The headline a dialog of that type shows when the caller gives none.
QString defaultHeadline(TMsgDlgType DlgType);

class TwKvMessage;

// A button of a question whose caption the caller words ("&" before the
// letter that Alt reaches it with) and the result it answers with.
struct TMsgDlgChoice
{
    QString caption;
    TModalResult result;
};

// Each showing call builds its dialog, shows it modally, destroys it on every
// path and returns the modal result; Left/Top -1 means automatic placement.
qint16 ShowMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, qint32 HelpCtx);
qint16 ShowHeadlineDlg(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                       qint32 HelpCtx);
qint16 ShowMessageDlgPos(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                         qint32 HelpCtx, qint32 Left, qint32 Top);
// A question with buttons of the caller's wording, in the order given: Enter
// answers with DefaultResult (its button has the focus), Escape and the close
// box with mrCancel, so one of the choices should answer mrCancel.
qint16 ShowChoiceDlg(const QString &Headline, const QString &Msg, TMsgDlgType DlgType,
                     const QList<TMsgDlgChoice> &Choices, TModalResult DefaultResult, qint32 HelpCtx);
// A configured, not yet shown dialog; the caller shows and destroys it.
std::unique_ptr<TwKvMessage> CreateMessageDialog(const QString &Headline, const QString &Msg,
                                                 TCustomMsgDlgType CustomDlgType, TMsgDlgType DlgType,
                                                 TMsgDlgButtons Buttons, qint32 HelpCtx, qint32 Left, qint32 Top);

// For tests: every message box of the program is shown through the calls
// above, so that a test answers it as a user would, without a timer waiting
// for the dialog to appear.
namespace MessageBoxes {

// The keys a user answers with instead of a button.
enum Key : qint16 {
    // The button Enter presses when the dialog opens.
    Enter = -1,
    // Escape: the cancel button (a dialog without one stays open).
    Escape = -2,
};

// The next showing call builds its dialog but does not show it: it answers
// with the button of that result (a TModalResult the dialog offers) or the
// key. Answers queue up in the order given; an answer that would leave the
// dialog open (a result it does not offer) ends the test run.
void setNextAnswer(qint16 answer);
// Drops the answers not asked for and returns how many there were.
int discardAnswers();
// What a box shown with no answer queued does: waits for the user (the
// program's way), ends the test run naming the box (no user is there to
// answer it), or is answered with Enter and recorded, for a test that reads
// afterwards what it was told.
enum class Unasked { Wait, Fail, Enter };
void setUnasked(Unasked policy);
Unasked unasked();

// A message box answered from the queue: what it showed and the answer.
struct Asked
{
    QString headline;
    QString text;
    TMsgDlgType type;
    QStringList buttons;
    qint16 result;
};
// The boxes answered since the last call, oldest first.
QList<Asked> takeAsked();

// For a box of one "OK" button that the program shows by other means (the
// application's error display): when an answer is queued, takes it (Enter,
// Escape or mrOk), records the box and returns true; the caller then does
// not show it.
bool acknowledgeFromQueue(const QString &headline, const QString &text, TMsgDlgType type);

}  // namespace MessageBoxes
