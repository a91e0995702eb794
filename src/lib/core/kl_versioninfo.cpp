#include "kl_versioninfo.h"

#include "kl_versiontable.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The name of the string table of one translation, as Windows spells it.
QString stringTableName(VersionResource::Translation translation)
{
    return QString::asprintf("%.4x%.4x", unsigned(translation.language), unsigned(translation.codePage));
}

// The program's own resource, made at build time from the project's values:
// the same answers on every platform, with or without a resource section in
// the executable.
VersionResource ownVersionResource()
{
    VersionResource resource;
    resource.translations = {{KV_VERSION_LANGUAGE, KV_VERSION_CODEPAGE}};
    resource.stringTables.insert(stringTableName(resource.translations.constFirst()),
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

// Only the running executable carries version information: it is the one
// file whose values the build knows.
std::optional<VersionResource> readBuiltInResource(const QString &fileName)
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString named = QFileInfo(fileName).canonicalFilePath();
    if (own.isEmpty() || named != own)
        return std::nullopt;
    return ownVersionResource();
}

VersionResourceReader &resourceReader()
{
    static VersionResourceReader reader = readBuiltInResource;
    return reader;
}

// The string keys of a version resource in the order they are read.
struct KeyField
{
    QStringView key;
    QString TkvVersionInfo::*field;
};

}  // namespace

TkvVersionInfo::TkvVersionInfo(QObject *owner) : QObject(owner)
{
    GetInfo(QCoreApplication::applicationFilePath());
}

QString TkvVersionInfo::NotAvailable()
{
    return u"<info not available>"_s;
}

VersionResourceReader TkvVersionInfo::setResourceReader(VersionResourceReader reader)
{
    VersionResourceReader previous = std::move(resourceReader());
    resourceReader() = reader ? std::move(reader) : VersionResourceReader(readBuiltInResource);
    return previous;
}

void TkvVersionInfo::GetInfo(const QString &FName)
{
    static const KeyField keys[] = {
        {u"CompanyName", &TkvVersionInfo::FCompanyName},
        {u"FileDescription", &TkvVersionInfo::FFileDescription},
        {u"FileVersion", &TkvVersionInfo::FFileVersion},
        {u"InternalName", &TkvVersionInfo::FInternalname},
        {u"LegalCopyright", &TkvVersionInfo::FLegalCopyright},
        {u"LegalTradeMarks", &TkvVersionInfo::FLegalTradeMarks},
        {u"OriginalFilename", &TkvVersionInfo::FOriginalFilename},
        {u"ProductName", &TkvVersionInfo::FProductName},
        {u"ProductVersion", &TkvVersionInfo::FProductVersion},
        {u"Comments", &TkvVersionInfo::FComments},
    };

    const std::optional<VersionResource> resource = resourceReader()(FName);
    // A resource without a translation names no string table to read from,
    // so it counts as no version information at all.
    if (!resource || resource->translations.isEmpty()) {
        for (const KeyField &k : keys)
            this->*k.field = NotAvailable();
        FMajorVersion = FMinorVersion = FRelease = FBuild = NotAvailable();
        return;
    }

    const QHash<QString, QString> table =
        resource->stringTables.value(stringTableName(resource->translations.constFirst()));
    // A key the table lacks reads as empty text.
    for (const KeyField &k : keys)
        this->*k.field = table.value(k.key.toString());
    SplitFileVersion();
}

// Only the first three separators split; no part is trimmed, so "1, 5, 0, 0"
// keeps the blank in front of each later part.
void TkvVersionInfo::SplitFileVersion()
{
    QChar separator;
    if (FFileVersion.contains(u'.'))
        separator = u'.';
    else if (FFileVersion.contains(u','))
        separator = u',';
    else {
        FMajorVersion = FMinorVersion = FRelease = FBuild = NotAvailable();
        return;
    }

    const qsizetype p = FFileVersion.indexOf(separator);
    FMajorVersion = FFileVersion.left(p);
    QString rest = FFileVersion.mid(p + 1);

    // The text before the next separator, or empty when there is none; the
    // remainder then stays whole.
    const auto takePart = [&rest, separator] {
        const qsizetype q = rest.indexOf(separator);
        if (q < 0)
            return QString();
        const QString part = rest.left(q);
        rest = rest.mid(q + 1);
        return part;
    };
    FMinorVersion = takePart();
    FRelease = takePart();
    FBuild = rest;
}
