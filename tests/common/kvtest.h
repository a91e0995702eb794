#pragma once

// Shared helpers of the test executables: list fixtures, files, answering
// modal dialogs, and running a check as an unprivileged user.

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;
class QWidget;

namespace kvtest {

// A record line with the ten cells at their fixed places (cells beyond the
// given ones are empty; a cell longer than its field is cut).
QString recordLine(const QStringList &cells);

// The three frame lines of a valid list: a decoration line, the edition line
// "Ausgabe <edition>" and the header line.
QStringList frameLines(const QString &edition = QStringLiteral("01.12.2026"));

// A whole valid list: frame lines, then one record line per row of cells.
QStringList listLines(const QList<QStringList> &rows, const QString &edition = QStringLiteral("01.12.2026"));

// The lines joined with CR LF after each, encoded in Windows-1252.
QByteArray ansiFile(const QStringList &lines);

QString writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The texts of a widget's labels that are not hidden, in creation order.
QStringList labelTexts(const QWidget *widget);

// Answers every modal widget that opens while it lives by calling answer on
// it; answer must close the widget. Remembers what each one showed.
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

private:
    void poll();

    Answer m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QList<Seen> m_seen;
};

// Answers a file dialog: picks the name filter (when given) and the file,
// then accepts.
void chooseFile(QFileDialog *dialog, const QString &path, const QString &nameFilter = {});

// When running as root, runs the named test function of this executable
// again as user "nobody" and returns its exit code; returns -1 when not root,
// where the caller does the check itself.
// Programs the check runs (companions) are copied beside the test's copy;
// companionPath() finds them there.
int rerunUnprivileged(const char *testFunction, QString *output = nullptr, const QStringList &companions = {});
QString companionPath(const QString &program);

} // namespace kvtest
