// The quick filter from arbitrary text over a small list built once. The
// input's first line is a filter text typed before, its second the filter
// text, its third, where there is one, a caption edited into the first
// record. Whatever was typed before, the rows that match are exactly those
// that meet every condition of the text, checked value by value, also after
// the caption edit.
//
// The list is fixed, and made once, so that each input is the filter's work
// on a text and little else. Its records hold what folding and the column
// conditions must get right (umlauts and ß, letters beyond Latin-1, blanks
// at the ends and inside, empty values, dates of each form in both date
// columns); arbitrary values come in through the edited caption.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kc_columns.h"
#include "kc_filter.h"
#include "kc_filterfold.h"
#include "kc_filterquery.h"
#include "kc_sortvalue.h"
#include "kl_lines.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// Valid UTF-8 reaches characters beyond Latin-1; anything else is taken as
// Latin-1, which reaches every control character.
QString decodeInput(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The ten values folded, then the ten spelled out.
using Folded = std::array<QByteArray, 2 * ColumnCount>;

void foldValue(Folded &values, int column, const QString &value)
{
    values[size_t(column)] = foldForFilter(value);
    values[size_t(column + ColumnCount)] = foldSpelledOut(value);
}

Folded foldedValues(const CanList &list, quint32 record)
{
    Folded values;
    for (int c = 0; c < ColumnCount; ++c)
        foldValue(values, c, list.recordCell(record, c).toString());
    return values;
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

// Each record's values in column order, written into the list's record
// lines at their fields.
const QList<QStringList> kRecords{
    {u"Probebräu Spezial"_s, u"Brauerei Probe"_s, u"Musterhausen"_s, u"Deutschland"_s, u"31.03.13"_s, u"07.12"_s,
     u"Tauschbörse"_s, u"417"_s, u"Karton 4"_s, u"0,5 l"_s},
    {u"Bière Straße"_s, u"Brauerei Größe"_s, u"Mu\u0308nchen"_s, u"Österreich"_s, u"01.01.20"_s, u"03.04"_s, u"Börse"_s,
     u"7"_s, u"Keller"_s, u"STRASSE"_s},
    {u" Zwickel  Naturtrüb"_s, u"Klosterbräu Talheim "_s, u"Ελλάδα"_s, u"Ísland"_s, u"2014"_s, u"12.2014"_s,
     u"\"Zitat\""_s, u"0419"_s, u"mhd:2014"_s, u"Land:Ort"_s},
    {u"Ǆ İstanbul ﬁ Ⅻ"_s, u"Æble Øl Åben"_s, u""_s, u""_s, u"31.02.13"_s, u"1.1.99"_s, u""_s, u"-1"_s},
};

QString recordLine(const QStringList &values)
{
    QString line(kFieldSpans.back().start + kFieldSpans.back().length, u' ');
    for (int c = 0; c < ColumnCount && c < values.size(); ++c)
        line.replace(kFieldSpans[size_t(c)].start, values[c].size(), values[c]);
    return line;
}

// The list, the values the checks compare with and a filter that has folded
// the list's values, made once. Each input filters with a copy of that filter
// (and edits a copy of the list), so that no input leaves anything behind for
// the next (a leak check would see it as a leak, and a saved input would not
// fail alone), and none folds the whole list again: that is the same work on
// the same records each time.
struct Fixture
{
    CanList list;
    std::vector<Folded> records;
    CanFilter folded;
};

const Fixture &fixture()
{
    static const Fixture made = [] {
        Fixture f;
        QStringList lines;
        for (const QStringList &values : kRecords)
            lines.append(recordLine(values));
        f.list.appendRecords(lines);
        for (quint32 record = 0; record < quint32(f.list.recordCount()); ++record)
            f.records.push_back(foldedValues(f.list, record));
        f.folded.setText(u"x"_s, f.list);
        f.folded.setText(QString(), f.list);
        return f;
    }();
    return made;
}

// A column condition: the value without blanks at its ends is the text, or,
// in a date column, a date of the year that four digits name.
bool meetsColumn(const FilterTerm &term, const Folded &values)
{
    const QByteArrayView own = trimBlanks(values[size_t(term.column)]);
    const QByteArrayView wanted = trimBlanks(term.text);
    if (own == wanted || trimBlanks(values[size_t(term.column + ColumnCount)]) == wanted)
        return true;
    const bool dateColumn = term.column == ColBestBefore || term.column == ColAcquired;
    const bool year =
        wanted.size() == 4 && std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!dateColumn || !year)
        return false;
    const bool ascii = std::all_of(own.begin(), own.end(), [](char c) { return quint8(c) < 0x80; });
    const std::optional<quint32> date = ascii ? dateValue(QString::fromLatin1(own)) : std::nullopt;
    return date && int(*date / 10000) == wanted.toInt();
}

// The rule itself, record by record: each condition holds (a word or phrase
// in one of the values, a column's value) or, for an exclusion, does not.
// Empty when the text has no conditions on the list's values: those on the
// marks (status, grade, note) are met by the marks, not by the filter.
std::vector<quint8> expectedFlags(const std::vector<Folded> &records, const FilterTerms &allTerms)
{
    FilterTerms terms;
    std::copy_if(allTerms.begin(), allTerms.end(), std::back_inserter(terms),
                 [](const FilterTerm &term) { return term.column < ColumnCount; });
    if (terms.empty())
        return {};
    std::vector<quint8> flags;
    for (const Folded &values : records) {
        flags.push_back(quint8(std::all_of(terms.begin(), terms.end(), [&](const FilterTerm &term) {
            const bool holds = term.column >= 0
                ? meetsColumn(term, values)
                : std::any_of(values.begin(), values.end(), [&](const QByteArray &v) { return v.contains(term.text); });
            return holds != term.exclude;
        })));
    }
    return flags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = splitLines(decodeInput(QByteArrayView(data, qsizetype(size)))).toStringList();
    const QString before = lines.value(0);
    const QString text = lines.value(1);
    const FilterTerms beforeTerms = parseFilterText(before);
    const FilterTerms terms = parseFilterText(text);
    const Fixture &made = fixture();

    // The first text searches every record; the second, where it narrows the
    // first, only the previous result, and must find the same.
    CanFilter filter = made.folded;
    filter.setText(before, made.list);
    KV_FUZZ_CHECK(filter.isActive() == !beforeTerms.empty());
    KV_FUZZ_CHECK(filter.flags() == expectedFlags(made.records, beforeTerms));
    filter.setText(text, made.list);
    KV_FUZZ_CHECK(filter.flags() == expectedFlags(made.records, terms));

    // A caption edited in place, where the input has a third line, counts
    // from the next filter text on.
    if (lines.size() < 3)
        return 0;
    CanList list = made.list;
    std::vector<Folded> records = made.records;
    list.setRecordCaption(0, lines[2]);
    filter.recordEdited(list, 0);
    // Only the caption is folded again: the other values stay as they were,
    // and the filter must find them so.
    foldValue(records[0], ColCaption, list.recordCell(0, ColCaption).toString());
    filter.setText(QString(), list);
    filter.setText(text, list);
    KV_FUZZ_CHECK(filter.flags() == expectedFlags(records, terms));
    return 0;
}
