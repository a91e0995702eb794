/*
 * Qt Test suite for the message dialog TwKvMessage and the free functions that build, place, show
 * and answer it. Each private slot is one test case. A matching `_data` slot feeds it rows through
 * QFETCH. `cleanup` resets the global main window and dialog runner after every case. Helpers in
 * the anonymous namespace build a dialog, read its button row and compute the expected button
 * lefts and centred positions. runModal opens a dialog, acts on it and reports whether and how it
 * closed. Some tests show the dialog (runModal, kvtest::ModalAnswerer); the rest read geometry and
 * state straight after construction, since the layout is complete before showing.
 */
#include "kl_error.h"
#include "kl_fonts.h"
#include "kl_msgbx.h"
#include "kl_msgbx_p.h"
#include "kl_msgdlg.h"
#include "kl_msgwidgets.h"
#include "kl_placement.h"
#include "kvtestgui.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Registers TMsgDlgButtons as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(TMsgDlgButtons)

namespace {

// A marker for "the action did not close the dialog". buttonRow's data uses it both as an expected
// modal result and, through keyResult, as the stand for mrNone.
constexpr int kStaysOpen = -1;

// Filled by runModal. When result is kStaysOpen, closeResult carries what closing through the
// close box produced; otherwise closeResult is 0.
struct Outcome
{
    int result;       // the modal result, or kStaysOpen when the action left the dialog open
    int closeResult;  // what the close box gave afterwards (only when it stayed open)
};

// Shows the dialog modally, runs `act` once it is up and active, and closes
// it through the close box when `act` left it open. The dialog is opened
// without a nested event loop of its own: under Wine, a loop left from inside
// an event it dispatched waits up to 30 seconds for its next message.
Outcome runModal(TwKvMessage &dialog, const std::function<void()> &act)
{
    // Stays kStaysOpen unless finished fires. If act answers, the answer lands here. If act leaves
    // the dialog open, the close() below fires finished and its value ends up in closeResult
    // instead.
    int result = kStaysOpen;
    // The lambda captures the local result by reference, so the connection is removed before
    // returning; the dialog outlives this call in several tests.
    const QMetaObject::Connection finished =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int answer) { result = answer; });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.open();
    // If the dialog never becomes active, act is skipped and the dialog is closed below, giving a
    // kStaysOpen outcome.
    if (kvtest::waitForActive(&dialog))
        act();
    // A dialog that answered is hidden by now, so visibility tells an answer apart from an action
    // that did nothing.
    const bool stayedOpen = dialog.isVisible();
    if (stayedOpen)
        dialog.close();
    QObject::disconnect(finished);
    // In the stayed-open case, result already holds the close box's answer written by finished
    // during close().
    return stayedOpen ? Outcome{kStaysOpen, result} : Outcome{result, 0};
}

// Default left and top of -1 mean "not given"; explicitPosition shows that either one being -1
// centres the dialog. The caller owns the returned dialog.
std::unique_ptr<TwKvMessage> makeDialog(TMsgDlgButtons buttons, TCustomMsgDlgType kind = mtMessage,
                                        TMsgDlgType type = mtWarning, qint32 left = -1, qint32 top = -1)
{
    return CreateMessageDialog({}, u"Nachrichtentext"_s, kind, type, buttons, 0, left, top);
}

// The list follows the order findChildren returns. The tests treat that order as the row's
// left-to-right order: they compare captions in order and use first() and last().
QList<QPushButton *> rowButtons(const TwKvMessage &dialog)
{
    return dialog.pnButtons->findChildren<QPushButton *>();
}

// Captions keep their ampersands, so expected captions include them too.
QStringList captions(const QList<QPushButton *> &buttons)
{
    QStringList result;
    for (const QPushButton *button : buttons)
        result.append(button->text());
    return result;
}

// x is relative to pnButtons, the buttons' parent.
QList<int> lefts(const QList<QPushButton *> &buttons)
{
    QList<int> result;
    for (const QPushButton *button : buttons)
        result.append(button->x());
    return result;
}

// Lefts of n buttons laid out from the left edge of the button panel.
QList<int> leftAligned(qsizetype n)
{
    QList<int> result;
    // The first button starts 8 pixels in, and each next one starts 83 further: a 75-pixel button
    // plus an 8-pixel gap. For n = 3 this gives 8, 91 and 174.
    for (int i = 0; i < n; ++i)
        result.append(8 + i * 83);
    return result;
}

// Lefts of n buttons whose last one ends 16 pixels before the outer right edge.
QList<int> rightAligned(qsizetype n, int outerWidth)
{
    QList<int> result;
    // The last button (i = n-1) starts at outerWidth - 91, its 75-pixel width plus the 16-pixel
    // margin. Each earlier button starts 83 further left. For n = 2 and outerWidth 422 this gives
    // 248 and 331.
    for (qsizetype i = 0; i < n; ++i)
        result.append(outerWidth - 91 - int(n - 1 - i) * 83);
    return result;
}

QRect screenRect()
{
    // This is the full geometry, not the work area. Dialogs without a main window or position are
    // expected to centre on it.
    return QGuiApplication::primaryScreen()->geometry();
}

QPoint centredOn(const QRect &over, QSize size)
{
    // Integer division halves the free space. Over (0,0,800,600) with size 420x230, the point is
    // (190,185).
    return {over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2};
}

// Every button of the row shows its whole caption, inside the dialog and
// clear of its neighbours.
void verifyRowFits(const TwKvMessage &dialog)
{
    // left is the first free column after the previous button. A button that overlaps its
    // neighbour, or stands before it, fails the check.
    int left = 0;
    for (const QPushButton *button : rowButtons(dialog)) {
        // `where` is only the failure message: caption, horizontal extent and panel width.
        const QString where = u"%1 at %2..%3 of %4"_s.arg(button->text())
                                  .arg(button->x())
                                  .arg(button->geometry().right())
                                  .arg(dialog.pnButtons->width());
        // A width below the size hint would clip the caption.
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(where));
        QVERIFY2(button->x() >= left && button->geometry().right() < dialog.pnButtons->width(), qPrintable(where));
        left = button->geometry().right() + 1;
    }
    // Buttons are checked against the panel. The panel must in turn end inside the dialog for the
    // buttons to be inside the dialog.
    QVERIFY(dialog.pnButtons->geometry().right() < dialog.width());
}

}  // namespace

