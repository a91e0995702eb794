/*
 * Checks dropped URLs: whether any of them is local, and whether the drop is exactly one local
 * path that is no folder, giving either that path or a German refusal.
 */
#include "kc_drop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Free functions have no QObject tr, so this one supplies its own context.
QString tr(const char *text)
{
    return QCoreApplication::translate("kc_droppedfile", text);
}

}  // namespace

bool carriesLocalFiles(const QList<QUrl> &urls)
{
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

DroppedFile droppedListFile(const QList<QUrl> &urls)
{
    if (urls.size() != 1)
        return {{}, tr("Es kann nur eine Dosenliste auf einmal geöffnet werden. Bitte eine einzelne Datei ablegen.")};
    const QUrl &url = urls.first();
    if (!url.isLocalFile())
        return {{}, tr("Nur Dateien dieses Rechners können geöffnet werden.")};
    const QString path = url.toLocalFile();
    // A path that does not exist is no folder, so it passes here.
    if (QFileInfo(path).isDir())
        return {{},
                tr("„%1“ ist ein Ordner. Bitte eine Dosenliste ablegen, keinen Ordner.")
                    .arg(QDir::toNativeSeparators(path))};
    return {path, {}};
}
