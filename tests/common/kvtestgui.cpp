#include "kvtestgui.h"

#include "kc_comparecmd.h"
#include "kc_filterbar.h"
#include "kc_filtercmd.h"
#include "kc_main.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kvtest {

QAction *action(const QObject &window, const char *name)
{
    return child<QAction>(window, name);
}

QString panelText(const TwKelvraCanMain &window, int panel)
{
    return child<QLabel>(window, qPrintable(u"stStatusPanel%1"_s.arg(panel)))->text();
}

void setFilter(TwKelvraCanMain &window, const QString &text)
{
    child<ListFilter>(window, "listFilter")->setText(text);
}

void endFilterPause(TwKelvraCanMain &window)
{
    child<FilterBar>(window, "pnFilter")->endPause();
}

void compareWith(TwKelvraCanMain &window, const QString &olderFile)
{
    child<CompareCommands>(window, "compareCommands")->compareWithFile(olderFile);
}

QStringList columnTexts(const TwKelvraCanMain &window, int column)
{
    return columnTexts(window.document().view(), column);
}

void clickHeader(QHeaderView *header, int section)
{
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

namespace {

// Ends the loop when the window becomes active.
class ActivationWatch : public QObject
{
public:
    ActivationWatch(QWidget *window, QEventLoop &loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            m_loop.quit();
            if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->wakeUp();
        }
        return false;
    }

private:
    QEventLoop &m_loop;
};

}  // namespace

bool waitForActive(QWidget *window, int timeoutMs)
{
    if (window->isActiveWindow())
        return true;
    QEventLoop loop;
    const ActivationWatch watch(window, loop);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return window->isActiveWindow();
}

QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(widget))
            texts.append(label->text());
    return texts;
}

ModalAnswerer::ModalAnswerer(Answer answer) : m_answer(std::move(answer))
{
    QCoreApplication::instance()->installEventFilter(this);
    // One open already is answered too.
    if (QWidget *modal = QApplication::activeModalWidget())
        QMetaObject::invokeMethod(
            this, [this, open = QPointer<QWidget>(modal)] { this->answer(open); }, Qt::QueuedConnection);
}

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Answered once it is active, as a user can answer it, and only once
    // per showing: it is active again when a dialog it opened closes. The
    // answer runs from the next event its loop handles: a dialog closed
    // while it is being activated would leave its exec() waiting.
    if (event->type() == QEvent::Show && widget->isWindow() && widget->isModal()) {
        m_shown.append(widget);
        // Where a window manager keeps it from becoming active, it is
        // answered all the same, only later.
        QTimer::singleShot(std::chrono::seconds(1), this, [this, shown = QPointer<QWidget>(widget)] {
            if (shown && m_shown.removeAll(shown) > 0)
                answer(shown);
        });
    } else if (event->type() == QEvent::WindowActivate && m_shown.removeAll(widget) > 0) {
        QMetaObject::invokeMethod(
            this, [this, active = QPointer<QWidget>(widget)] { answer(active); }, Qt::QueuedConnection);
    }
    return false;
}

void ModalAnswerer::answer(QWidget *modal)
{
    if (!modal || !modal->isVisible())
        return;
    m_seen.append({QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), labelTexts(modal)});
    m_answer(modal);
    // An answer that failed a check returns early; a dialog left open would
    // block the test until its time-out, so close it and say so. A progress
    // dialog may stay: it closes itself when its work is done.
    if (modal->isVisible() && !qobject_cast<QProgressDialog *>(modal)) {
        qWarning("ModalAnswerer: the answer left \"%s\" open; closing it", qPrintable(modal->windowTitle()));
        reject(modal);
    }
    // The modal loop that ends now may otherwise sleep until some other
    // event comes: Windows' does.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void ModalAnswerer::acceptDefault(QWidget *widget)
{
    for (QPushButton *button : widget->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isVisible()) {
            button->click();
            return;
        }
    }
    widget->close();
}

void ModalAnswerer::reject(QWidget *widget)
{
    if (auto *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
}

QStringList boxesAnswered()
{
    QStringList boxes;
    for (const MessageBoxes::Asked &box : MessageBoxes::takeAsked())
        boxes.append(box.headline + u'\n' + box.text);
    return boxes;
}

QList<MessageBoxes::Asked> saveAs(TwKelvraCanMain &window, const QString &path, FileType type)
{
    FileChooser::setNextAnswer(path, fileTypeFilter(type));
    {
        const AnsweringBoxes answering;
        window.acFileSave->trigger();
    }
    return MessageBoxes::takeAsked();
}

QString toolTipShown(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

}  // namespace kvtest
