#pragma once

#include <QString>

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

// Each showing call builds its dialog, shows it modally, destroys it on every
// path and returns the modal result; Left/Top -1 means automatic placement.
qint16 ShowMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, qint32 HelpCtx);
qint16 ShowHeadlineDlg(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                       qint32 HelpCtx);
qint16 ShowMessageDlgPos(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                         qint32 HelpCtx, qint32 Left, qint32 Top);
// A configured, not yet shown dialog; the caller shows and destroys it.
std::unique_ptr<TwKvMessage> CreateMessageDialog(const QString &Headline, const QString &Msg,
                                                 TCustomMsgDlgType CustomDlgType, TMsgDlgType DlgType,
                                                 TMsgDlgButtons Buttons, qint32 HelpCtx, qint32 Left, qint32 Top);