// QTest runs the slots in declaration order, with cleanup after each one. libraryStartSettings
// therefore sees the settings before any other case touches them.
class TestMsgBx : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void libraryStartSettings();
    void captionFromExecutable_data();
    void captionFromExecutable();
    void stateAfterConstruction();

    void buttonRow_data();
    void buttonRow();
    void helpButtonDoesNotClose();
    void enterFromInputActivatesDefault();
    void showCallsReturnResult();
    void questionOfOwnWording_data();
    void questionOfOwnWording();
    void longCaptionsWidenTheDialog();
    void queuedAnswers();
    void dialogDestroyedWhenShowingThrows();
    void defaultHeadlines_data();
    void defaultHeadlines();

    void placementFunctions_data();
    void placementFunctions();
    void centredOnScreenWithoutMainWindow();
    void centredOverMainWindow_data();
    void centredOverMainWindow();
    void explicitPosition_data();
    void explicitPosition();

    void buttonAlignRules();
    void buttonsWrittenTwice();
    void kinds_data();
    void kinds();
    void kindMovesAreKept();
    void digitFilter_data();
    void digitFilter();
    void digitFilterRejectsPastedLetters();
    void passwordCharacter();
    void accelerators();

    void iconChoice_data();
    void iconChoice();
    void iconImages();
    void mnemonicsInLabels();
    void fixedSize();

    void cleanup();
};

void TestMsgBx::cleanup()
{
    // Removes the main window that placement tests register and the runner that replaces showing,
    // so neither carries into the next case.
    setApplicationMainWindow(nullptr);
    setMessageDialogRunner({});
}

void TestMsgBx::libraryStartSettings()
{
    // Runs first: nothing has changed the settings since the library started.
    QCOMPARE(DefaultButtonAlign, taRightJustify);
    // The default caption is derived from the test executable's name, following the rule
    // captionFromExecutable checks.
    QCOMPARE(DefaultDialogCaption, u"tst_msgbx"_s);
}

void TestMsgBx::captionFromExecutable_data()
{
    // The rows give the rule. Keep the last path component after / or \, cut at its first dot, and
    // keep the first letter while lowercasing the rest: "KVCAN.Test.exe" gives "Kvcan" and "ÄPFEL"
    // gives "Äpfel". A name that starts with a dot leaves nothing.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::addRow("plain") << u"kvcan.exe"_s << u"kvcan"_s;
    QTest::addRow("cut at first dot, rest lower") << u"KVCAN.Test.exe"_s << u"Kvcan"_s;
    QTest::addRow("unix folder") << u"/usr/bin/kvcan"_s << u"kvcan"_s;
    QTest::addRow("windows folder") << u"C:\\Programme\\Kv.Can\\KvCan.EXE"_s << u"Kvcan"_s;
    QTest::addRow("dotted folder") << u"/opt/kv.can/ÄPFEL"_s << u"Äpfel"_s;
    QTest::addRow("starts with dot") << u"/home/u/.kvcan"_s << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TestMsgBx::captionFromExecutable()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    // The leading :: picks the free function over this slot of the same name.
    QCOMPARE(::captionFromExecutable(path), caption);
}

void TestMsgBx::stateAfterConstruction()
{
    // saved is restored at the end because later cases compare window titles with
    // DefaultDialogCaption.
    const QString saved = DefaultDialogCaption;
    DefaultDialogCaption = u"kelvraCan"_s;
    TwKvMessage dialog;
    DefaultDialogCaption = u"später"_s;  // the caption is taken once
    QCOMPARE(dialog.windowTitle(), u"kelvraCan"_s);
    DefaultDialogCaption = saved;

    // The headline is "Information" although DlgType is mtWarning. The constructor does not pick
    // the headline by type; defaultHeadlines shows that ShowHeadlineDlg does.
    QCOMPARE(dialog.Headline(), u"Information"_s);
    QCOMPARE(dialog.MessageText(), QString());
    QCOMPARE(dialog.Buttons(), TMsgDlgButtons{});
    QVERIFY(rowButtons(dialog).isEmpty());
    QCOMPARE(dialog.DlgType(), mtWarning);
    QCOMPARE(dialog.CustomDlgType(), mtMessage);
    // A bare dialog is left-aligned even though DefaultButtonAlign is right. Rows built through
    // CreateMessageDialog come out right-aligned (see buttonRow).
    QCOMPARE(dialog.ButtonAlign(), taLeftJustify);
    QCOMPARE(dialog.Password(), QString());
    QCOMPARE(dialog.PasswordMinLength(), 0);
    QCOMPARE(dialog.nbContent->currentIndex(), 0);
    QVERIFY(!dialog.isVisible());
}

void TestMsgBx::buttonRow_data()
{
    // escape is the result of Escape. enterOnFocus is the result of Return with the initial focus.
    // enterOffButtons is the result of keypad Enter after focus is cleared. defaultButton is the
    // caption of the single default button, or empty for none.
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("escape");
    QTest::addColumn<int>("enterOnFocus");
    QTest::addColumn<int>("enterOffButtons");

    // The row order is fixed whatever order the set is written in: "yes no cancel" is given as
    // Cancel, No, Yes but shows Ja, Nein, Abbrechen. mbClose adds no button.
    const QStringList all{u"&Ja"_s,           u"&Nein"_s,        u"Ok"_s,          u"Abbrechen"_s,
                          u"Abbruch"_s,       u"&Wiederholen"_s, u"&Ignorieren"_s, u"&Alle"_s,
                          u"Nein für alle"_s, u"Ja für alle"_s,  u"&Hilfe"_s};
    QTest::addRow("ok") << TMsgDlgButtons{mbOK} << QStringList{u"Ok"_s} << u"Ok"_s << 1 << 1 << 1;
    QTest::addRow("yes no cancel") << TMsgDlgButtons{mbCancel, mbNo, mbYes}
                                   << QStringList{u"&Ja"_s, u"&Nein"_s, u"Abbrechen"_s} << u"&Ja"_s << 2 << 6 << 6;
    QTest::addRow("yes no") << TMsgDlgButtons{mbYes, mbNo} << QStringList{u"&Ja"_s, u"&Nein"_s} << u"&Ja"_s << 7 << 6
                            << 6;
    QTest::addRow("ok ignore") << TMsgDlgButtons{mbOK, mbIgnore} << QStringList{u"Ok"_s, u"&Ignorieren"_s} << u"Ok"_s
                               << kStaysOpen << 1 << 1;
    QTest::addRow("ok cancel") << TMsgDlgButtons{mbOK, mbCancel} << QStringList{u"Ok"_s, u"Abbrechen"_s} << u"Ok"_s << 2
                               << 1 << 1;
    // Two cancel buttons: the first in the row wins; the focus starts on the
    // first button, not on the default one.
    QTest::addRow("no ok") << TMsgDlgButtons{mbOK, mbNo} << QStringList{u"&Nein"_s, u"Ok"_s} << u"Ok"_s << 7 << 7 << 1;
    // No default button here. Return answers with the focused first button, and keypad Enter with
    // nothing focused leaves the dialog open.
    QTest::addRow("abort retry ignore") << TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}
                                        << QStringList{u"Abbruch"_s, u"&Wiederholen"_s, u"&Ignorieren"_s} << QString()
                                        << 3 << 3 << kStaysOpen;
    QTest::addRow("to all") << TMsgDlgButtons{mbYesToAll, mbNoToAll, mbAll}
                            << QStringList{u"&Alle"_s, u"Nein für alle"_s, u"Ja für alle"_s} << QString() << kStaysOpen
                            << 12 << kStaysOpen;
    QTest::addRow("every element") << TMsgDlgButtons{mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                                     mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose}
                                   << all << u"&Ja"_s << 2 << 6 << 6;
    QTest::addRow("help only") << TMsgDlgButtons{mbHelp} << QStringList{u"&Hilfe"_s} << QString() << kStaysOpen
                               << kStaysOpen << kStaysOpen;
    // mbClose on its own gives an empty row.
    QTest::addRow("close only") << TMsgDlgButtons{mbClose} << QStringList() << QString() << kStaysOpen << kStaysOpen
                                << kStaysOpen;
    QTest::addRow("empty") << TMsgDlgButtons{} << QStringList() << QString() << kStaysOpen << kStaysOpen << kStaysOpen;
}

