#pragma once

// Test doubles for the program's outside effects: version resources of the
// test's choice, and the shell's "open" recorded instead of starting a browser.

#include "kl_shell.h"
#include "kl_versioninfo.h"

#include <QList>
#include <QUrl>

namespace kvtest {

// While it lives, every file's version resource is what the reader gives.
class VersionResourceOverride
{
public:
    explicit VersionResourceOverride(VersionResourceReader reader)
        : m_previous(TkvVersionInfo::setResourceReader(std::move(reader)))
    {
    }
    // Every file has this resource; nothing for a file without one.
    explicit VersionResourceOverride(std::optional<VersionResource> resource)
        : VersionResourceOverride([resource](const QString &) { return resource; })
    {
    }
    ~VersionResourceOverride() { TkvVersionInfo::setResourceReader(std::move(m_previous)); }
    VersionResourceOverride(const VersionResourceOverride &) = delete;
    VersionResourceOverride &operator=(const VersionResourceOverride &) = delete;

private:
    VersionResourceReader m_previous;
};

// A version resource of one string table in US English, Windows-1252.
inline VersionResource versionResource(const QHash<QString, QString> &values)
{
    VersionResource resource;
    resource.translations = {{0x0409, 0x04e4}};
    resource.stringTables.insert(QStringLiteral("040904e4"), values);
    return resource;
}

// While it lives, the shell's "open" records the URLs instead of opening them.
class ShellRecorder
{
public:
    ShellRecorder() : m_previous(setShellOpener([this](const QUrl &url) { m_urls.append(url.toString()); })) {}
    ~ShellRecorder() { setShellOpener(std::move(m_previous)); }
    ShellRecorder(const ShellRecorder &) = delete;
    ShellRecorder &operator=(const ShellRecorder &) = delete;

    const QStringList &urls() const { return m_urls; }

private:
    QStringList m_urls;
    ShellOpener m_previous;
};

} // namespace kvtest
