/*
 * Runs every case of the shared filtercases.json table twice, through a CanListDocument's filter
 * and through the converter program's -F option writing a phone-list page, and compares both with
 * the table's expected can numbers. initTestCase writes the table's cans once as a UTF-8 list file
 * that each converter run reads. Both sides sort what they find, so only the set of cans counts,
 * not the order of rows.
 */
#include "kc_candocument.h"
#include "kvtest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// The table of filter texts that the phone list's search runs as well
// (tests/phonelist): the window's filter and the converter's --filter must
// find exactly the cans it names.
class TestFilterCases : public QObject
{
    Q_OBJECT

private:
    static QJsonObject table()
    {
        // Read again from the embedded resource on every call.
        QFile file(u":/filtercases.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The table of filter cases is missing.");
        // Malformed JSON gives an empty object, and so no cans and no cases.
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static QList<QStringList> cans()
    {
        QList<QStringList> made;
        // Each can is a JSON array; values that are not strings become empty strings.
        for (const QJsonValue can : table().value(u"cans"_s).toArray()) {
            QStringList values;
            for (const QJsonValue value : can.toArray())
                values.append(value.toString());
            made.append(values);
        }
        return made;
    }

    static void addCases()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        for (const QJsonValue entry : table().value(u"cases"_s).toArray()) {
            const QJsonObject item = entry.toObject();
            QList<int> expected;
            for (const QJsonValue can : item.value(u"cans"_s).toArray())
                expected.append(can.toInt());
            const QString text = item.value(u"filter"_s).toString();
            // Rows are named by their filter text, or "(empty)" for the empty filter, so each can
            // be told apart in the output.
            QTest::addRow("%s", text.isEmpty() ? "(empty)" : qPrintable(text)) << text << expected;
        }
    }

    QTemporaryDir m_dir;
    QString m_listPath;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // UTF-8 with its mark: the Greek values are beyond Windows-1252.
        m_listPath = kvtest::writeFile(m_dir.filePath(u"liste.txt"_s),
                                       "\xEF\xBB\xBF" + kvtest::listLines(cans()).join(u"\r\n"_s).toUtf8() + "\r\n");
    }

    void windowFilter_data() { addCases(); }
    void windowFilter()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        CanListDocument document = kvtest::documentOf(cans());
        document.setFilterText(text);
        QList<int> found;
        // Records are zero-based; adding 1 gives the table's one-based numbers, e.g. record 0 is
        // can 1.
        for (const quint32 record : document.view().records())
            found.append(int(record) + 1);
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
    }

    // The converter's --filter, written as the phone list: the cans of its
    // cards.
    void converterFilter_data() { addCases(); }
    void converterFilter()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        const QString output = m_dir.filePath(u"handy.html"_s);
        const kvtest::ProgramRun run = kvtest::runProgram(
            QStringLiteral(KV_CONVERT), {u"-f"_s, u"handy"_s, u"-F"_s, text, u"-o"_s, output, m_listPath});
        QCOMPARE(run.exitCode, 0);
        QList<int> found;
        const QString page = QString::fromUtf8(kvtest::readFile(output));
        // Each card of the page carries its can number in data-dose, which the pattern captures.
        static const QRegularExpression card(u"<dd data-dose=(\\d+)"_s);
        for (const QRegularExpressionMatch &match : card.globalMatch(page))
            found.append(match.captured(1).toInt());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(TestFilterCases)
#include "tst_filtercases.moc"