void TestMsgBx::buttonRow()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, defaultButton);
    QFETCH(int, escape);
    QFETCH(int, enterOnFocus);
    QFETCH(int, enterOffButtons);

    // This dialog is only inspected. Each key test below builds a fresh one, so every press starts
    // from the state after construction.
    auto dialog = makeDialog(buttons);
    const QList<QPushButton *> row = rowButtons(*dialog);
    QCOMPARE(::captions(row), captions);
    // The row from makeDialog is right-aligned, measured against the dialog's outer frame width.
    QCOMPARE(lefts(row), rightAligned(row.size(), dialog->frameGeometry().width()));
    QStringList defaults;
    for (QPushButton *button : row) {
        // Every button is 75x25 at y 8. This is the size the 83-pixel step in leftAligned and
        // rightAligned builds on.
        QCOMPARE(button->geometry().size(), QSize(75, 25));
        QCOMPARE(button->y(), 8);
        if (button->isDefault())
            defaults.append(button->text());
    }
    // At most one button is the default.
    QCOMPARE(defaults, defaultButton.isEmpty() ? QStringList() : QStringList{defaultButton});

    // What tests answer through the queue is what the keys do in the open dialog.
    const auto keyResult = [](int outcome) { return outcome == kStaysOpen ? int(mrNone) : outcome; };
    QCOMPARE(int(dialog->enterResult()), keyResult(enterOnFocus));
    QCOMPARE(int(dialog->escapeResult()), keyResult(escape));

    // press returns a callable for runModal. With a null widget, QTest delivers the key to the
    // widget that has the focus.
    const auto press = [](Qt::Key key) { return [key] { QTest::keyClick(static_cast<QWidget *>(nullptr), key); }; };
    // Closing through the close box answers mrCancel.
    const int closeBox = int(mrCancel);
    Outcome outcome = runModal(*makeDialog(buttons), press(Qt::Key_Escape));
    QCOMPARE(outcome.result, escape);
    // When Escape does nothing, the dialog is closed through the close box, which must still give
    // mrCancel.
    if (escape == kStaysOpen)
        QCOMPARE(outcome.closeResult, closeBox);

    outcome = runModal(*makeDialog(buttons), press(Qt::Key_Return));
    QCOMPARE(outcome.result, enterOnFocus);

    // Kept in a variable because the action sends the key to this very dialog.
    auto offButtons = makeDialog(buttons);
    outcome = runModal(*offButtons, [&] {
        // With no focused widget, keypad Enter reaches the dialog itself. In "no ok" it then
        // answers with default Ok, not with Nein, which had the focus.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QTest::keyClick(offButtons.get(), Qt::Key_Enter, Qt::KeypadModifier);
    });
    QCOMPARE(outcome.result, enterOffButtons);
}

void TestMsgBx::helpButtonDoesNotClose()
{
    auto dialog = makeDialog({mbHelp, mbOK});
    // The help button is last in the row, yet GetButton does not return it, just as it returns
    // nothing for mbClose.
    QPushButton *help = rowButtons(*dialog).last();
    QCOMPARE(help->text(), u"&Hilfe"_s);
    QCOMPARE(dialog->GetButton(mbHelp), nullptr);
    QCOMPARE(dialog->GetButton(mbClose), nullptr);
    QCOMPARE(dialog->GetButton(mbOK), rowButtons(*dialog).first());
    // Clicking help leaves the dialog open, so the close box decides the outcome.
    const Outcome outcome = runModal(*dialog, [&] { QTest::mouseClick(help, Qt::LeftButton); });
    QCOMPARE(outcome.result, kStaysOpen);
    QCOMPARE(outcome.closeResult, int(mrCancel));
}

void TestMsgBx::enterFromInputActivatesDefault()
{
    // Return and Escape are typed inside the parameter edit: Return reaches the default Ok and
    // Escape reaches Cancel.
    for (const auto &[key, expected] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 2}}) {
        auto dialog = makeDialog({mbOK, mbCancel}, mtStringParameter);
        // The init-capture copies the structured binding key into the lambda.
        const Outcome outcome = runModal(*dialog, [&, key = key] {
            QCOMPARE(QApplication::focusWidget(), dialog->edParameter);
            QTest::keyClicks(dialog->edParameter, u"42"_s);
            QTest::keyClick(dialog->edParameter, key);
        });
        QCOMPARE(outcome.result, expected);
        // The typed text is kept whichever key answered.
        QCOMPARE(dialog->edParameter->text(), u"42"_s);
    }
}

