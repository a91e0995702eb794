#include "kvtest.h"

#include "kc_columns.h"
#include "kl_textcodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvtest {

QString recordLine(const QStringList &cells)
{
    QString line(188, u' ');
    for (qsizetype i = 0; i < cells.size() && i < ColumnCount; ++i) {
        const FieldSpan span = kFieldSpans[size_t(i)];
        line.replace(span.start, cells[i].left(span.length).size(), cells[i].left(span.length));
    }
    return line;
}

QStringList frameLines(const QString &edition)
{
    QString header = u"*"_s + QString(33, u' ') + u"R U V ' S      B I E R"_s;
    return {u"*"_s + QString(60, u'*'),
            u"*          Ausgabe "_s + edition + QString(40, u' '),
            header + QString(10, u' ') + u'*'};
}

QStringList listLines(const QList<QStringList> &rows, const QString &edition)
{
    QStringList lines = frameLines(edition);
    for (const QStringList &cells : rows)
        lines.append(recordLine(cells));
    return lines;
}

QByteArray ansiFile(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += encodeAnsi(line) + "\r\n";
    return out;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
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
    // block the test until its time-out, so close it and say so.
    if (modal->isVisible() && QApplication::activeModalWidget() == modal) {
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

void chooseFile(QFileDialog *dialog, const QString &path, const QString &nameFilter)
{
    if (!nameFilter.isEmpty())
        dialog->selectNameFilter(nameFilter);
    // selectFile() alone is unreliable while the dialog's file system model
    // is still loading the folder: type the name as a user would.
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    auto *nameEdit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    if (nameEdit)
        nameEdit->setText(info.fileName());
    else
        dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
}

int rerunUnprivileged(const char *testFunction, QString *output, const QStringList &companions)
{
    if (geteuid() != 0)
        return -1;
    // The build folder may not be reachable for "nobody": run a copy.
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString copy = dir.filePath(u"unprivileged-test"_s);
    QFile::copy(QCoreApplication::applicationFilePath(), copy);
    for (const QString &program : companions)
        QFile::copy(program, dir.filePath(QFileInfo(program).fileName()));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(dir.path());
    process.start(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s, copy,
                                 QString::fromLatin1(testFunction)});
    process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 255;
}

QString companionPath(const QString &program)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(program).fileName());
    return QFileInfo::exists(beside) ? beside : program;
}

} // namespace kvtest
