#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kManPage = u"man/kvcan-convert.1"_s;

// The option names ("-f", "--format") in a piece of text; value names such as
// FORMAT and the dashes inside words stay out.
QStringList optionNames(const QString &text)
{
    static const QRegularExpression name(u"(?<![\\w-])--?[A-Za-z0-9][\\w-]*"_s);
    QStringList names;
    for (const QRegularExpressionMatch &match : name.globalMatch(text))
        names += match.captured();
    return names;
}

// The options that "kvcan-convert --help" describes: an option's line starts
// with two spaces and a dash, a wrapped description is indented further.
QStringList helpOptions(QString *error)
{
    QProcess process;
    process.start(QStringLiteral(KV_CONVERT), {u"--help"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = u"kvcan-convert --help failed: "_s + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    static const QRegularExpression optionLine(u"^  (-\\S.*?)(?:  |$)"_s, QRegularExpression::MultilineOption);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    QStringList names;
    for (const QRegularExpressionMatch &match : optionLine.globalMatch(help))
        names += optionNames(match.captured(1));
    return names;
}

// The options that the page describes: the tag line after each ".TP" of its
// section OPTIONEN, with the font changes and escaped dashes of roff undone.
QStringList manPageOptions(QString *error)
{
    QFile page(QStringLiteral(KV_SOURCE_DIR) + u'/' + kManPage);
    if (!page.open(QIODevice::ReadOnly)) {
        *error = page.fileName() + u": "_s + page.errorString();
        return {};
    }
    static const QRegularExpression fontChange(u"\\\\f[BIRP]"_s);
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    QStringList names;
    bool inOptions = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(u".SH"))
            inOptions = lines[i] == u".SH OPTIONEN";
        else if (inOptions && lines[i] == u".TP" && i + 1 < lines.size())
            names += optionNames(QString(lines[i + 1]).remove(fontChange).replace(u"\\-"_s, u"-"_s));
    }
    return names;
}

void addOptionRows(const QStringList &options)
{
    QTest::addColumn<QString>("option");
    for (const QString &option : options)
        QTest::addRow("%s", qPrintable(option)) << option;
}

}  // namespace

// The converter's manual page and its --help name the same options, so that
// an option added to the program fails here until its page describes it.
class TestManPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void helpOptionOnPage_data() { addOptionRows(m_help); }
    void helpOptionOnPage();
    void pageOptionInHelp_data() { addOptionRows(m_page); }
    void pageOptionInHelp();

private:
    QStringList m_help;
    QStringList m_page;
};

void TestManPage::initTestCase()
{
    QString error;
    m_help = helpOptions(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_page = manPageOptions(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both lists were found at all: each has the options every version has.
    for (const QStringList &options : {m_help, m_page}) {
        QVERIFY2(options.contains(u"--help"_s) && options.contains(u"-f"_s) && options.contains(u"--version"_s),
                 qPrintable(options.join(u' ')));
    }
}

void TestManPage::helpOptionOnPage()
{
    QFETCH(QString, option);
    QVERIFY2(m_page.contains(option),
             qPrintable(u"kvcan-convert --help lists %1, but %2 does not: describe it under \".SH OPTIONEN\" "
                        "as \".TP\" with the option on the next line"_s.arg(option, kManPage)));
}

void TestManPage::pageOptionInHelp()
{
    QFETCH(QString, option);
    QVERIFY2(m_help.contains(option),
             qPrintable(u"%1 describes %2 under \".SH OPTIONEN\", but kvcan-convert --help does not list it"_s.arg(
                 kManPage, option)));
}

QTEST_MAIN(TestManPage)
#include "tst_manpage.moc"
