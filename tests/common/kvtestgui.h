#pragma once

// Shared helpers of the test executables that drive windows: answering modal
// dialogs and file dialogs, reading what a widget shows, recording the
// shell's "open".

#include "kc_filetypes.h"
#include "kl_filechooser.h"
#include "kl_msgbx.h"
#include "kl_shell.h"
#include "kvtest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QAction;
class QHeaderView;
class QWidget;
class TwKelvraCanMain;

namespace kvtest {

// An object of the window by its type and name (an action, a menu), for
// what the window does not offer as a member; ends the test run when there
// is none, which would otherwise crash it.
template <typename T>
T *child(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}
QAction *action(const QObject &window, const char *name);

// The text of a status panel of the main window, 0 to 2.
QString panelText(const TwKelvraCanMain &window, int panel);
// The filter's text, as if typed into the window's filter field; applied at
// once, without the pause that gathers typed keys.
void setFilter(TwKelvraCanMain &window, const QString &text);
// Applies what was typed into the window's filter field now, rather than
// after the pause that gathers typed keys; nothing when nothing waits.
void endFilterPause(TwKelvraCanMain &window);
// Compares the window's list with an older edition read from the file, as
// "Mit älterer Ausgabe vergleichen..." does once the file is chosen.
void compareWith(TwKelvraCanMain &window, const QString &olderFile);

// The texts of a column of the window's list, row by row as shown.
QStringList columnTexts(const TwKelvraCanMain &window, int column);

// Clicks the middle of a column header with the mouse.
void clickHeader(QHeaderView *header, int section);

// Waits until the shown window is active, as Qt's qWaitForWindowActive
// does, but wakes on its activation instead of looking every 10 ms.
bool waitForActive(QWidget *window, int timeoutMs = 5000);

// The texts of a widget's labels that are not hidden, in creation order.
QStringList labelTexts(const QWidget *widget);
// A widget's tooltip as a reader sees it: Qt shows one that looks like
// markup as rich text.
QString toolTipShown(const QWidget *widget);

// Answers every modal widget that opens while it lives by calling answer on
// it; answer must close the widget, unless it is a progress dialog, which
// closes itself. Remembers what each one showed. A widget is answered as
// soon as it is shown and active: nothing polls, nothing waits.
class ModalAnswerer : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;
    explicit ModalAnswerer(Answer answer = acceptDefault);

    struct Seen
    {
        QString className;
        QString title;
        QStringList labels;
    };
    const QList<Seen> &seen() const { return m_seen; }
    int count() const { return int(m_seen.size()); }

    // Presses the default button, or closes the widget when it has none.
    static void acceptDefault(QWidget *widget);
    static void reject(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(QWidget *modal);

    Answer m_answer;
    QList<QPointer<QWidget>> m_shown;  // not yet active
    QList<Seen> m_seen;
};

// The message boxes answered from the queue since the last look, each as
// its headline and text on two lines.
QStringList boxesAnswered();

// While it lives, every message box without a queued answer is answered
// with Enter and recorded (MessageBoxes::takeAsked tells what they said).
class AnsweringBoxes
{
public:
    AnsweringBoxes() : m_before(MessageBoxes::unasked()) { MessageBoxes::setUnasked(MessageBoxes::Unasked::Enter); }
    ~AnsweringBoxes() { MessageBoxes::setUnasked(m_before); }
    AnsweringBoxes(const AnsweringBoxes &) = delete;
    AnsweringBoxes &operator=(const AnsweringBoxes &) = delete;

private:
    MessageBoxes::Unasked m_before;
};

// Saves the window's list through its Save command as a user would: the
// file dialog answered with the path and the type, each message box with
// Enter. The boxes answered since the last look (an error, a warning) are
// returned; none for a clean save.
QList<MessageBoxes::Asked> saveAs(TwKelvraCanMain &window, const QString &path, FileType type);

// While it lives, the shell's "open" records the URLs instead of opening them.
class ShellRecorder
{
public:
    ShellRecorder() : m_previous(setShellOpener([this](const QUrl &url) { m_urls.append(url.toString()); })) {}
    ~ShellRecorder() { setShellOpener(std::move(m_previous)); }
    ShellRecorder(const ShellRecorder &) = delete;
    ShellRecorder &operator=(const ShellRecorder &) = delete;

    const QStringList &urls() const { return m_urls; }

private:
    QStringList m_urls;
    ShellOpener m_previous;
};

}  // namespace kvtest
