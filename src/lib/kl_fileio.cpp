#include "kl_fileio.h"

#include "kl_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

LoadedText readTextFile(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok)
        throw KvError(QCoreApplication::translate("kl_fileio", "Datei %1 kann nicht geöffnet werden. %2")
                          .arg(displayPath(path), file.errorString()));
    file.close();
    return decodeTextFile(bytes);
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!ok)
        throw KvError(QCoreApplication::translate("kl_fileio", "Datei \"%1\" kann nicht erstellt werden. %2")
                          .arg(displayPath(path), file.errorString()));
}
