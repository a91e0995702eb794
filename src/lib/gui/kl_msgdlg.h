#pragma once

#include "kl_msgbx.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

class Bevel;
class MnemonicLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegularExpressionValidator;
class QStackedWidget;

// The library's modal message dialog: a white band with a bold headline, an
// icon chosen by the dialog type, a body (a message, password entry or a
// parameter entry, by kind) and a row of buttons built from a button set.
// exec() returns the modal result of the button that closed it; the close
// box gives mrCancel.
class TwKvMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TwKvMessage(QWidget *owner = nullptr);
    ~TwKvMessage() override;

    // Writing rebuilds the button row, also with the set it already holds.
    TMsgDlgButtons Buttons() const { return FButtons; }
    void setButtons(TMsgDlgButtons buttons);
    // Replaces the button row by buttons of the caller's wording, each as
    // wide as its caption needs; the one answering defaultResult is the
    // default and has the focus when the dialog opens, the one answering
    // mrCancel is Escape's. Buttons() is then empty.
    void setChoices(const QList<TMsgDlgChoice> &choices, TModalResult defaultResult);
    // Stored only; the icon follows at the next painting.
    TMsgDlgType DlgType() const { return FDlgType; }
    void setDlgType(TMsgDlgType type);
    // Writing switches the body.
    TCustomMsgDlgType CustomDlgType() const { return FCustomDlgType; }
    void setCustomDlgType(TCustomMsgDlgType kind);
    QString Headline() const;
    void setHeadline(const QString &headline);
    QString MessageText() const;
    void setMessageText(const QString &text);
    // Writing a different value re-lays the row.
    TAlignment ButtonAlign() const { return FButtonAlign; }
    void setButtonAlign(TAlignment align);
    QString Password() const { return FPassword; }
    void setPassword(const QString &password) { FPassword = password; }
    qint32 PasswordMinLength() const { return FPasswordMinLength; }
    void setPasswordMinLength(qint32 length) { FPasswordMinLength = length; }
    qint32 HelpContext() const { return FHelpContext; }
    void setHelpContext(qint32 context) { FHelpContext = context; }

    // The row's button that stands for Index, or none (always for mbHelp and
    // mbClose).
    QPushButton *GetButton(TMsgDlgBtn Index) const;
    // The row's button that answers result, or none.
    QPushButton *GetButtonOf(TModalResult result) const;

    // What Enter and Escape answer once the dialog is open: the button that
    // has the focus or is the default, and the cancel button; mrNone when
    // the key leaves the dialog open.
    TModalResult enterResult() const;
    TModalResult escapeResult() const;
    // The captions of the button row, left to right.
    QStringList buttonCaptions() const;

    // The image of ilIcons that pbIcon shows for the type and kind, -1 none.
    int iconIndex() const;

    // Gives the password edits the symbol font "Wingdings", whose character
    // 108 is a filled circle, as their password character. Construction does
    // this when that font is installed; otherwise they show asterisks.
    void usePasswordSymbolFont();

    QWidget *pnTop = nullptr;
    MnemonicLabel *txHeadline = nullptr;
    QWidget *pnMessage = nullptr;
    Bevel *bvTopLine = nullptr;
    Bevel *bvBottomLine = nullptr;
    QWidget *pbIcon = nullptr;
    QStackedWidget *nbContent = nullptr;
    MnemonicLabel *txMessage = nullptr;
    MnemonicLabel *txPasswordMessage = nullptr;
    QLabel *txOldPassword = nullptr;
    QLineEdit *edOldPassword = nullptr;
    QLabel *txPassword = nullptr;
    QLineEdit *edPassword = nullptr;
    MnemonicLabel *txPassword2 = nullptr;
    QLineEdit *edPassword2 = nullptr;
    MnemonicLabel *txParameterMessage = nullptr;
    QLabel *txParameter = nullptr;
    QLineEdit *edParameter = nullptr;
    QCheckBox *cbParameter = nullptr;
    QComboBox *cbParameterList = nullptr;
    QWidget *pnButtons = nullptr;
    const QList<QPixmap> ilIcons;

public Q_SLOTS:
    // The close box, Alt+F4 and reject() end the dialog with mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowButton
    {
        QPushButton *button;
        TModalResult result;
        bool isDefault;
        bool isCancel;
    };

    void createControls();
    void FormCreate();
    void AddButton(const QString &caption, TModalResult result, bool isDefault, bool isCancel, bool fitCaption = false);
    void clearButtons();
    void AlignButtons();
    void widenForButtonRow();
    void placeCentred();
    void pbIconPaint();
    QPushButton *firstButtonWith(bool RowButton::*role) const;
    // The control that gets the focus when the dialog opens.
    QWidget *initialFocus() const;
    TModalResult resultOf(const QPushButton *button) const;

    TMsgDlgButtons FButtons;
    TMsgDlgType FDlgType = mtWarning;
    TCustomMsgDlgType FCustomDlgType = mtMessage;
    TAlignment FButtonAlign = taLeftJustify;
    QString FPassword;
    qint32 FPasswordMinLength = 0;
    qint32 FHelpContext = 0;
    QList<RowButton> ButtonList;
    // A question of the caller's wording starts on its default button.
    bool FFocusDefault = false;
    QRegularExpressionValidator *FDigitFilter = nullptr;
};
