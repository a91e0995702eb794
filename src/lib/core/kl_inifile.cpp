#include "kl_inifile.h"

#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_fileio_platform.h"
#include "kl_initext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A settings file holds a few dozen lines; a larger one is no settings file
// of this program, and reading it would cost the start its time and memory.
constexpr qint64 kMaxSettingsBytes = qint64(1) << 20;

KvError writeError(const QString &fileName)
{
    return KvError(
        QCoreApplication::translate("kl_inifile", "In %1 kann nicht geschrieben werden").arg(displayPath(fileName)));
}

// What reading a settings file found.
enum class IniRead { Missing, Read, Unreadable, TooLarge, NotRegular };

struct IniState
{
    IniRead result = IniRead::Missing;
    IniText text;
};

// The file's text (IniText::decode). Only a regular file of no more than kMaxSettingsBytes is read, and
// opening never waits (a pipe without a writer). stamp gets the file's
// stamp as it was read.
IniState readIniFile(const QString &fileName, FileSystem::Stamp &stamp)
{
    QFile file(fileName);
    const FileSystem::Opened opened = FileSystem::openRegularFile(file);
    if (!opened.ok) {
        stamp = FileSystem::stamp(fileName);
        if (opened.kind == FileSystem::Kind::Missing)
            return {};
        // A folder in its place is a file that cannot be read, as ever.
        const bool stream = opened.error.isEmpty() && opened.kind != FileSystem::Kind::Folder;
        return {stream ? IniRead::NotRegular : IniRead::Unreadable, {}};
    }
    stamp = FileSystem::stamp(file);
    if (file.size() > kMaxSettingsBytes)
        return {IniRead::TooLarge, {}};
    // A file that grows while it is read is cut off here as well.
    const QByteArray bytes = file.read(kMaxSettingsBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {IniRead::Unreadable, {}};
    if (bytes.size() > kMaxSettingsBytes)
        return {IniRead::TooLarge, {}};
    return {IniRead::Read, IniText::decode(bytes)};
}

// The settings files as last read, by name, for all TIniFile objects of the
// program: a file is read again only when its stamp has changed (another
// program, or this one, wrote it), not for every value (a menu asks for
// eight each time it opens).
class IniCache
{
public:
    std::shared_ptr<const IniState> state(const QString &fileName)
    {
        const FileSystem::Stamp now = FileSystem::stamp(fileName);
        const std::lock_guard lock(m_mutex);
        const auto found = m_files.find(fileName);
        if (found != m_files.end() && found->second.stamp == now)
            return found->second.state;
        FileSystem::Stamp read;
        auto state = std::make_shared<const IniState>(readIniFile(fileName, read));
        m_files[fileName] = {read, state};
        return state;
    }

    // Read again next time, whatever its stamp says: a change within the
    // clock's resolution that kept the size leaves the stamp as it was.
    void forget(const QString &fileName)
    {
        const std::lock_guard lock(m_mutex);
        m_files.erase(fileName);
    }

private:
    struct Entry
    {
        FileSystem::Stamp stamp;
        std::shared_ptr<const IniState> state;
    };
    std::mutex m_mutex;
    std::map<QString, Entry> m_files;
};

IniCache &iniCache()
{
    static IniCache cache;
    return cache;
}

// The value of the key in the file's lines, or nothing when it is missing.
std::optional<QString> findValue(const QString &fileName, const QString &Section, const QString &Key)
{
    return iniCache().state(fileName)->text.value(Section, Key);
}

}  // namespace

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    if (std::optional<QString> value = findValue(m_fileName, Section, Key))
        return *std::move(value);
    for (const QString &fallback : m_readOnlyFiles)
        if (std::optional<QString> value = findValue(fallback, Section, Key))
            return *std::move(value);
    return Default;
}

QString TIniFile::ReadOwnString(const QString &Section, const QString &Key, const QString &Default) const
{
    return findValue(m_fileName, Section, Key).value_or(Default);
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    WriteStrings(Section, {{Key, Value}});
}

void TIniFile::WriteStrings(const QString &Section, const QList<std::pair<QString, QString>> &Entries)
{
    // Read, changed and written while no other program does the same, read
    // afresh: what another program wrote a moment before stays.
    const Lock lock(*this);
    iniCache().forget(m_fileName);
    const std::shared_ptr<const IniState> read = iniCache().state(m_fileName);
    // Never rewrite a file whose content we could not see whole: its other
    // sections would be lost.
    const auto notSaved = [this](const char *text) {
        return KvError(QCoreApplication::translate("kl_inifile", text).arg(displayPath(m_fileName)));
    };
    switch (read->result) {
    case IniRead::Unreadable:
        throw writeError(m_fileName);
    case IniRead::TooLarge:
        throw notSaved(QT_TRANSLATE_NOOP("kl_inifile",
                                         "Die Datei %1 ist größer als 1 MiB; die Einstellung wird "
                                         "darin nicht gespeichert."));
    case IniRead::NotRegular:
        throw notSaved(QT_TRANSLATE_NOOP("kl_inifile",
                                         "Die Datei %1 ist keine gewöhnliche Datei; die Einstellung "
                                         "wird darin nicht gespeichert."));
    case IniRead::Missing:
    case IniRead::Read:
        break;
    }
    if (!read->text.complete)
        throw notSaved(QT_TRANSLATE_NOOP("kl_inifile",
                                         "Die Datei %1 kann nicht vollständig gelesen werden; "
                                         "die Einstellung wird darin nicht gespeichert."));
    IniText ini = read->text;
    for (const auto &[key, value] : Entries)
        ini.setValue(Section, key, value);
    const QByteArray bytes = ini.encode();
    // Grown past the limit, the file would no longer be read.
    if (bytes.size() > kMaxSettingsBytes)
        throw notSaved(QT_TRANSLATE_NOOP("kl_inifile",
                                         "Die Datei %1 würde größer als 1 MiB; die Einstellung wird "
                                         "darin nicht gespeichert."));

    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    const auto reread = qScopeGuard([this] { iniCache().forget(m_fileName); });
    try {
        writeFileAtomically(m_fileName, bytes);
    } catch (const KvError &) {
        throw writeError(m_fileName);
    }
}