void TestMsgBx::showCallsReturnResult()
{
    {
        // The answerer lives only for this block, so each block's handler answers exactly one
        // dialog.
        kvtest::ModalAnswerer answerer;  // presses the default button
        QCOMPARE(ShowMessageDlg(u"Text"_s, mtWarning, {mbYes, mbNo}, 0), qint16(mrYes));
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.seen().first().className, u"TwKvMessage"_s);
        QCOMPARE(answerer.seen().first().title, DefaultDialogCaption);
    }
    {
        // Closing the window answers mrCancel, the same as the close box.
        kvtest::ModalAnswerer answerer([](QWidget *widget) { widget->close(); });
        QCOMPARE(ShowHeadlineDlg(u"Kopf"_s, u"Text"_s, mtError, {mbOK}, 0), qint16(mrCancel));
        // The labels seen are the headline, then the text.
        QCOMPARE(answerer.seen().first().labels, (QStringList{u"Kopf"_s, u"Text"_s}));
    }
    {
        kvtest::ModalAnswerer answerer([](QWidget *widget) {
            // The handler gets the dialog as a QWidget and reaches the Retry button through
            // GetButton.
            QTest::mouseClick(static_cast<TwKvMessage *>(widget)->GetButton(mbRetry), Qt::LeftButton);
        });
        QCOMPARE(ShowMessageDlgPos({}, u"Text"_s, mtError, {mbAbort, mbRetry}, 0, 10, 10), qint16(mrRetry));
    }
}

void TestMsgBx::questionOfOwnWording_data()
{
    // Rows pair the default choice with a key. Escape gives Cancel even when Yes is the default.
    // Alt+V triggers "&Verwerfen", giving mrNo. Tab moves focus from the default first button to
    // "&Verwerfen", and Space then presses it.
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("result");
    QTest::addRow("Enter, safe default") << int(mrCancel) << QKeyCombination(Qt::Key_Return) << int(mrCancel);
    QTest::addRow("keypad Enter") << int(mrCancel) << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)
                                  << int(mrCancel);
    QTest::addRow("Enter, first default") << int(mrYes) << QKeyCombination(Qt::Key_Return) << int(mrYes);
    QTest::addRow("Escape") << int(mrYes) << QKeyCombination(Qt::Key_Escape) << int(mrCancel);
    QTest::addRow("accelerator") << int(mrCancel) << QKeyCombination(Qt::AltModifier, Qt::Key_V) << int(mrNo);
    QTest::addRow("Tab then Space") << int(mrYes) << QKeyCombination(Qt::Key_Tab) << int(mrNo);
}

// Buttons of the caller's wording: in the order given, each wide enough for
// its caption and inside the dialog; the default one has the focus, so Enter
// answers with it, whatever stands first.
void TestMsgBx::questionOfOwnWording()
{
    QFETCH(int, defaultResult);
    QFETCH(QKeyCombination, key);
    QFETCH(int, result);
    const QList<TMsgDlgChoice> choices{
        {u"Als &CSV speichern..."_s, mrYes}, {u"&Verwerfen"_s, mrNo}, {u"Abbrechen"_s, mrCancel}};
    // Built with standard buttons, then replaced by the choices. Afterwards Buttons() is empty,
    // since the row no longer comes from the standard set.
    auto dialog = makeDialog({mbOK});
    dialog->setChoices(choices, TModalResult(defaultResult));
    QVERIFY(dialog->Buttons().isEmpty());
    const QList<QPushButton *> buttons = rowButtons(*dialog);
    QCOMPARE(captions(buttons), (QStringList{u"Als &CSV speichern..."_s, u"&Verwerfen"_s, u"Abbrechen"_s}));
    verifyRowFits(*dialog);
    QCOMPARE(dialog->enterResult(), TModalResult(defaultResult));
    QCOMPARE(dialog->escapeResult(), mrCancel);
    const Outcome outcome = runModal(*dialog, [&] {
        QWidget *focused = QApplication::focusWidget();
        auto *button = qobject_cast<QPushButton *>(focused);
        QVERIFY(button && button->isDefault());
        // With mrCancel as default, the focus is on the third button, "Abbrechen"; otherwise it is
        // on the first.
        QCOMPARE(buttons.indexOf(button), defaultResult == mrYes ? 0 : 2);
        QTest::keyClick(focused, key.key(), key.keyboardModifiers());
        if (key.key() == Qt::Key_Tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // An accelerator shows its button pressed for a moment before it
        // answers: that timer is run out here.
        for (QPushButton *pressed : buttons) {
            if (!pressed->isDown())
                continue;
            // Sending each timer event by hand finishes the animated click at once. This lets the
            // visibility check below run while still inside the action.
            for (const QAbstractEventDispatcher::TimerInfo &timer :
                 QAbstractEventDispatcher::instance()->registeredTimers(pressed)) {
                QTimerEvent event(timer.timerId);
                QCoreApplication::sendEvent(pressed, &event);
            }
        }
        // Every row answers, so the dialog must be hidden before runModal looks.
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(outcome.result, result);
}

// Wording longer than the design's row (another caller, a large system font)
// makes the dialog wider rather than pushing buttons out of it.
void TestMsgBx::longCaptionsWidenTheDialog()
{
    auto dialog = makeDialog({mbOK});
    const QString message = u"Die Liste enthält geänderte Bezeichnungen."_s;
    dialog->setMessageText(message);
    dialog->setChoices({{u"Als CSV für Tabellenkalkulation mit allen Spalten speichern..."_s, mrYes},
                        {u"Trotzdem als Textdatei speichern"_s, mrNo},
                        {u"Abbrechen"_s, mrCancel}},
                       mrCancel);
    verifyRowFits(*dialog);
    QCOMPARE(dialog->txMessage->text(), message);
    // The message label, mapped into dialog coordinates, must lie within the widened dialog.
    const QRect text(dialog->txMessage->mapTo(dialog.get(), QPoint()), dialog->txMessage->size());
    QVERIFY(dialog->rect().contains(text));
}

// Tests answer message boxes from a queue: nothing is shown, each call takes
// the next answer, and what was asked can be read afterwards.
void TestMsgBx::queuedAnswers()
{
    // Five answers are queued for four calls. Enter and Escape stand for the keys: Enter gives Yes
    // for the yes/no default, and Escape gives Cancel. mrNo answers directly. The second Enter
    // gives the choice dialog's default mrCancel, and mrOk is left over.
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    MessageBoxes::setNextAnswer(MessageBoxes::Escape);
    MessageBoxes::setNextAnswer(mrNo);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    MessageBoxes::setNextAnswer(mrOk);
    QCOMPARE(ShowMessageDlg(u"Eins?"_s, mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    QCOMPARE(ShowHeadlineDlg(u"Kopf"_s, u"Zwei?"_s, mtWarning, {mbYes, mbNo, mbCancel}, 0), mrCancel);
    QCOMPARE(ShowMessageDlgPos({}, u"Drei?"_s, mtError, {mbYes, mbNo}, 0, 10, 10), mrNo);
    QCOMPARE(
        ShowChoiceDlg({}, u"Vier?"_s, mtConfirmation, {{u"&Los"_s, mrYes}, {u"Abbrechen"_s, mrCancel}}, mrCancel, 0),
        mrCancel);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // No queued call may show a window.
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); }));
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), 4);
    QCOMPARE(asked.at(0).text, u"Eins?"_s);
    // The recorded headline is the one chosen by type, here for mtConfirmation.
    QCOMPARE(asked.at(0).headline, u"Bestätigung"_s);
    QCOMPARE(asked.at(0).buttons, (QStringList{u"&Ja"_s, u"&Nein"_s}));
    QCOMPARE(asked.at(1).headline, u"Kopf"_s);
    QCOMPARE(asked.at(1).result, mrCancel);
    QCOMPARE(asked.at(2).type, mtError);
    QCOMPARE(asked.at(3).buttons, (QStringList{u"&Los"_s, u"Abbrechen"_s}));
    // takeAsked empties the record.
    QVERIFY(MessageBoxes::takeAsked().isEmpty());
    // discardAnswers returns how many queued answers it dropped: first the leftover mrOk, then
    // none.
    QCOMPARE(MessageBoxes::discardAnswers(), 1);
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
}

