/*
 * Keeps the recent list files and the folder last used in the settings file's "Zuletzt" section,
 * under the keys Datei1 to Datei8 and Ordner. Every list read or added passes through limited. It
 * drops empty entries and later names of a file already seen, comparing them by identity, and
 * stops at kLimit. remember reads, adds and writes under the settings file's lock, so that its
 * change to the list happens as one step.
 */
#include "kc_recentfiles.h"

#include "kl_inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace RecentFiles {

namespace {

const QString kSection = u"Zuletzt"_s;
const QString kFolderKey = u"Ordner"_s;
// The settings file keeps no more of a value than this.
constexpr qsizetype kMaxStored = 2047;

QString fileKey(int index)
{
    // Keys count from one: index 0 gives "Datei1".
    return u"Datei%1"_s.arg(index + 1);
}

QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Two names of one file give one key; a missing file is named as written.
QString identity(const QString &path)
{
    // canonicalFilePath resolves links and is empty for a file that does not exist; the cleaned
    // absolute path is used instead.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? absolute(path) : canonical;
}

bool storable(const QString &value)
{
    // Rejects any value the settings file would not give back unchanged: blanks at the ends that
    // would be trimmed away, line breaks, or more than kMaxStored characters.
    return !value.isEmpty() && value.size() <= kMaxStored && value == value.trimmed() && !value.contains(u'\n')
        && !value.contains(u'\r');
}

QStringList limited(const QStringList &files)
{
    QStringList out;
    QStringList seen;
    for (const QString &file : files) {
        // This is checked before the entry is looked at, so at most kLimit entries are kept and
        // any later ones are never resolved.
        if (out.size() == kLimit)
            break;
        if (file.isEmpty())
            continue;
        const QString key = identity(file);
        // The first entry that names a file wins. It is kept as written; only its key is
        // normalised.
        if (seen.contains(key))
            continue;
        seen.append(key);
        out.append(file);
    }
    return out;
}

}  // namespace

QStringList added(const QStringList &files, const QString &path)
{
    const QString entry = absolute(path);
    // An unstorable path leaves the list as it was, though limited still trims it.
    if (path.isEmpty() || !storable(entry))
        return limited(files);
    // The new entry goes first, so any older entry for the same file is the double that limited
    // drops.
    return limited(QStringList{entry} + files);
}

QStringList read(const TIniFile &settings)
{
    QStringList files;
    for (int i = 0; i < kLimit; ++i)
        files.append(settings.ReadOwnString(kSection, fileKey(i), {}));
    return limited(files);
}

void write(TIniFile &settings, const QStringList &files)
{
    QList<std::pair<QString, QString>> entries;
    // All kLimit keys are written, with value() giving an empty string past the end of the list,
    // so the entries of a longer earlier list are cleared.
    for (int i = 0; i < kLimit; ++i)
        entries.append({fileKey(i), files.value(i)});
    settings.WriteStrings(kSection, entries);
}

void remember(TIniFile &settings, const QString &path)
{
    // The lock is held across both the read and the write.
    const TIniFile::Lock lock(settings);
    write(settings, added(read(settings), path));
}

QString lastFolder(const TIniFile &settings)
{
    return settings.ReadOwnString(kSection, kFolderKey, {});
}

void setLastFolder(TIniFile &settings, const QString &folder)
{
    const QString entry = absolute(folder);
    if (storable(entry))
        settings.WriteString(kSection, kFolderKey, entry);
}

QString startFolder(const QString &listFile, const QString &lastFolder)
{
    if (!listFile.isEmpty()) {
        const QFileInfo list(listFile);
        // Only the folder has to exist, not the list file itself.
        if (list.absoluteDir().exists())
            return list.absolutePath();
    }
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    // Where the user keeps files, not the folder the program was started
    // from (on Windows the program's own folder).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return {};
}

}  // namespace RecentFiles
