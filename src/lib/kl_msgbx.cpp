// Placeholder until the message dialog window lands.
#include "kl_msgbx.h"

#include <QCoreApplication>
#include <QMessageBox>

TAlignment DefaultButtonAlign = taRightJustify;
QString DefaultDialogCaption;

qint16 ShowMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, qint32 HelpCtx)
{
    // An empty headline and -1 for both coordinates, so the text shown starts with the line break
    // added below.
    return ShowMessageDlgPos({}, Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

qint16 ShowHeadlineDlg(const QString &Headline, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                       qint32 HelpCtx)
{
    return ShowMessageDlgPos(Headline, Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

// Ignores the type, buttons, help context and position: it shows a warning box titled
// DefaultDialogCaption and returns mrOk whatever the user clicks.
qint16 ShowMessageDlgPos(const QString &Headline, const QString &Msg, TMsgDlgType, TMsgDlgButtons, qint32,
                         qint32, qint32)
{
    QMessageBox box(QMessageBox::Warning, DefaultDialogCaption, Headline + u'\n' + Msg);
    box.exec();
    return mrOk;
}