void TestMsgBx::dialogDestroyedWhenShowingThrows()
{
    // QPointer becomes null once the dialog is destroyed. The check after each call shows the
    // dialog is gone whether the runner threw or returned.
    QPointer<TwKvMessage> shown;
    // The return type is spelled out because this body only throws, so nothing else would make it
    // return int like the second runner.
    setMessageDialogRunner([&](TwKvMessage &dialog) -> int {
        shown = &dialog;
        throw KvError(u"kaputt"_s);
    });
    QVERIFY_THROWS_EXCEPTION(KvError, ShowMessageDlg(u"Text"_s, mtWarning, {mbOK}, 0));
    QVERIFY(shown.isNull());

    setMessageDialogRunner([&](TwKvMessage &dialog) {
        shown = &dialog;
        return int(mrNo);
    });
    QCOMPARE(ShowMessageDlg(u"Text"_s, mtWarning, {mbYes, mbNo}, 0), qint16(mrNo));
    QVERIFY(shown.isNull());
}

void TestMsgBx::defaultHeadlines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addRow("warning") << int(mtWarning) << QString() << u"Warnung"_s;
    QTest::addRow("error") << int(mtError) << QString() << u"Fehler"_s;
    QTest::addRow("information") << int(mtInformation) << QString() << u"Information"_s;
    QTest::addRow("confirmation") << int(mtConfirmation) << QString() << u"Bestätigung"_s;
    QTest::addRow("custom") << int(mtCustom) << QString() << u"Nachricht"_s;
    QTest::addRow("given wins") << int(mtError) << u"Datei fehlt"_s << u"Datei fehlt"_s;
}

void TestMsgBx::defaultHeadlines()
{
    QFETCH(int, type);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QString seen;
    // The runner reads the headline instead of showing the dialog, then answers Ok.
    setMessageDialogRunner([&](TwKvMessage &dialog) {
        seen = dialog.txHeadline->text();
        return int(mrOk);
    });
    ShowHeadlineDlg(given, u"Text"_s, TMsgDlgType(type), {mbOK}, 0);
    QCOMPARE(seen, shown);
}

void TestMsgBx::placementFunctions_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("placed");
    // Worked rows. "Pulled back": the centre gives (590,535), which crosses the work area, so it
    // moves to (800-420, 560-230) = (380,330). "Negative to zero": (-560,-315) becomes (0,0).
    // "Larger": (-50,-50) becomes 0, then is pulled back to (-100,-140). The pull-back comes after
    // the clamp to zero and may go negative again.
    const QRect screen(0, 0, 800, 600);
    const QRect withTaskBar(0, 0, 800, 560);
    QTest::addRow("centred") << QSize(420, 230) << screen << withTaskBar << QPoint(190, 185);
    // -1 / 2 is 0 when truncated toward zero, not -1.
    QTest::addRow("halves toward zero") << QSize(420, 230) << QRect(10, 20, 419, 229) << screen << QPoint(10, 20);
    QTest::addRow("negative to zero") << QSize(420, 230) << QRect(-500, -300, 300, 200) << screen << QPoint(0, 0);
    QTest::addRow("pulled back") << QSize(420, 230) << QRect(600, 500, 400, 300) << withTaskBar << QPoint(380, 330);
    QTest::addRow("larger than work area") << QSize(900, 700) << screen << withTaskBar << QPoint(-100, -140);
}

void TestMsgBx::placementFunctions()
{
    QFETCH(QSize, size);
    QFETCH(QRect, over);
    QFETCH(QRect, workArea);
    QFETCH(QPoint, placed);
    QCOMPARE(centredPlacement(size, over, workArea), placed);
}

void TestMsgBx::centredOnScreenWithoutMainWindow()
{
    // No main window is registered (cleanup cleared it), so the shown dialog centres on the full
    // screen geometry.
    QPoint placedWhenShown;
    kvtest::ModalAnswerer answerer([&](QWidget *widget) {
        placedWhenShown = widget->frameGeometry().topLeft();
        widget->close();
    });
    ShowMessageDlg(u"Text"_s, mtWarning, {mbOK}, 0);
    // The expected outer size comes from a second dialog built the same way.
    const QSize outer = makeDialog({mbOK})->frameGeometry().size();
    QCOMPARE(placedWhenShown, centredOn(screenRect(), outer));
}

void TestMsgBx::centredOverMainWindow_data()
{
    // The main window's geometry sets the case: fully on screen; crossing the right and bottom
    // edges; or above and left of the screen.
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QString>("expect");
    QTest::addRow("centred") << QRect(100, 80, 600, 400) << u"centred"_s;
    QTest::addRow("crosses right and bottom")
        << QRect(screenRect().right() - 150, screenRect().bottom() - 100, 400, 300) << u"pulled back"_s;
    QTest::addRow("above left of the screen") << QRect(-600, -500, 300, 200) << u"origin"_s;
}

