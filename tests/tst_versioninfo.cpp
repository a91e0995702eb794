/*
 * Checks TkvVersionInfo, which reads fourteen values from a version resource: ten string keys and
 * four parts split from FileVersion. A default-constructed object reads the running executable,
 * and GetInfo reads another file and replaces every value, including one set by hand. A file
 * without a usable resource yields "<info not available>" for all fourteen values.
 * kvtest::VersionResourceOverride supplies a constructed resource to the reads that follow it.
 * This lets the tests control how FileVersion is split and which string table the first
 * translation names.
 */
#include "kl_versioninfo.h"
#include "kvseams.h"
#include "kvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text each getter returns when nothing could be read, e.g. for all fourteen values of a plain
// text file.
const QString NA = u"<info not available>"_s;

// All fourteen values in the order of the resource's keys, then the parts.
QStringList allValues(const TkvVersionInfo &info)
{
    // The whole list is compared at once, so a wrong value shows at its position: ten keys, then
    // major, minor, release and build.
    return {info.CompanyName(),      info.FileDescription(),
            info.FileVersion(),      info.Internalname(),
            info.LegalCopyright(),   info.LegalTradeMarks(),
            info.OriginalFilename(), info.ProductName(),
            info.ProductVersion(),   info.Comments(),
            info.MajorVersion(),     info.MinorVersion(),
            info.Release(),          info.Build()};
}

}  // namespace

class TestVersionInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownExecutable();
    void fileWithoutVersionInformation_data();
    void fileWithoutVersionInformation();
    void secondGetInfoReplacesAllValues();
    void fileVersionSplit_data();
    void fileVersionSplit();
    void firstTranslationNamesTheStringTable();
    void resourceWithoutTranslation();
};

void TestVersionInfo::ownExecutable()
{
    const TkvVersionInfo info;
    // LegalCopyright is taken from info itself, so only its containing the company name is checked
    // below.
    QCOMPARE(allValues(info),
             QStringList({u"kelvra.example"_s, u"Davizazavadezu"_s, u"1.5.0.0"_s, u"kelvraCan"_s, info.LegalCopyright(),
                          QString(), u"kvcan.exe"_s, u"kelvraCan"_s, u"1.0.0.0"_s, QString(), u"1"_s, u"5"_s, u"0"_s,
                          u"0"_s}));
    QVERIFY(info.LegalCopyright().contains(u"kelvra.example"));
}

void TestVersionInfo::fileWithoutVersionInformation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("plain file") << u"plain.txt"_s;
    QTest::addRow("missing file") << u"missing.exe"_s;
    QTest::addRow("empty name") << QString();
}

void TestVersionInfo::fileWithoutVersionInformation()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath(u"plain.txt"_s), "no resource here");
    TkvVersionInfo info;
    // An empty name is passed as it is; the others are joined to the temporary folder, where
    // "missing.exe" does not exist.
    info.GetInfo(name.isEmpty() ? name : dir.filePath(name));
    QCOMPARE(allValues(info), QStringList(14, NA));
}

void TestVersionInfo::secondGetInfoReplacesAllValues()
{
    QTemporaryDir dir;
    const QString other = kvtest::writeFile(dir.filePath(u"other.dll"_s), "MZ");
    TkvVersionInfo info;
    info.GetInfo(other);
    QCOMPARE(allValues(info), QStringList(14, NA));

    // A copy of the executable carries the build's values only where the
    // resource lies in the file itself.
    const QString copy = dir.filePath(u"copy"_s);
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    info.setProductName(u"written by hand"_s);
    // Reading the executable again replaces the ProductName set by hand just before.
    info.GetInfo(QCoreApplication::applicationFilePath());
    QCOMPARE(info.ProductName(), u"kelvraCan"_s);
    QCOMPARE(info.Build(), u"0"_s);
    const QStringList own = allValues(info);
    info.GetInfo(other);
    // Reading "other" first clears the values, so the copy's values cannot merely be left over
    // from the executable.
    info.GetInfo(copy);
    QCOMPARE(allValues(info), kvtest::copiesCarryVersionResource() ? own : QStringList(14, NA));

    const kvtest::VersionResourceOverride resource(kvtest::versionResource(
        {{u"CompanyName"_s, u"Firma"_s}, {u"FileVersion"_s, u"7.8"_s}, {u"Comments"_s, u"Hinweis"_s}}));
    // With the override in place, even "other.dll" yields its values. Keys the resource lacks read
    // as empty strings, not as not available. "7.8" splits into major 7 and build 8, with minor
    // and release empty.
    info.GetInfo(other);
    QCOMPARE(allValues(info),
             QStringList({u"Firma"_s, {}, u"7.8"_s, {}, {}, {}, {}, {}, {}, u"Hinweis"_s, u"7"_s, {}, {}, u"8"_s}));
}

