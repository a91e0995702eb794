/*
 * Builds a fixed-size message dialog from absolutely positioned widgets. At the top sits a white
 * headline band. The middle panel holds a painted type icon and a stack of three pages: plain
 * message, password fields and parameter input. A button row closes the dialog at the bottom.
 * setButtons fills the row from the kButtonRow table and setChoices from the caller's list; both
 * go through AddButton and then AlignButtons, which widens the dialog when the row does not fit
 * and can pack the row to the right. The RowButton flags isDefault and isCancel drive Enter,
 * Escape, the initial focus and the results that enterResult and escapeResult report.
 */
#include "kl_msgdlg.h"

#include "kl_fonts.h"
#include "kl_msgicons.h"
#include "kl_msgwidgets.h"
#include "kl_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedWidget>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// The design size of a row button. Caption-fitted choice buttons may grow wider than this, but
// table buttons never do.
constexpr int kRowButtonWidth = 75;
constexpr int kRowButtonHeight = 25;
constexpr int kRowGap = 8;
// Indexes into ilIcons for custom types. The four standard types use their enum value 0 to 3 as
// the index, so the parameter types share the confirmation image at 3.
constexpr int kImagePadlock = 4;
constexpr int kImageQuestion = 3;

struct RowEntry
{
    TMsgDlgBtn element;
    const char *caption;
    TModalResult result;
    bool isDefault;
    bool isCancel;
    // A cancel button stops being one when the set holds any of these.
    TMsgDlgButtons cancelUnless;
};

// The row's buttons in the order they stand, left to right.
constexpr RowEntry kButtonRow[] = {
    {mbYes, QT_TRANSLATE_NOOP("TwKvMessage", "&Ja"), mrYes, true, false, {}},
    {mbNo, QT_TRANSLATE_NOOP("TwKvMessage", "&Nein"), mrNo, false, true, {mbCancel}},
    {mbOK, QT_TRANSLATE_NOOP("TwKvMessage", "Ok"), mrOk, true, true, {mbCancel, mbAbort, mbIgnore, mbNoToAll}},
    {mbCancel, QT_TRANSLATE_NOOP("TwKvMessage", "Abbrechen"), mrCancel, false, true, {}},
    {mbAbort, QT_TRANSLATE_NOOP("TwKvMessage", "Abbruch"), mrAbort, false, true, {}},
    {mbRetry, QT_TRANSLATE_NOOP("TwKvMessage", "&Wiederholen"), mrRetry, false, false, {}},
    {mbIgnore, QT_TRANSLATE_NOOP("TwKvMessage", "&Ignorieren"), mrIgnore, false, false, {}},
    {mbAll, QT_TRANSLATE_NOOP("TwKvMessage", "&Alle"), mrAll, false, false, {}},
    {mbNoToAll, QT_TRANSLATE_NOOP("TwKvMessage", "Nein für alle"), mrNoToAll, false, false, {}},
    {mbYesToAll, QT_TRANSLATE_NOOP("TwKvMessage", "Ja für alle"), mrYesToAll, false, false, {}},
    {mbHelp, QT_TRANSLATE_NOOP("TwKvMessage", "&Hilfe"), mrNone, false, false, {}},
};

// Sizes the widget to its hint when no width is given, otherwise fixes it at width by height, then
// moves it. The height is read only together with a width.
template <typename Widget>
Widget *place(Widget *widget, const char *name, int left, int top, int width = -1, int height = -1)
{
    widget->setObjectName(QString::fromLatin1(name));
    if (width < 0)
        widget->adjustSize();
    else
        widget->setFixedSize(width, height);
    widget->move(left, top);
    return widget;
}

void setPasswordCharacter(QLineEdit *edit, int code)
{
    // A new style sheet replaces the old one's rules only on a polished widget.
    edit->ensurePolished();
    // The code is a character code, drawn in whatever font the edit currently has.
    edit->setStyleSheet(u"lineedit-password-character: %1"_s.arg(code));
}