void TestMsgBx::centredOverMainWindow()
{
    QFETCH(QRect, mainWindow);
    QFETCH(QString, expect);
    // The window is never shown; only its geometry counts for placement.
    QWidget window;
    window.setGeometry(mainWindow);
    setApplicationMainWindow(&window);
    auto dialog = makeDialog({mbOK});
    const QSize outer = dialog->frameGeometry().size();
    const QRect area = primaryWorkArea();
    // "Pulled back" means the dialog's bottom-right corner meets the bottom-right corner of the
    // primary work area.
    const QPoint expected = expect == u"centred"_s ? centredOn(window.frameGeometry(), outer)
        : expect == u"origin"_s
        ? QPoint(0, 0)
        : QPoint(area.x() + area.width() - outer.width(), area.y() + area.height() - outer.height());
    QCOMPARE(dialog->frameGeometry().topLeft(), expected);
}

void TestMsgBx::explicitPosition_data()
{
    // Any -1 coordinate centres the dialog on the screen. A position of 0,0 is taken as given. A
    // position far outside is pulled back to the work area's bottom-right corner.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("expect");
    QTest::addRow("top-left corner") << 0 << 0 << u"as given"_s;
    QTest::addRow("inside") << 100 << 120 << u"as given"_s;
    QTest::addRow("top -1") << 100 << -1 << u"centred"_s;
    QTest::addRow("left -1") << -1 << 100 << u"centred"_s;
    QTest::addRow("beyond right and bottom") << 5000 << 4000 << u"pulled back"_s;
}

void TestMsgBx::explicitPosition()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(QString, expect);
    auto dialog = makeDialog({mbOK}, mtMessage, mtWarning, left, top);
    const QSize outer = dialog->frameGeometry().size();
    const QRect area = primaryWorkArea();
    const QPoint expected = expect == u"as given"_s ? QPoint(left, top)
        : expect == u"centred"_s
        ? centredOn(screenRect(), outer)
        : QPoint(area.x() + area.width() - outer.width(), area.y() + area.height() - outer.height());
    QCOMPARE(dialog->frameGeometry().topLeft(), expected);
}

void TestMsgBx::buttonAlignRules()
{
    TwKvMessage dialog;
    QCOMPARE(dialog.ButtonAlign(), taLeftJustify);
    // The outer width is read once, before any buttons exist. It is used for every right-aligned
    // expectation below.
    const int outer = dialog.frameGeometry().width();
    dialog.setButtons({mbYes, mbNo});
    // setButtons lays the row out using the current alignment.
    QCOMPARE(lefts(rowButtons(dialog)), leftAligned(2));
    dialog.setButtonAlign(taCenter);  // does not centre
    QCOMPARE(lefts(rowButtons(dialog)), leftAligned(2));
    dialog.setButtonAlign(taRightJustify);
    // Switching to right-justify moves the existing buttons at once.
    QCOMPARE(lefts(rowButtons(dialog)), rightAligned(2, outer));
    QCOMPARE(rowButtons(dialog).last()->x(), outer - 91);
    dialog.setButtonAlign(taLeftJustify);  // a right-aligned row stays
    // Switching back to left does not move them. Only a rebuild through setButtons does.
    QCOMPARE(lefts(rowButtons(dialog)), rightAligned(2, outer));
    dialog.setButtons({mbYes, mbNo});  // until the row is rebuilt
    QCOMPARE(lefts(rowButtons(dialog)), leftAligned(2));

    dialog.setButtonAlign(taRightJustify);
    dialog.setButtons({mbOK, mbCancel, mbHelp});  // rebuilt while right-aligned
    QCOMPARE(lefts(rowButtons(dialog)), rightAligned(3, outer));
    // A button moved by hand tests whether setting the same alignment lays the row out again.
    rowButtons(dialog).first()->move(8, 8);
    dialog.setButtonAlign(taRightJustify);  // the same value does nothing
    QCOMPARE(rowButtons(dialog).first()->x(), 8);
}

void TestMsgBx::buttonsWrittenTwice()
{
    auto dialog = makeDialog({mbYes, mbNo, mbCancel});
    // The QPointer turning null shows the rebuild deletes the old buttons rather than hiding them.
    QPointer<QPushButton> oldYes = dialog->GetButton(mbYes);
    dialog->setButtons({mbOK});
    QVERIFY(oldYes.isNull());
    QCOMPARE(captions(rowButtons(*dialog)), QStringList{u"Ok"_s});
    QCOMPARE(dialog->GetButton(mbYes), nullptr);
    QCOMPARE(dialog->Buttons(), TMsgDlgButtons{mbOK});
    dialog->setButtons({mbOK});  // the same set again still rebuilds
    // Writing the same set twice replaces the row rather than adding to it.
    QCOMPARE(rowButtons(*dialog).size(), 1);
    // With Ok alone, Escape answers mrOk, as in buttonRow's "ok" row.
    QCOMPARE(runModal(*dialog, [] { QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape); }).result,
             int(mrOk));
}

void TestMsgBx::kinds_data()
{
    QTest::addColumn<int>("kind");
    // page indexes nbContent: 0 "Meldung", 1 "Passwort", 2 "Parameter". visible names every
    // control on any page that shows. passwordCaption is txPassword's caption; kinds that are not
    // passwords leave it as built. focus is the focused button's caption or the focused widget's
    // object name.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("passwordCaption");
    QTest::addColumn<QString>("focus");

    const QString original = u"&Neues Password:"_s;
    QTest::addRow("message") << int(mtMessage) << 0 << QStringList{u"txMessage"_s} << original << u"Ok"_s;
    QTest::addRow("password") << int(mtPassword) << 1
                              << QStringList{u"txPasswordMessage"_s, u"txPassword"_s, u"edPassword"_s}
                              << u"&Passwort:"_s << u"edPassword"_s;
    QTest::addRow("new password") << int(mtNewPassword) << 1
                                  << QStringList{u"txPasswordMessage"_s, u"txPassword"_s, u"edPassword"_s,
                                                 u"txPassword2"_s, u"edPassword2"_s}
                                  << u"&Passwort:"_s << u"edPassword"_s;
    QTest::addRow("change password") << int(mtChangePassword) << 1
                                     << QStringList{u"txPasswordMessage"_s, u"txOldPassword"_s, u"edOldPassword"_s,
                                                    u"txPassword"_s,        u"edPassword"_s,    u"txPassword2"_s,
                                                    u"edPassword2"_s}
                                     << u"&neues Passwort:"_s << u"edOldPassword"_s;
    const QStringList parameterEdit{u"txParameterMessage"_s, u"txParameter"_s, u"edParameter"_s};
    QTest::addRow("string") << int(mtStringParameter) << 2 << parameterEdit << original << u"edParameter"_s;
    QTest::addRow("numeric") << int(mtNumericParameter) << 2 << parameterEdit << original << u"edParameter"_s;
    QTest::addRow("boolean") << int(mtBooleanParameter) << 2 << QStringList{u"txParameterMessage"_s, u"cbParameter"_s}
                             << original << u"cbParameter"_s;
    QTest::addRow("select") << int(mtStringSelectParameter) << 2
                            << QStringList{u"txParameterMessage"_s, u"txParameter"_s, u"cbParameterList"_s} << original
                            << u"cbParameterList"_s;
}