void TestVersionInfo::fileVersionSplit_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QStringList>("parts");
    QTest::addRow("four parts") << u"1.5.0.0"_s << QStringList{u"1"_s, u"5"_s, u"0"_s, u"0"_s};
    QTest::addRow("two digits") << u"2.10.3.44"_s << QStringList{u"2"_s, u"10"_s, u"3"_s, u"44"_s};
    // With fewer than four parts, the first is major and the last is build; minor and release stay
    // empty where no part is left for them. With more than four, build takes the rest ("4.5").
    // With no separator, all four parts are not available.
    QTest::addRow("three parts") << u"1.5.0"_s << QStringList{u"1"_s, u"5"_s, QString(), u"0"_s};
    QTest::addRow("two parts") << u"1.5"_s << QStringList{u"1"_s, QString(), QString(), u"5"_s};
    QTest::addRow("trailing dot") << u"1."_s << QStringList{u"1"_s, QString(), QString(), QString()};
    QTest::addRow("five parts") << u"1.2.3.4.5"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4.5"_s};
    // Dots are looked for first; commas are used only when there is no dot, so "1,5" stays one
    // part.
    QTest::addRow("dot wins over comma") << u"1,5.0"_s << QStringList{u"1,5"_s, QString(), QString(), u"0"_s};
    QTest::addRow("commas keep blanks") << u"1, 5, 0, 0"_s << QStringList{u"1"_s, u" 5"_s, u" 0"_s, u" 0"_s};
    QTest::addRow("commas") << u"3,1,4,1"_s << QStringList{u"3"_s, u"1"_s, u"4"_s, u"1"_s};
    QTest::addRow("leading dot") << u".5"_s << QStringList{QString(), QString(), QString(), u"5"_s};
    QTest::addRow("no separator") << u"15"_s << QStringList(4, NA);
    QTest::addRow("empty") << QString() << QStringList(4, NA);
}

void TestVersionInfo::fileVersionSplit()
{
    QFETCH(QString, fileVersion);
    QFETCH(QStringList, parts);
    const kvtest::VersionResourceOverride resource(
        kvtest::versionResource({{u"FileVersion"_s, fileVersion}, {u"ProductName"_s, u"Produkt"_s}}));
    const TkvVersionInfo info;
    QCOMPARE(QStringList({info.MajorVersion(), info.MinorVersion(), info.Release(), info.Build()}), parts);
    // The key values stay as read, also when the version cannot be split.
    QCOMPARE(info.FileVersion(), fileVersion);
    QCOMPARE(info.ProductName(), u"Produkt"_s);
}

void TestVersionInfo::firstTranslationNamesTheStringTable()
{
    VersionResource resource;
    // Each translation pairs a language and a code page. The string table's name is the two as
    // four hex digits each, e.g. 0x0407 and 0x04b0 give "040704b0".
    resource.translations = {{0x0407, 0x04b0}, {0x0409, 0x04e4}};
    resource.stringTables.insert(u"040704b0"_s, {{u"ProductName"_s, u"Deutsch"_s}, {u"FileVersion"_s, u"2.0"_s}});
    resource.stringTables.insert(u"040904e4"_s, {{u"ProductName"_s, u"English"_s}, {u"FileVersion"_s, u"1.0"_s}});
    const kvtest::VersionResourceOverride override(resource);
    const TkvVersionInfo info;
    // The German table is read because its translation comes first, and its FileVersion "2.0"
    // gives major 2.
    QCOMPARE(info.ProductName(), u"Deutsch"_s);
    QCOMPARE(info.MajorVersion(), u"2"_s);
}

// With no translation there is no string table to name: no information.
void TestVersionInfo::resourceWithoutTranslation()
{
    VersionResource resource = kvtest::versionResource({{u"ProductName"_s, u"Produkt"_s}});
    resource.translations.clear();
    const kvtest::VersionResourceOverride override(resource);
    const TkvVersionInfo info;
    QCOMPARE(allValues(info), QStringList(14, NA));
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
