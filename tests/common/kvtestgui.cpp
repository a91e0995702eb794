#include "kvtestgui.h"

#include "kc_comparecmd.h"
#include "kc_filterbar.h"
#include "kc_filtercmd.h"
#include "kc_main.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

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
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == m_current)
        return;
    m_current = modal;
    m_seen.append({QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), labelTexts(modal)});
    m_answer(modal);
    // An answer that failed a check returns early; a dialog left open would
    // block the test until its time-out, so close it and say so. A progress
    // dialog may stay: it closes itself when its work is done.
    if (modal->isVisible() && QApplication::activeModalWidget() == modal && !qobject_cast<QProgressDialog *>(modal)) {
        qWarning("ModalAnswerer: the answer left \"%s\" open; closing it", qPrintable(modal->windowTitle()));
        reject(modal);
    }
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

}  // namespace kvtest