void TestMsgBx::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, page);
    QFETCH(QStringList, visible);
    QFETCH(QString, passwordCaption);
    QFETCH(QString, focus);

    auto dialog = makeDialog({mbOK, mbCancel}, TCustomMsgDlgType(kind));
    QCOMPARE(dialog->nbContent->currentIndex(), page);
    QCOMPARE(dialog->nbContent->currentWidget()->objectName(),
             (QStringList{u"Meldung"_s, u"Passwort"_s, u"Parameter"_s}.at(page)));
    QStringList shown;
    // Only direct children of each page are counted. isVisibleTo judges visibility relative to the
    // dialog, so it works before the dialog is shown.
    for (QWidget *pageWidget : dialog->nbContent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        for (QWidget *control : pageWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (control->isVisibleTo(dialog.get()))
                shown.append(control->objectName());
    // Both lists are sorted, so only which controls show matters, not their order.
    shown.sort();
    visible.sort();
    QCOMPARE(shown, visible);
    QCOMPARE(dialog->txPassword->text(), passwordCaption);
    // The check box and the list take the line edit's place in the row.
    if (kind == mtBooleanParameter)
        QCOMPARE(dialog->cbParameter->y(), dialog->edParameter->y());
    if (kind == mtStringSelectParameter)
        QCOMPARE(dialog->cbParameterList->y(), dialog->edParameter->y());

    QString focused;
    runModal(*dialog, [&] {
        QWidget *widget = QApplication::focusWidget();
        auto *button = qobject_cast<QPushButton *>(widget);
        // The focused widget is read inside the action, while the dialog is up.
        focused = button ? button->text() : widget ? widget->objectName() : QString();
    });
    QCOMPARE(focused, focus);
}

void TestMsgBx::kindMovesAreKept()
{
    TwKvMessage dialog;
    // The check box starts at y 108. Making the dialog boolean moves it to the edit's row (84, as
    // kinds checks), and moving away keeps that position while hiding it.
    QCOMPARE(dialog.cbParameter->y(), 108);
    dialog.setCustomDlgType(mtBooleanParameter);
    dialog.setCustomDlgType(mtStringParameter);
    QCOMPARE(dialog.cbParameter->y(), 84);
    QVERIFY(!dialog.cbParameter->isVisibleTo(&dialog));

    dialog.setCustomDlgType(mtNewPassword);
    QVERIFY(dialog.edPassword2->isVisibleTo(&dialog));
    dialog.setCustomDlgType(mtPassword);
    QVERIFY(!dialog.edPassword2->isVisibleTo(&dialog));
    // Back on the message page, the caption set by mtPassword stays.
    dialog.setCustomDlgType(mtMessage);  // keeps the caption of the last password kind
    QCOMPARE(dialog.txPassword->text(), u"&Passwort:"_s);
    QCOMPARE(dialog.nbContent->currentIndex(), 0);
}

void TestMsgBx::digitFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // Only the ASCII digits pass the numeric filter: "a1-2" keeps "12", and "€3ä4 " keeps "34".
    // The string kind takes every character.
    QTest::addRow("numeric") << int(mtNumericParameter) << u"a1-2"_s << u"12"_s;
    QTest::addRow("numeric, beyond latin-1 and umlaut") << int(mtNumericParameter) << u"€3ä4 "_s << u"34"_s;
    QTest::addRow("string") << int(mtStringParameter) << u"a1-2"_s << u"a1-2"_s;
    QTest::addRow("string, beyond latin-1") << int(mtStringParameter) << u"€3ä"_s << u"€3ä"_s;
}

void TestMsgBx::digitFilter()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    TwKvMessage dialog;
    dialog.setCustomDlgType(TCustomMsgDlgType(kind));
    for (QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, dialog.edParameter, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(dialog.edParameter->text(), text);
    // Control characters such as Backspace still pass.
    QTest::keyClick(dialog.edParameter, Qt::Key_Backspace);
    // Backspace carries no printable text and still removes the last character.
    QCOMPARE(dialog.edParameter->text(), text.chopped(1));
}

void TestMsgBx::digitFilterRejectsPastedLetters()
{
    TwKvMessage dialog;
    dialog.setCustomDlgType(mtNumericParameter);
    QApplication::clipboard()->setText(u"3x4"_s);
    dialog.edParameter->paste();
    // A paste with any letter is refused whole, not filtered down to its digits.
    QCOMPARE(dialog.edParameter->text(), QString());
    QApplication::clipboard()->setText(u"34"_s);
    dialog.edParameter->paste();
    QCOMPARE(dialog.edParameter->text(), u"34"_s);

    dialog.setCustomDlgType(mtStringParameter);  // the filter ends with the kind
    QApplication::clipboard()->setText(u"x"_s);
    dialog.edParameter->paste();
    // After the kind changes, the earlier digits stay and the paste appends at the cursor.
    QCOMPARE(dialog.edParameter->text(), u"34x"_s);
}

void TestMsgBx::passwordCharacter()
{
    // Whether the constructor already uses the symbol font depends on that font being installed.
    // The first loop's expectations follow this.
    const bool symbolFont = isFontInstalled(u"Wingdings"_s);
    TwKvMessage dialog;
    const QList<QLineEdit *> edits{dialog.edOldPassword, dialog.edPassword, dialog.edPassword2};
    for (QLineEdit *edit : edits) {
        edit->setText(u"geheim"_s);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // The echo character differs: character code 108 with the symbol font, an asterisk without
        // it.
        QCOMPARE(edit->displayText(), QString(6, symbolFont ? QChar(108) : u'*'));
        QCOMPARE(edit->font().family() == u"Wingdings"_s, symbolFont);
    }
    // After this call, the symbol font, its 11-pixel size and the same echo are expected whether
    // or not the font is installed. The stored text is unchanged.
    dialog.usePasswordSymbolFont();
    for (QLineEdit *edit : edits) {
        QCOMPARE(edit->displayText(), QString(6, QChar(108)));
        QCOMPARE(edit->font().family(), u"Wingdings"_s);
        QCOMPARE(edit->font().pixelSize(), 11);
        QCOMPARE(edit->text(), u"geheim"_s);
    }
}