QString TIniFile::refusal() const
{
    for (const QString &fileName : QStringList{m_fileName} + m_readOnlyFiles) {
        const char *text = nullptr;
        switch (iniCache().state(fileName)->result) {
        case IniRead::TooLarge:
            text = QT_TRANSLATE_NOOP("kl_inifile",
                                     "Die Einstellungsdatei %1 ist größer als 1 MiB und wird nicht "
                                     "gelesen. Das Programm arbeitet mit seinen Vorgaben und schreibt "
                                     "nichts in diese Datei.");
            break;
        case IniRead::NotRegular:
            text = QT_TRANSLATE_NOOP("kl_inifile",
                                     "Die Einstellungsdatei %1 ist keine gewöhnliche Datei und wird "
                                     "nicht gelesen. Das Programm arbeitet mit seinen Vorgaben und "
                                     "schreibt nichts in diese Datei.");
            break;
        case IniRead::Missing:
        case IniRead::Read:
        case IniRead::Unreadable:
            continue;
        }
        return QCoreApplication::translate("kl_inifile", text).arg(displayPath(fileName));
    }
    return {};
}

namespace {

// The lock files of the settings files this program holds, with how often
// each is taken: WriteStrings takes it again inside a caller's Lock. The
// mutex stays locked while a lock is held, so that another thread waits.
struct HeldLock
{
    std::unique_ptr<QLockFile> file;  // none where no lock file could be made
    int depth = 0;
};
std::recursive_mutex heldLocksMutex;
std::map<QString, HeldLock> heldLocks;

// Beside the settings file; where its folder cannot be written (a writable
// file in a shared folder), in the user's folder for such files.
QString lockFilePath(const QString &fileName)
{
    const QFileInfo settings(fileName);
    if (FileSystem::canCreateFilesIn(settings.absolutePath()))
        return settings.absoluteFilePath() + u".lock"_s;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QByteArray name =
        QCryptographicHash::hash(settings.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(runtime).filePath(u"kvcan-"_s + QString::fromLatin1(name) + u".lock"_s);
}

std::unique_ptr<QLockFile> takeLockFile(const QString &fileName)
{
    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const QString path = lockFilePath(fileName);
    if (path.isEmpty())
        return nullptr;
    auto lock = std::make_unique<QLockFile>(path);
    // Another program holds it for the moment of one write: asked again
    // soon (QLockFile's own waiting doubles each pause, up to seconds). One
    // that holds it for longer has hung: a window that waited for it would
    // hang too, so the change is written all the same.
    QDeadlineTimer deadline(std::chrono::seconds(5));
    while (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError || deadline.hasExpired())
            return nullptr;
        QThread::msleep(5);
    }
    return lock;
}

}  // namespace

TIniFile::Lock::Lock(const TIniFile &file) : m_fileName(file.FileName())
{
    heldLocksMutex.lock();
    HeldLock &held = heldLocks[m_fileName];
    if (held.depth++ == 0)
        held.file = takeLockFile(m_fileName);
}

TIniFile::Lock::~Lock()
{
    if (--heldLocks[m_fileName].depth == 0)
        heldLocks.erase(m_fileName);
    heldLocksMutex.unlock();
}

namespace {

// Set once at the start, before any window reads it.
QString &settingsFileInUse()
{
    static QString fileName;
    return fileName;
}

QString besideExecutable(const QString &exePath)
{
    const QFileInfo exe(exePath);
    const QString name =
        (exe.suffix().isEmpty() ? exe.fileName() : exe.fileName().chopped(exe.suffix().size() + 1)) + u".ini"_s;
    return exe.absoluteDir().filePath(name);
}

}  // namespace

QString settingsFolder(const QString &exePath)
{
    const QDir folder = QFileInfo(exePath).absoluteDir();
    // Whether the folder can be written says nothing of whether the program
    // was installed: the installer's marker does.
    if (!QFileInfo::exists(folder.filePath(QString::fromUtf16(kInstalledMarker)))
        && FileSystem::canCreateFilesIn(folder.path()))
        return folder.path();
    return FileSystem::userSettingsFolder();
}

QString settingsFilePath(const QString &exePath)
{
    return QDir(settingsFolder(exePath)).filePath(QFileInfo(besideExecutable(exePath)).fileName());
}

TIniFile settingsFile(const QString &exePath)
{
    QString written = settingsFilePath(exePath);
    QString beside = besideExecutable(exePath);
    if (written == beside)
        return TIniFile(std::move(written));
    return TIniFile(std::move(written), {std::move(beside)});
}

QString settingsFilePath()
{
    if (const QString &inUse = settingsFileInUse(); !inUse.isEmpty())
        return inUse;
    return settingsFilePath(QCoreApplication::applicationFilePath());
}

TIniFile settingsFile()
{
    if (const QString &inUse = settingsFileInUse(); !inUse.isEmpty())
        return TIniFile(inUse);
    return settingsFile(QCoreApplication::applicationFilePath());
}

void useSettingsFile(const QString &fileName)
{
    settingsFileInUse() = fileName;
}
