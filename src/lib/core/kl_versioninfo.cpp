#include "kl_versioninfo.h"

#include "kl_versionresource.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QString versionStringTableName(VersionResource::Translation translation)
{
    return QString::asprintf("%.4x%.4x", unsigned(translation.language), unsigned(translation.codePage));
}

namespace {

VersionResourceReader &resourceReader()
{
    static VersionResourceReader reader = readVersionResource;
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
    resourceReader() = reader ? std::move(reader) : VersionResourceReader(readVersionResource);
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
        resource->stringTables.value(versionStringTableName(resource->translations.constFirst()));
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