void TestMsgBx::accelerators()
{
    auto dialog = makeDialog({mbOK, mbCancel}, mtChangePassword);
    // In a change-password dialog the focus starts on the old password. Alt+N moves it to the new
    // password, and Alt+B moves it back.
    runModal(*dialog, [&] {
        QCOMPARE(QApplication::focusWidget(), dialog->edOldPassword);
        QTest::keyClick(dialog->edOldPassword, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog->edPassword);
        QTest::keyClick(dialog->edPassword, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog->edOldPassword);
    });
}

void TestMsgBx::iconChoice_data()
{
    // image indexes ilIcons, with -1 for none. A standard type decides the icon even on a password
    // page. For mtCustom, the kind decides: 4 for every password kind, 3 for every parameter kind,
    // and none for a message.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("image");
    QTest::addRow("warning") << int(mtWarning) << int(mtMessage) << 0;
    QTest::addRow("error") << int(mtError) << int(mtMessage) << 1;
    QTest::addRow("information") << int(mtInformation) << int(mtMessage) << 2;
    QTest::addRow("confirmation") << int(mtConfirmation) << int(mtMessage) << 3;
    QTest::addRow("type wins over kind") << int(mtError) << int(mtPassword) << 1;
    QTest::addRow("custom message") << int(mtCustom) << int(mtMessage) << -1;
    QTest::addRow("custom password") << int(mtCustom) << int(mtPassword) << 4;
    QTest::addRow("custom new password") << int(mtCustom) << int(mtNewPassword) << 4;
    QTest::addRow("custom change password") << int(mtCustom) << int(mtChangePassword) << 4;
    QTest::addRow("custom string") << int(mtCustom) << int(mtStringParameter) << 3;
    QTest::addRow("custom numeric") << int(mtCustom) << int(mtNumericParameter) << 3;
    QTest::addRow("custom boolean") << int(mtCustom) << int(mtBooleanParameter) << 3;
    QTest::addRow("custom select") << int(mtCustom) << int(mtStringSelectParameter) << 3;
}

void TestMsgBx::iconChoice()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, image);
    auto dialog = makeDialog({mbOK}, TCustomMsgDlgType(kind), TMsgDlgType(type));
    QCOMPARE(dialog->iconIndex(), image);

    // The painted area: the background colour only when no image is chosen.
    const QImage painted = dialog->pbIcon->grab().toImage();
    QCOMPARE(painted.size(), QSize(32, 32));
    const QColor background = dialog->palette().color(QPalette::Button);
    bool onlyBackground = true;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            onlyBackground = onlyBackground && painted.pixelColor(x, y) == background;
    QCOMPARE(onlyBackground, image < 0);
}

void TestMsgBx::iconImages()
{
    TwKvMessage dialog;
    // Each of the 7 images is 32x32, has a transparent corner and an opaque sample at (16,20), and
    // differs in content from the others.
    QCOMPARE(dialog.ilIcons.size(), 7);
    QList<QImage> seen;
    for (const QPixmap &icon : dialog.ilIcons) {
        const QImage image = icon.toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // transparent around the symbol
        QVERIFY(image.pixelColor(16, 20).alpha() > 0);
        QVERIFY(!seen.contains(image));
        seen.append(image);
    }
}

void TestMsgBx::mnemonicsInLabels()
{
    // Qt's own label draws mnemonics when a control is linked to it and the
    // ampersands as they are when none is: the references.
    const auto render = [](QLabel *label, const QString &text) {
        label->setFont(fontOrDefault(u"Tahoma"_s, 11));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setFixedSize(200, 40);
        label->setText(text);
        return label->grab().toImage();
    };
    QLineEdit buddy;
    const auto linked = [&](const QString &text) {
        QLabel label;
        label.setBuddy(&buddy);
        return render(&label, text);
    };
    const auto unlinked = [&](const QString &text) {
        QLabel label;
        return render(&label, text);
    };
    const auto mnemonic = [&](const QString &text) {
        MnemonicLabel label;
        return render(&label, text);
    };
    // MnemonicLabel draws like a label with a buddy: "&F" underlines F and "&&" shows one
    // ampersand, with no control linked.
    QCOMPARE(mnemonic(u"&Fehler && Warnung"_s), linked(u"&Fehler && Warnung"_s));
    QCOMPARE(mnemonic(u"A&&B"_s), unlinked(u"A&B"_s));
    QVERIFY(mnemonic(u"&Fehler"_s) != unlinked(u"Fehler"_s));  // the F is underlined

    auto dialog = makeDialog({mbOK});
    dialog->setHeadline(u"&Kopf && Fuß"_s);
    dialog->setMessageText(u"Text && mehr"_s);
    // The dialog gives back headline and message exactly as set, ampersands included.
    QCOMPARE(dialog->Headline(), u"&Kopf && Fuß"_s);
    QCOMPARE(dialog->MessageText(), u"Text && mehr"_s);
}

void TestMsgBx::fixedSize()
{
    auto dialog = makeDialog({mbOK});
    // The oversized texts check that content never grows the dialog.
    dialog->setMessageText(QString(5000, u'x'));
    dialog->setHeadline(QStringList(200, u"lang"_s).join(u' '));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The dialog stays 416x226. Its three panels stack at y 0, 41 and 185 with heights 41, 144 and
    // 41, filling 226.
    QCOMPARE(dialog->size(), QSize(416, 226));
    QCOMPARE(dialog->txMessage->geometry(), QRect(8, 12, 353, 109));
    QCOMPARE(dialog->txHeadline->geometry(), QRect(8, 2, 401, 39));
    QCOMPARE(dialog->pnTop->geometry(), QRect(0, 0, 416, 41));
    QCOMPARE(dialog->pnMessage->geometry(), QRect(0, 41, 416, 144));
    QCOMPARE(dialog->pnButtons->geometry(), QRect(0, 185, 416, 41));
    QCOMPARE(dialog->nbContent->geometry(), QRect(44, 4, 373, 137));
    QCOMPARE(dialog->pbIcon->geometry(), QRect(8, 12, 32, 32));
    QCOMPARE(dialog->pnTop->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(dialog->txHeadline->font().bold());
    QCOMPARE(dialog->txHeadline->font().pixelSize(), 11);
    QCOMPARE(dialog->font().pixelSize(), 11);
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMsgBx)
#include "tst_msgbx.moc"
