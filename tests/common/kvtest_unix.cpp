#include "kvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvtest {

bool isRoot()
{
    return geteuid() == 0;
}

int rerunUnprivileged(const char *testFunction, QString *output, const QStringList &companions)
{
    if (!isRoot())
        return -1;
    // The build folder may not be reachable for "nobody": run a copy.
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                              | QFile::ReadGroup | QFile::ExeGroup);
    const QString copy = dir.filePath(u"unprivileged-test"_s);
    QFile::copy(QCoreApplication::applicationFilePath(), copy);
    for (const QString &program : companions)
        QFile::copy(program, dir.filePath(QFileInfo(program).fileName()));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(dir.path());
    process.start(u"setpriv"_s,
                  {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s, copy,
                   QString::fromLatin1(testFunction)});
    process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 255;
}

}  // namespace kvtest
