#pragma once

// Test doubles for the program's outside effects that need no window:
// version resources of the test's choice, a system that refuses threads.

#include "kl_threads.h"
#include "kl_versioninfo.h"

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

// While it lives, no second thread can be started, as on a system at its
// limit of processes.
class NoSecondThreads
{
public:
    explicit NoSecondThreads(bool active = true) : m_previous(threads::secondThreadsAllowed())
    {
        threads::setSecondThreadsAllowed(!active && m_previous);
    }
    ~NoSecondThreads() { threads::setSecondThreadsAllowed(m_previous); }
    NoSecondThreads(const NoSecondThreads &) = delete;
    NoSecondThreads &operator=(const NoSecondThreads &) = delete;

private:
    bool m_previous;
};

}  // namespace kvtest