QLineEdit *passwordEdit(QWidget *page, const char *name, int top)
{
    auto *edit = place(new QLineEdit(page), name, 116, top, 121, 21);
    edit->setEchoMode(QLineEdit::Password);
    setPasswordCharacter(edit, u'*');
    return edit;
}

QLabel *buddyLabel(QWidget *page, const char *name, const QString &text, int top, QWidget *buddy)
{
    auto *label = new QLabel(text, page);
    // The buddy lets the label's & mnemonic move the focus to the edit.
    label->setBuddy(buddy);
    return place(label, name, 8, top);
}

MnemonicLabel *textLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                         int height)
{
    auto *label = new MnemonicLabel(parent);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return place(label, name, left, top, width, height);
}

}  // namespace

TwKvMessage::TwKvMessage(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      ilIcons(makeMessageIcons())
{
    createControls();
    // The native window exists from here on, so that the outer size used for
    // placement and the button row includes the frame where the windowing
    // system tells it before the window is shown.
    create();
    // The caption is read once here, so later changes to DefaultDialogCaption do not reach dialogs
    // that already exist.
    setWindowTitle(DefaultDialogCaption);
    // The password edits switch to the symbol font only where it is installed; elsewhere they keep
    // the asterisk.
    if (isFontInstalled(u"Wingdings"_s))
        usePasswordSymbolFont();
    // Puts in a placeholder headline and centres the dialog; CreateMessageDialog may move it again
    // afterwards.
    FormCreate();
}

TwKvMessage::~TwKvMessage() = default;

void TwKvMessage::createControls()
{
    setObjectName(u"wKvMessage"_s);
    setFont(fontOrDefault(u"Tahoma"_s, 11));
    // widenForButtonRow widens this when the buttons do not fit; the height stays 226.
    setFixedSize(416, 226);

    pnTop = place(new QWidget(this), "pnTop", 0, 0, 416, 41);
    pnTop->setAutoFillBackground(true);
    // The panel fills its background from the palette, so making Window white paints the band
    // white.
    QPalette white = pnTop->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnTop->setPalette(white);
    txHeadline = textLabel(pnTop, "txHeadline", {}, 8, 2, 401, 39);
    txHeadline->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = fontOrDefault(u"MS Sans Serif"_s, 11);
    bold.setBold(true);
    txHeadline->setFont(bold);

    pnMessage = place(new QWidget(this), "pnMessage", 0, 41, 416, 144);
    bvTopLine = place(new Bevel(Qt::TopEdge, pnMessage), "bvTopLine", 0, 0, 416, 9);
    bvBottomLine = place(new Bevel(Qt::BottomEdge, pnMessage), "bvBottomLine", 0, 133, 416, 11);
    pbIcon = place(new QWidget(pnMessage), "pbIcon", 8, 12, 32, 32);
    // This dialog's eventFilter paints the icon widget, drawing the image for the current type.
    pbIcon->installEventFilter(this);
    nbContent = place(new QStackedWidget(pnMessage), "nbContent", 44, 4, 373, 137);

    auto *page = new QWidget(nbContent);
    page->setObjectName(u"Meldung"_s);
    nbContent->addWidget(page);
    txMessage = textLabel(page, "txMessage", {}, 8, 12, 353, 109);

    // Created in tab order, so that the focus chain follows it.
    page = new QWidget(nbContent);
    page->setObjectName(u"Passwort"_s);
    nbContent->addWidget(page);
    txPasswordMessage = textLabel(page, "txPasswordMessage", u"txMessage"_s, 8, 12, 353, 45);
    edOldPassword = passwordEdit(page, "edOldPassword", 60);
    edPassword = passwordEdit(page, "edPassword", 84);
    edPassword2 = passwordEdit(page, "edPassword2", 108);
    // The confirmation field and its label start hidden; setCustomDlgType shows them for the
    // new-password and change-password types.
    edPassword2->hide();
    txOldPassword = buddyLabel(page, "txOldPassword", tr("&Bisheriges Passwort:"), 64, edOldPassword);
    txPassword = buddyLabel(page, "txPassword", tr("&Neues Password:"), 88, edPassword);
    txPassword2 = textLabel(page, "txPassword2", tr("&Bestätigung:"), 8, 112, -1, -1);
    txPassword2->hide();

    page = new QWidget(nbContent);
    page->setObjectName(u"Parameter"_s);
    nbContent->addWidget(page);
    txParameterMessage = textLabel(page, "txParameterMessage", u"txParameterMessage"_s, 8, 12, 353, 45);
    edParameter = place(new QLineEdit(page), "edParameter", 116, 84, 241, 21);
    cbParameter = place(new QCheckBox(u"cbParameter"_s, page), "cbParameter", 8, 108, 353, 17);
    cbParameterList = place(new QComboBox(page), "cbParameterList", 116, 108, 241, 21);
    txParameter = buddyLabel(page, "txParameter", tr("&Wert:"), 88, edParameter);
    // Accepts digits and control characters from code point 0 to 31, at any length including
    // empty. It is set on edParameter only for the numeric type.
    FDigitFilter = new QRegularExpressionValidator(QRegularExpression(u"[\\x{0}-\\x{1f}0-9]*"_s), this);

    // The plain message page stays current until setCustomDlgType picks another.
    nbContent->setCurrentIndex(0);
    pnButtons = place(new QWidget(this), "pnButtons", 0, 185, 416, 41);
}

void TwKvMessage::usePasswordSymbolFont()
{
    for (QLineEdit *edit : {edOldPassword, edPassword, edPassword2}) {
        QFont symbol = edit->font();
        symbol.setFamily(u"Wingdings"_s);
        edit->setFont(symbol);
        setPasswordCharacter(edit, 108);
    }
}

void TwKvMessage::FormCreate()
{
    setHeadline(tr("Information"));
    placeCentred();
}

void TwKvMessage::placeCentred()
{
    // Centres over the main window's outer frame, else the primary screen, else an empty
    // rectangle. centredPlacement receives that area together with the work area.
    const QWidget *mainWindow = applicationMainWindow();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect over = mainWindow ? mainWindow->frameGeometry() : screen ? screen->geometry() : QRect();
    move(centredPlacement(frameGeometry().size(), over, primaryWorkArea()));
}

void TwKvMessage::clearButtons()
{
    // Deleting each button also drops its clicked connection.
    for (const RowButton &old : std::as_const(ButtonList))
        delete old.button;
    ButtonList.clear();
    // Cleared so a later plain button set does not inherit the choices' focus on the default.
    FFocusDefault = false;
}

void TwKvMessage::setButtons(TMsgDlgButtons buttons)
{
    FButtons = buttons;
    clearButtons();
    // Walks the table rather than the set, so buttons stand in table order whatever order the
    // caller wrote.
    for (const RowEntry &entry : kButtonRow) {
        // A cancel-capable entry becomes the cancel button only if the set holds none of its
        // cancelUnless buttons. Example: {mbOK, mbCancel} makes only Abbrechen the cancel button,
        // while {mbOK} alone lets Escape answer mrOk.
        if (buttons.contains(entry.element))
            AddButton(tr(entry.caption), entry.result, entry.isDefault,
                      entry.isCancel && !buttons.intersects(entry.cancelUnless));
    }
    AlignButtons();
}

void TwKvMessage::setChoices(const QList<TMsgDlgChoice> &choices, TModalResult defaultResult)
{
    FButtons = {};
    clearButtons();
    // Each choice is sized to its caption. It is the default when it answers defaultResult and a
    // cancel button when it answers mrCancel.
    for (const TMsgDlgChoice &choice : choices)
        AddButton(choice.caption, choice.result, choice.result == defaultResult, choice.result == mrCancel, true);
    // Unlike setButtons, this gives the default button the initial focus.
    FFocusDefault = true;
    AlignButtons();
}

void TwKvMessage::AddButton(const QString &caption, TModalResult result, bool isDefault, bool isCancel, bool fitCaption)
{
    auto *button = new QPushButton(caption, pnButtons);
    // Caption-fitted buttons can grow past 75 pixels but never shrink below it.
    button->setFixedSize(fitCaption ? std::max(kRowButtonWidth, button->sizeHint().width()) : kRowButtonWidth,
                         kRowButtonHeight);
    const QPushButton *previous = ButtonList.isEmpty() ? nullptr : ButtonList.last().button;
    // Buttons are packed left to right with 8-pixel gaps: the first at 8, the second at 8+75+8 =
    // 91.
    const int left = previous ? previous->x() + previous->width() + kRowGap : kRowGap;
    button->move(left, 8);
    // Of several default buttons the first in the row is the one Enter finds.
    if (isDefault && !firstButtonWith(&RowButton::isDefault))
        button->setDefault(true);
    // The help button has result mrNone and is not connected to done(), so it leaves the dialog
    // open. Its context is read now, so setHelpContext must come before the buttons, as
    // CreateMessageDialog does it.
    if (result == mrNone)
        button->setProperty("HelpContext", FHelpContext);
    else
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    button->show();
    // The entry keeps the flags as asked, even when an earlier default meant this button was not
    // made the QPushButton default.
    ButtonList.append({button, result, isDefault, isCancel});
}

// Captions wider than the design allows (a caller's own wording, a large
// system font, a font that is missing) widen the dialog instead of pushing
// buttons out of it.
void TwKvMessage::widenForButtonRow()
{
    // Counts a gap before each button plus 16 pixels, and the trailing gap is subtracted below.
    // Example: three 75-pixel buttons need 24+3×83−8 = 265, which fits a 416-pixel frame.
    int row = kRowGap + 16;
    for (const RowButton &entry : std::as_const(ButtonList))
        row += entry.button->width() + kRowGap;
    const int missing = row - kRowGap - frameGeometry().width();
    if (missing <= 0)
        return;
    // Every full-width child grows by the same amount, so the panels keep spanning the dialog; the
    // dialog is then re-centred at its new width.
    setFixedWidth(width() + missing);
    for (QWidget *stretched : std::initializer_list<QWidget *>{pnTop, txHeadline, pnMessage, bvTopLine, bvBottomLine,
                                                               nbContent, txMessage, pnButtons})
        stretched->setFixedWidth(stretched->width() + missing);
    placeCentred();
}

void TwKvMessage::AlignButtons()
{
    widenForButtonRow();
    // Widening runs for every alignment, but only right alignment moves the buttons; otherwise
    // they keep AddButton's left-packed places.
    if (ButtonList.isEmpty() || FButtonAlign != taRightJustify)
        return;
    // The last button ends 16 pixels before the outer right edge of the window.
    int right = frameGeometry().width() - 16;
    for (auto it = ButtonList.crbegin(); it != ButtonList.crend(); ++it) {
        // Walking from the last button keeps the 8-pixel gaps while packing the row against the
        // right edge.
        it->button->move(right - it->button->width(), it->button->y());
        right = it->button->x() - kRowGap;
    }
}

void TwKvMessage::setButtonAlign(TAlignment align)
{
    // An unchanged alignment returns early, so the widening is not run again.
    if (align == FButtonAlign)
        return;
    FButtonAlign = align;
    AlignButtons();
}

QPushButton *TwKvMessage::GetButton(TMsgDlgBtn Index) const
{
    // Maps the kind to its result through the table, then finds a row button with that result,
    // which may be a choice button too. The help kind, with mrNone, and a kind missing from the
    // row both give nullptr.
    const auto entry = std::find_if(std::begin(kButtonRow), std::end(kButtonRow),
                                    [Index](const RowEntry &e) { return e.element == Index; });
    if (entry == std::end(kButtonRow) || entry->result == mrNone)
        return nullptr;
    for (const RowButton &row : ButtonList)
        if (row.result == entry->result)
            return row.button;
    return nullptr;
}

QPushButton *TwKvMessage::GetButtonOf(TModalResult result) const
{
    for (const RowButton &row : ButtonList)
        if (row.result == result)
            return row.button;
    return nullptr;
}

// Takes a pointer to a RowButton flag, so one search serves both the default and the cancel role;
// the first match in row order wins.
QPushButton *TwKvMessage::firstButtonWith(bool RowButton::*role) const
{
    for (const RowButton &row : ButtonList)
        if (row.*role)
            return row.button;
    return nullptr;
}

void TwKvMessage::setDlgType(TMsgDlgType type)
{
    FDlgType = type;
    // Repaints because eventFilter picks the image from the current type.
    pbIcon->update();
}

QString TwKvMessage::Headline() const
{
    return txHeadline->text();
}

void TwKvMessage::setHeadline(const QString &headline)
{
    txHeadline->setText(headline);
}

QString TwKvMessage::MessageText() const
{
    return txMessage->text();
}

void TwKvMessage::setMessageText(const QString &text)
{
    txMessage->setText(text);
}

void TwKvMessage::setCustomDlgType(TCustomMsgDlgType kind)
{
    FCustomDlgType = kind;
    // One custom type's layout: the page to show, the widgets to show and to hide, a new caption
    // for the password label, and a widget to move up to the parameter edit's row.
    struct Rule
    {
        int page;
        QList<QWidget *> show;
        QList<QWidget *> hide;
        QString passwordCaption;
        QWidget *movedToParameterTop = nullptr;
    };
    const QList<QWidget *> oldPassword{txOldPassword, edOldPassword};
    const QList<QWidget *> confirmation{txPassword2, edPassword2};
    // Each case names every optional widget of its page, so switching types leaves nothing from
    // the previous type visible.
    const Rule rule = [&]() -> Rule {
        switch (kind) {
        case mtMessage:
            return {0, {}, {}, {}};
        case mtPassword:
            return {1, {}, confirmation + oldPassword, tr("&Passwort:")};
        case mtNewPassword:
            return {1, confirmation, oldPassword, tr("&Passwort:")};
        case mtChangePassword:
            return {1, confirmation + oldPassword, {}, tr("&neues Passwort:")};
        case mtStringParameter:
        case mtNumericParameter:
            return {2, {edParameter, txParameter}, {cbParameter, cbParameterList}, {}};
        case mtBooleanParameter:
            return {2, {cbParameter}, {edParameter, txParameter, cbParameterList}, {}, cbParameter};
        case mtStringSelectParameter:
            return {2, {txParameter, cbParameterList}, {edParameter, cbParameter}, {}, cbParameterList};
        }
        // A value outside the enum keeps the current page and changes no widget.
        return {nbContent->currentIndex(), {}, {}, {}};
    }();
    nbContent->setCurrentIndex(rule.page);
    for (QWidget *widget : rule.show)
        widget->show();
    for (QWidget *widget : rule.hide)
        widget->hide();
    if (!rule.passwordCaption.isEmpty()) {
        txPassword->setText(rule.passwordCaption);
        // The label is resized because it was sized to its previous caption.
        txPassword->adjustSize();
    }
    // Moves the check box or the list up to the edit's row, taking the place of the hidden edit.
    if (rule.movedToParameterTop)
        rule.movedToParameterTop->move(rule.movedToParameterTop->x(), edParameter->y());
    // Every other kind removes the digit filter; the dialog still owns the validator as its
    // parent.
    edParameter->setValidator(kind == mtNumericParameter ? FDigitFilter : nullptr);
}

int TwKvMessage::iconIndex() const
{
    // Only mtCustom looks at the custom kind; every other type uses its own value as the image
    // index.
    if (FDlgType != mtCustom)
        return int(FDlgType);
    switch (FCustomDlgType) {
    case mtMessage:
        // A custom plain message draws no image, only the background.
        return -1;
    case mtPassword:
    case mtNewPassword:
    case mtChangePassword:
        return kImagePadlock;
    default:
        return kImageQuestion;
    }
}

void TwKvMessage::pbIconPaint()
{
    QPainter painter(pbIcon);
    // Fills with the panel's button colour first, so a missing image leaves a plain square.
    painter.fillRect(pbIcon->rect(), pnMessage->palette().color(QPalette::Button));
    const int image = iconIndex();
    if (image >= 0)
        painter.drawPixmap(0, 0, ilIcons.at(image));
}

bool TwKvMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pbIcon && event->type() == QEvent::Paint) {
        pbIconPaint();
        // Returning true keeps the icon widget from handling its own paint.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TwKvMessage::keyPressEvent(QKeyEvent *event)
{
    // A focused button takes Enter itself; here Enter reached another control.
    const bool plainEnter = event->modifiers() == Qt::NoModifier
        || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    QPushButton *target = nullptr;
    // Keypad Enter carries KeypadModifier and still counts as plain, while any other modifier
    // sends the key on. Escape with no cancel button leaves target null and does nothing.
    if (event->matches(QKeySequence::Cancel))
        target = firstButtonWith(&RowButton::isCancel);
    else if (plainEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        target = firstButtonWith(&RowButton::isDefault);
    else
        return QDialog::keyPressEvent(event);
    // click() runs the button's connection, so the answer goes through done() just as a mouse
    // click does.
    if (target)
        target->click();
}

void TwKvMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after showing, so it lands on a widget that is already visible.
    if (QWidget *widget = initialFocus())
        widget->setFocus(Qt::TabFocusReason);
}

QWidget *TwKvMessage::initialFocus() const
{
    // A focused button takes Enter itself: on the default one, Enter gives
    // the answer the question chose as safe.
    if (QPushButton *target = FFocusDefault ? firstButtonWith(&RowButton::isDefault) : nullptr)
        return target;
    // The first control in tab order that can take the focus: a visible input
    // of the page, else the first button of the row.
    for (QWidget *widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        // isVisibleTo skips the hidden fields and the widgets of pages not shown; the loop ends
        // when the chain wraps back to the dialog.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this) && widget->isEnabled())
            return widget;
    }
    // Nothing in the dialog can take the focus.
    return nullptr;
}

TModalResult TwKvMessage::resultOf(const QPushButton *button) const
{
    for (const RowButton &row : ButtonList)
        if (row.button == button)
            return row.result;
    return mrNone;
}

TModalResult TwKvMessage::enterResult() const
{
    // Mirrors what Enter presses on opening: a focused button answers for itself, otherwise the
    // default button does. Example: a parameter dialog focuses its edit, so for {mbOK, mbCancel}
    // Enter answers mrOk.
    const auto *focused = qobject_cast<const QPushButton *>(initialFocus());
    return resultOf(focused ? focused : firstButtonWith(&RowButton::isDefault));
}

TModalResult TwKvMessage::escapeResult() const
{
    // Without a cancel button Escape does nothing; the close box still answers.
    const QPushButton *cancel = firstButtonWith(&RowButton::isCancel);
    return cancel ? resultOf(cancel) : mrNone;
}

QStringList TwKvMessage::buttonCaptions() const
{
    QStringList captions;
    // The captions as shown, & marks included, in row order.
    for (const RowButton &row : ButtonList)
        captions.append(row.button->text());
    return captions;
}

void TwKvMessage::reject()
{
    // The close box answers mrCancel even when no button in the row has that result.
    done(mrCancel);
}
