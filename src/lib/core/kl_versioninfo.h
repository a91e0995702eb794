#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The string part of a file's version resource: its translations (language
// and code page, first one first) and its string tables by name, each name
// the language and code page as eight hexadecimal digits ("040904e4").
struct VersionResource
{
    struct Translation
    {
        quint16 language = 0;
        quint16 codePage = 0;
    };
    QList<Translation> translations;
    QHash<QString, QHash<QString, QString>> stringTables;
};

// Gives the version resource of the named file, or nothing when it has none
// or cannot be read.
using VersionResourceReader = std::function<std::optional<VersionResource>(const QString &fileName)>;

// The ten standard string values of a file's version resource and the four
// parts of its file version, all as texts. Constructed, it holds those of the
// running executable.
class TkvVersionInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString CompanyName READ CompanyName WRITE setCompanyName)
    Q_PROPERTY(QString FileDescription READ FileDescription WRITE setFileDescription)
    Q_PROPERTY(QString FileVersion READ FileVersion WRITE setFileVersion)
    Q_PROPERTY(QString Internalname READ Internalname WRITE setInternalname)
    Q_PROPERTY(QString LegalCopyright READ LegalCopyright WRITE setLegalCopyright)
    Q_PROPERTY(QString LegalTradeMarks READ LegalTradeMarks WRITE setLegalTradeMarks)
    Q_PROPERTY(QString OriginalFilename READ OriginalFilename WRITE setOriginalFilename)
    Q_PROPERTY(QString ProductName READ ProductName WRITE setProductName)
    Q_PROPERTY(QString ProductVersion READ ProductVersion WRITE setProductVersion)
    Q_PROPERTY(QString Comments READ Comments WRITE setComments)
    Q_PROPERTY(QString MajorVersion READ MajorVersion WRITE setMajorVersion)
    Q_PROPERTY(QString MinorVersion READ MinorVersion WRITE setMinorVersion)
    Q_PROPERTY(QString Release READ Release WRITE setRelease)
    Q_PROPERTY(QString Build READ Build WRITE setBuild)

public:
    // Reads the running executable's version resource.
    explicit TkvVersionInfo(QObject *owner = nullptr);

    // Reads the version resource of FName and overwrites all fourteen values;
    // a file without one gives NotAvailable() in all of them.
    void GetInfo(const QString &FName);

    static QString NotAvailable();

    // Replaces how version resources are read (for tests); returns the reader
    // that was in place. An empty reader restores the built-in one.
    static VersionResourceReader setResourceReader(VersionResourceReader reader);

    QString CompanyName() const { return FCompanyName; }
    QString FileDescription() const { return FFileDescription; }
    QString FileVersion() const { return FFileVersion; }
    QString Internalname() const { return FInternalname; }
    QString LegalCopyright() const { return FLegalCopyright; }
    QString LegalTradeMarks() const { return FLegalTradeMarks; }
    QString OriginalFilename() const { return FOriginalFilename; }
    QString ProductName() const { return FProductName; }
    QString ProductVersion() const { return FProductVersion; }
    QString Comments() const { return FComments; }
    QString MajorVersion() const { return FMajorVersion; }
    QString MinorVersion() const { return FMinorVersion; }
    QString Release() const { return FRelease; }
    QString Build() const { return FBuild; }

    void setCompanyName(const QString &value) { FCompanyName = value; }
    void setFileDescription(const QString &value) { FFileDescription = value; }
    void setFileVersion(const QString &value) { FFileVersion = value; }
    void setInternalname(const QString &value) { FInternalname = value; }
    void setLegalCopyright(const QString &value) { FLegalCopyright = value; }
    void setLegalTradeMarks(const QString &value) { FLegalTradeMarks = value; }
    void setOriginalFilename(const QString &value) { FOriginalFilename = value; }
    void setProductName(const QString &value) { FProductName = value; }
    void setProductVersion(const QString &value) { FProductVersion = value; }
    void setComments(const QString &value) { FComments = value; }
    void setMajorVersion(const QString &value) { FMajorVersion = value; }
    void setMinorVersion(const QString &value) { FMinorVersion = value; }
    void setRelease(const QString &value) { FRelease = value; }
    void setBuild(const QString &value) { FBuild = value; }

private:
    void SplitFileVersion();

    QString FCompanyName;
    QString FFileDescription;
    QString FFileVersion;
    QString FInternalname;
    QString FLegalCopyright;
    QString FLegalTradeMarks;
    QString FOriginalFilename;
    QString FProductName;
    QString FProductVersion;
    QString FComments;
    QString FMajorVersion;
    QString FMinorVersion;
    QString FRelease;
    QString FBuild;
};
