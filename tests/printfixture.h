#pragma once

// The main window with a list, for the tests of printing and of saving as
// PDF: the commands as the user meets them, and what the PDF holds.

#include "kc_main.h"
#include "kvtestgui.h"

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace printfixture {

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;

// File order Zwickel, Ale, Äppler; the caption sort after loading puts Ale
// first.
inline const QList<QStringList> kRows{
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"31.12.26"_s, u""_s, u""_s, u"7"_s},
    {u"Ale"_s, u"Brauerei A"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"12"_s},
    {u"Äppler"_s, u"Kelterei Ö"_s, u"Wien"_s, u"Österreich"_s},
};

// "Dose 0001" … in order, each from a brewery of its own.
inline QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({u"Dose %1"_s.arg(i, 4, 10, QChar(u'0')), u"Brauerei %1"_s.arg(i), u"Ort"_s, u"Land"_s});
    return rows;
}

// Enough rows for the question that offers the PDF instead of the preview.
inline constexpr int kTooManyForPreview = 15'000;

inline void waitForProgress(QWidget *widget)
{
    if (!qobject_cast<QProgressDialog *>(widget))
        ModalAnswerer::acceptDefault(widget);
}

// A shown main window with a list loaded from a temporary folder.
class Window
{
public:
    explicit Window(const QByteArray &file = kvtest::ansiFile(kvtest::listLines(kRows))) : m_window({})
    {
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            qFatal("main window not shown");
        m_window.LoadFromFile(kvtest::writeFile(path(u"liste.txt"_s), file));
    }

    TwKelvraCanMain *operator->() { return &m_window; }
    TwKelvraCanMain &operator*() { return m_window; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    // Saves as PDF as a user does who waits for the progress, if it shows;
    // what else opened is returned.
    QList<ModalAnswerer::Seen> savePdf(const QString &typed, const ModalAnswerer::Answer &answer = waitForProgress,
                                       const char *command = "acFilePdf")
    {
        FileChooser::setNextAnswer(typed);
        ModalAnswerer answerer(answer);
        kvtest::action(m_window, command)->trigger();
        return answerer.seen();
    }

    // Picks the rows, as shown, with a click on the first and Ctrl and a
    // click on each further one.
    void selectRows(const QList<int> &rows)
    {
        QTreeView *view = m_window.lvDosen;
        view->clearSelection();
        Qt::KeyboardModifiers modifiers;
        for (int row : rows) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              view->visualRect(view->model()->index(row, 1)).center());
            modifiers = Qt::ControlModifier;
        }
    }

    // "Drucken..." on a list too long for the preview, its question answered
    // with the answer (a result or a key), further dialogs with their
    // default and a print dialog rejected. The question and what opened
    // besides the progress are returned.
    struct Offer
    {
        QList<MessageBoxes::Asked> asked;
        QStringList opened;
    };
    Offer printTooMany(qint16 answer)
    {
        Offer offer;
        MessageBoxes::setNextAnswer(answer);
        ModalAnswerer answerer([](QWidget *widget) {
            if (widget->objectName() == u"dPrint"_s)
                return ModalAnswerer::reject(widget);
            waitForProgress(widget);
        });
        kvtest::action(m_window, "acFilePrint")->trigger();
        MessageBoxes::discardAnswers();
        offer.asked = MessageBoxes::takeAsked();
        offer.opened = opened(answerer.seen());
        return offer;
    }

    // What opened besides the file dialog and the progress: nothing for a
    // clean save.
    static QStringList opened(const QList<ModalAnswerer::Seen> &seen)
    {
        QStringList classes;
        for (const ModalAnswerer::Seen &s : seen)
            if (s.className != u"QProgressDialog"_s)
                classes.append(s.className);
        return classes;
    }

private:
    QTemporaryDir m_dir;
    TwKelvraCanMain m_window;
};

inline QStringList opened(const QList<ModalAnswerer::Seen> &seen)
{
    return Window::opened(seen);
}

}  // namespace printfixture
