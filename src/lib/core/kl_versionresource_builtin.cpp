#include "kl_versionresource.h"

#include "kl_versiontable.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The program's own resource, made at build time from the project's values:
// the answers a Windows build reads from its executable.
VersionResource ownVersionResource()
{
    VersionResource resource;
    resource.translations = {{KV_VERSION_LANGUAGE, KV_VERSION_CODEPAGE}};
    resource.stringTables.insert(versionStringTableName(resource.translations.constFirst()),
                                 {
                                     {u"CompanyName"_s, QStringLiteral(KV_VERSION_COMPANYNAME)},
                                     {u"FileDescription"_s, QStringLiteral(KV_VERSION_FILEDESCRIPTION)},
                                     {u"FileVersion"_s, QStringLiteral(KV_VERSION_FILEVERSION)},
                                     {u"InternalName"_s, QStringLiteral(KV_VERSION_INTERNALNAME)},
                                     {u"LegalCopyright"_s, QStringLiteral(KV_VERSION_LEGALCOPYRIGHT)},
                                     {u"OriginalFilename"_s, QStringLiteral(KV_VERSION_ORIGINALFILENAME)},
                                     {u"ProductName"_s, QStringLiteral(KV_VERSION_PRODUCTNAME)},
                                     {u"ProductVersion"_s, QStringLiteral(KV_VERSION_PRODUCTVERSION)},
                                 });
    return resource;
}

}  // namespace

// Only the running executable carries version information: it is the one
// file whose values the build knows.
std::optional<VersionResource> readVersionResource(const QString &fileName)
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString named = QFileInfo(fileName).canonicalFilePath();
    if (own.isEmpty() || named != own)
        return std::nullopt;
    return ownVersionResource();
}
