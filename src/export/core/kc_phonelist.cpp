#include "kc_phonelist.h"

#include "kc_bytebuffer.h"
#include "kc_columns.h"
#include "kc_sortcollation.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// The bytes pass to the sink in blocks of about this size.
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

// The card's details in the order the page script reads them back: best
// before, bought, storage, Inv.Nr., extra, sponsor (the one most often
// missing last, where it costs nothing).
constexpr std::array<int, 6> kDetailColumns = {ColBestBefore, ColAcquired, ColStorage, ColInvNo, ColExtra, ColSponsor};
// Six bits to a letter of the script's data.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// One character between the details: nearly every value of a real list is
// its own, so the page's size is its values and what stands between them.
constexpr char kDetailSeparator = '|';
// Where the page finds a brewery's place, two bits for each, three breweries
// to a letter of its data: on its cards, the last one or two words of its
// name ("Brauerei Alt, Unterdorf"), or the heading's line below the name (no
// line for none).
constexpr int kPlaceOnCards = 0;
constexpr int kMostPlaceWords = 2;
constexpr int kPlaceInHeading = 3;
// The cards go into lists of about this many, each of which the browser
// lays out only while it is near the screen.
constexpr qsizetype kCardsPerList = 100;

QByteArray resource(const QString &name)
{
    QFile file(u":/phonelist/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The phone list's %s is missing from the program.", qPrintable(name));
    return file.readAll();
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64();
}

// Characters an HTML parser may change or drop (controls, NUL, lone
// surrogates, noncharacters): a card cannot give them back.
bool changedByParser(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || QChar::isSurrogate(u) || u == 0xFFFF || u == 0xFFFE;
}

// What a value holds that a card cannot give back: a character a parser
// changes, or (in the details) the separator.
constexpr quint8 kChangedByParser = 1;
constexpr quint8 kSeparator = 2;

quint8 flagsOf(char16_t u)
{
    return quint8((changedByParser(u) ? kChangedByParser : 0) | (u == kDetailSeparator ? kSeparator : 0));
}

quint8 flagsOf(QStringView text)
{
    quint8 flags = 0;
    for (const QChar c : text)
        flags |= flagsOf(c.unicode());
    return flags;
}

quint8 flagsOf(TextView text)
{
    if (!text.isAnsi())
        return flagsOf(text.utf16());
    quint8 flags = 0;
    for (const char b : text.ansiBytes())
        flags |= flagsOf(kAnsiUnits[uchar(b)]);
    return flags;
}

// Whether an ampersand before the character may start a character
// reference; an ampersand before anything else is text as it stands.
bool startsReference(char next)
{
    return (next >= '0' && next <= '9') || (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == '#';
}

// Per byte of the code page: its character escaped for HTML text, as UTF-8,
// and its flags.
struct AnsiHtml
{
    std::array<std::array<char, 8>, 256> bytes{};
    std::array<quint8, 256> size{};
    std::array<quint8, 256> flags{};
};

const AnsiHtml &ansiHtml()
{
    static const AnsiHtml table = [] {
        AnsiHtml made;
        for (size_t b = 0; b < 256; ++b) {
            const QByteArray escaped = escapedText(QStringView(&kAnsiUnits[b], 1));
            std::copy(escaped.begin(), escaped.end(), made.bytes[b].begin());
            made.size[b] = quint8(escaped.size());
            made.flags[b] = flagsOf(kAnsiUnits[b]);
        }
        return made;
    }();
    return table;
}

// How many of the name's last words (split at blanks) are the place; 0 for
// none or more than the page reads back.
int placeWordsOf(TextView name, TextView place)
{
    if (place.isEmpty() || place.size() >= name.size() || name[name.size() - place.size() - 1] != u' '
        || !(name.sliced(name.size() - place.size()) == place))
        return 0;
    int words = 1;
    for (qsizetype i = 0; i < place.size(); ++i)
        words += place[i] == u' ' ? 1 : 0;
    return words <= kMostPlaceWords && place[0] != u' ' ? words : 0;
}

// Appends the value escaped, as UTF-8 (a value in the code page byte by
// byte, through the table); returns its flags.
quint8 appendEscaped(ByteBuffer &out, TextView text)
{
    if (!text.isAnsi()) {
        out.append(escapedText(text.utf16()));
        return flagsOf(text.utf16());
    }
    const AnsiHtml &table = ansiHtml();
    const QByteArrayView bytes = text.ansiBytes();
    // No byte takes more than six; each copy moves eight.
    char *to = out.room(bytes.size() * 6 + 8);
    quint8 flags = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == '&' && i + 1 < bytes.size() && !startsReference(bytes[i + 1])) {
            *to++ = b;
            continue;
        }
        std::memcpy(to, table.bytes[uchar(b)].data(), 8);
        to += table.size[uchar(b)];
        flags |= table.flags[uchar(b)];
    }
    out.advance(to);
    return flags;
}

char *appendNumber(char *to, quint32 n)
{
    std::array<char, 10> digits{};
    size_t count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        *to++ = digits[--count];
    return to;
}

// A country or brewery: its name once, the rows it holds in the order shown.
struct Group
{
    TextView name;
    QString text;
    std::vector<qsizetype> rows;       // a brewery's rows
    std::vector<qsizetype> breweries;  // a country's breweries
    qsizetype cans = 0;
};

// The groups of one level found by their names' bytes, without making a
// string of each row's value: a list holds a name in one form throughout,
// its code page's bytes or UTF-16.
class GroupIndex
{
public:
    qsizetype find(TextView name, std::vector<Group> &groups)
    {
        auto &index = name.isAnsi() ? m_ansi : m_utf16;
        const std::string_view key(static_cast<const char *>(name.data()), size_t(name.byteSize()));
        const auto [it, added] = index.try_emplace(key, qsizetype(groups.size()));
        if (added)
            groups.push_back({name, name.toString(), {}, {}, 0});
        return it->second;
    }

private:
    std::unordered_map<std::string_view, qsizetype> m_ansi;
    std::unordered_map<std::string_view, qsizetype> m_utf16;
};

QString thousands(qsizetype n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

QString countText(qsizetype n)
{
    return n == 1 ? u"1 Dose"_s : thousands(n) + u" Dosen"_s;
}

// The groups' places in German collation: a list of a million cans has
// hundreds of thousands of breweries, too many to collate pair by pair.
std::vector<quint32> collationRanks(const std::vector<Group> &groups)
{
    quint32 rankCount = 0;
    return germanCollationRanks(
        quint32(groups.size()), [&](quint32 i) { return groups[i].name; }, rankCount);
}

// Countries and breweries in German collation, those without a name last.
void sortByName(std::vector<qsizetype> &order, const std::vector<Group> &groups, const std::vector<quint32> &ranks)
{
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const bool noName = groups[size_t(a)].text.isEmpty();
        if (noName != groups[size_t(b)].text.isEmpty())
            return !noName;
        return ranks[size_t(a)] < ranks[size_t(b)];
    });
}

QString shownName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("(ohne Angabe)") : name;
}

// Calls visit(i) for i from 0 to count, i being the record recordOf(i).
// Records taken in another order than the file's lie scattered over the
// whole text: the lines of a group of them are asked for together, so that
// their page lookups overlap instead of stalling one record after another,
// and where the lines start is asked for a group earlier.
template <typename RecordOf, typename Visit>
void visitScattered(const CanList &list, qsizetype count, int columns, const RecordOf &recordOf, const Visit &visit)
{
    constexpr qsizetype kGroup = 64;
    for (qsizetype group = 0; group < count; group += kGroup) {
        const qsizetype groupEnd = std::min(count, group + kGroup);
        for (qsizetype i = groupEnd; i < std::min(count, groupEnd + kGroup); ++i)
            list.prefetchRecordStart(recordOf(i));
        for (qsizetype i = group; i < groupEnd; ++i)
            list.prefetchRecordLine(recordOf(i), columns);
        for (qsizetype i = group; i < groupEnd; ++i)
            visit(i);
    }
}

void flushWhenFull(ByteBuffer &buffer, ByteSink &out)
{
    if (buffer.size() >= kBlockBytes) {
        out.write(buffer.bytes());
        buffer.clear();
    }
}

}  // namespace

QByteArray escapedHtml(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray escapedText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '&' && (i + 1 == utf8.size() || startsReference(utf8[i + 1])))
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

QByteArray jsonString(QStringView text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == 0x2028 || u == 0x2029 || c.isSurrogate()) {
            // A lone surrogate stays one too, instead of becoming "?" in UTF-8.
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        } else {
            out += QStringView(&c, 1).toUtf8();
        }
    }
    out += '"';
    return out;
}

void writePhoneListFile(const CanView &rows, const ListFileInfo &info, ByteSink &out)
{
    const QByteArray style = resource(u"handy.css"_s);
    const QByteArray script = resource(u"handy.js"_s);

    // The groups, in the order the rows are shown within each.
    std::vector<Group> countries;
    std::vector<Group> breweries;
    GroupIndex countryIndex;
    std::vector<GroupIndex> breweryIndex;
    const CanList &list = rows.list();
    const auto recordOfRow = [&](qsizetype row) { return rows.recordAt(row); };
    visitScattered(list, rows.rowCount(), ColCountry + 1, recordOfRow, [&](qsizetype row) {
        const quint32 record = rows.recordAt(row);
        const qsizetype c = countryIndex.find(list.recordCell(record, ColCountry), countries);
        if (size_t(c) == breweryIndex.size())
            breweryIndex.emplace_back();
        // A brewery of the same name in two countries is two groups.
        const qsizetype before = qsizetype(breweries.size());
        const qsizetype b = breweryIndex[size_t(c)].find(list.recordCell(record, ColBrewery), breweries);
        if (b == before)
            countries[size_t(c)].breweries.push_back(b);
        breweries[size_t(b)].rows.push_back(row);
        ++countries[size_t(c)].cans;
    });
    std::vector<qsizetype> countryOrder(countries.size());
    std::iota(countryOrder.begin(), countryOrder.end(), qsizetype(0));
    sortByName(countryOrder, countries, collationRanks(countries));
    const std::vector<quint32> breweryRanks = collationRanks(breweries);
    for (Group &land : countries)
        sortByName(land.breweries, breweries, breweryRanks);

    ByteBuffer html;
    const QString edition = info.edition.trimmed();
    const QString title = edition.isEmpty() ? u"Dosenliste"_s : u"Dosenliste – "_s + edition;
    QStringList infoParts;
    if (!edition.isEmpty())
        infoParts.append(edition);
    infoParts.append(countText(rows.rowCount()));
    if (info.written.isValid())
        infoParts.append(u"geschrieben am "_s + info.written.toString(u"dd.MM.yyyy, HH:mm"_s));
    QByteArray top = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"
        + sha256(style) + "'; script-src 'sha256-" + sha256(script)
        + "'; img-src data:; base-uri 'none'; form-action 'none'\">\n"
          "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
          "<title>"
        + escapedHtml(title) + "</title>\n<style>" + style
        + "</style>\n</head>\n<body>\n<header>\n<h1>Dosenliste</h1>\n" + "<p class=\"info\">"
        + escapedHtml(infoParts.join(u" \u00b7 "_s)) + "</p>\n</header>\n"
        + "<div id=\"suche\" hidden>\n<input id=\"q\" type=\"search\" placeholder=\"Suchen…\" aria-label=\"Suchen\" "
          "autocomplete=\"off\" enterkeyhint=\"search\">\n<div class=\"zeile\">\n<p id=\"zahl\" aria-live=\"polite\">"
        + escapedHtml(countText(rows.rowCount()))
        + "</p>\n<label id=\"nurneu\" hidden><input id=\"neu\" type=\"checkbox\"> Nur neue</label>\n"
          "<button id=\"fehl\" type=\"button\" hidden>Fehlliste</button>\n</div>\n</div>\n";
    if (countries.size() > 1) {
        top += "<nav aria-label=\"Länder\">";
        for (size_t c = 0; c < countryOrder.size(); ++c)
            top += "<a href=\"#l" + QByteArray::number(c + 1) + "\">"
                + escapedHtml(shownName(countries[size_t(countryOrder[c])].text)) + "</a>";
        top += "</nav>\n";
    }
    top += "<main>\n";
    if (rows.rowCount() == 0)
        top += "<p class=\"leer\">Keine Dosen.</p>\n";
    html.append(top);

    // Per can in the order of the cards, its values whole where a card
    // cannot give them back.
    QByteArray exact;
    // The marks of the cans written, by record number; each text as JSON
    // once.
    QByteArray marks;
    const qsizetype markColumns = info.marks.headers.size();
    std::vector<QByteArray> markTexts;
    if (markColumns > 0) {
        markTexts.reserve(size_t(info.marks.texts.size()));
        for (const QString &text : info.marks.texts)
            markTexts.push_back(jsonString(text));
    }
    const auto addMark = [&](quint32 record) {
        if (markColumns == 0 || (size_t(record) + 1) * size_t(markColumns) > info.marks.cells.size())
            return;
        const quint32 *cells = &info.marks.cells[size_t(record) * size_t(markColumns)];
        qsizetype used = markColumns;
        while (used > 0 && cells[used - 1] == 0)
            --used;
        if (used == 0)
            return;
        marks += (marks.isEmpty() ? "\"" : ",\"") + QByteArray::number(record + 1) + "\":[";
        for (qsizetype col = 0; col < used; ++col)
            marks += (col == 0 ? "" : ",") + markTexts[cells[col]];
        marks += ']';
    };
    // Per brewery in the order of the headings, where the page finds its
    // cans' place.
    QByteArray placeStates;
    int placeStatesPending = 0;
    int placeStatesBits = 0;
    const auto addPlaceState = [&](int state) {
        placeStatesBits |= state << (2 * placeStatesPending);
        if (++placeStatesPending == 3) {
            placeStates += kLetters[placeStatesBits];
            placeStatesPending = 0;
            placeStatesBits = 0;
        }
    };
    qsizetype cardIndex = 0;
    for (size_t c = 0; c < countryOrder.size(); ++c) {
        const Group &land = countries[size_t(countryOrder[c])];
        // The page reads a group's name from its heading, where "(ohne
        // Angabe)" stands for none.
        static const QString noName = shownName({});
        const auto readsBack = [](const Group &group) {
            return group.text != noName && (flagsOf(group.name) & kChangedByParser) == 0;
        };
        const bool landReadsBack = readsBack(land);
        html.append(QByteArray("<details class=l open id=l" + QByteArray::number(c + 1) + "><summary><h2>"
                               + escapedText(shownName(land.text)) + "</h2> (" + thousands(land.cans).toUtf8()
                               + ")</summary><dl>"));
        qsizetype cardsInList = 0;
        for (const qsizetype b : land.breweries) {
            const Group &brewery = breweries[size_t(b)];
            const bool groupReadsBack = landReadsBack && readsBack(brewery);
            if (cardsInList >= kCardsPerList) {
                html.append("</dl><dl>");
                cardsInList = 0;
            }
            cardsInList += qsizetype(brewery.rows.size());
            const auto recordOfCard = [&](qsizetype i) { return rows.recordAt(brewery.rows[size_t(i)]); };
            // A place all the brewery's cans share (none as well) is said
            // once, in its heading: as the end of its name or on a line
            // below it.
            const TextView firstPlace = list.recordCell(recordOfCard(0), ColPlace);
            bool shared = true;
            for (qsizetype i = 1; i < qsizetype(brewery.rows.size()) && shared; ++i)
                shared = list.recordCell(recordOfCard(i), ColPlace) == firstPlace;
            const int words = shared && groupReadsBack ? placeWordsOf(brewery.name, firstPlace) : 0;
            addPlaceState(!shared ? kPlaceOnCards : words > 0 ? words : kPlaceInHeading);
            html.append(QByteArray("<dt>" + escapedText(shownName(brewery.text))));
            quint8 placeChanged = 0;
            if (shared && words == 0 && !firstPlace.isEmpty()) {
                html.append("\n");
                placeChanged = appendEscaped(html, firstPlace) & kChangedByParser;
            } else if (shared) {
                placeChanged = flagsOf(firstPlace) & kChangedByParser;
            }
            visitScattered(list, qsizetype(brewery.rows.size()), ColumnCount, recordOfCard, [&](qsizetype i) {
                const quint32 record = recordOfCard(i);
                const CanList::RecordCells cells = list.recordCells(record);
                char *to = html.room(40);
                to = copyBytes(to, "<dd data-dose=");
                to = appendNumber(to, record + 1);
                if (record < info.newRecords.size() && info.newRecords[record])
                    to = copyBytes(to, " data-neu");
                html.advance(copyBytes(to, ">"));
                // The card is lines of text, its first the caption; below it
                // the place where the heading does not give it, and on a
                // line of their own the details up to the last that is
                // there, an empty one as nothing between two separators.
                quint8 changed = appendEscaped(html, cells[size_t(ColCaption)]) | placeChanged;
                const TextView place = shared ? TextView() : cells[size_t(ColPlace)];
                qsizetype details = qsizetype(kDetailColumns.size());
                while (details > 0 && cells[size_t(kDetailColumns[size_t(details - 1)])].isEmpty())
                    --details;
                if (!place.isEmpty() || details > 0)
                    html.append("\n");
                changed |= appendEscaped(html, place) & kChangedByParser;
                if (!shared && details > 0)
                    html.append("\n");
                // The page splits the details at the separator again.
                bool split = true;
                for (qsizetype d = 0; d < details; ++d) {
                    if (d > 0)
                        html.append(QByteArrayView(&kDetailSeparator, 1));
                    const quint8 flags = appendEscaped(html, cells[size_t(kDetailColumns[size_t(d)])]);
                    changed |= flags;
                    split = split && (flags & kSeparator) == 0;
                }
                if (!groupReadsBack || !split || (changed & kChangedByParser) != 0) {
                    exact += (exact.isEmpty() ? "\"" : ",\"") + QByteArray::number(cardIndex) + "\":[";
                    for (size_t col = 0; col < cells.size(); ++col)
                        exact += (col == 0 ? "" : ",") + jsonString(cells[col].toString());
                    exact += ']';
                }
                addMark(record);
                ++cardIndex;
                flushWhenFull(html, out);
            });
        }
        html.append("</dl></details>\n");
    }
    if (placeStatesPending > 0)
        placeStates += kLetters[placeStatesBits];
    QByteArray data = "{";
    if (markColumns > 0)
        data += "\"marken\":{\"fehl\":" + jsonString(info.wantStatus) + ",\"dosen\":{" + marks + "}},";
    html.append(QByteArray("</main>\n<script type=\"application/json\" id=\"daten\">" + data + "\"o\":\"" + placeStates
                           + "\",\"x\":{" + exact + "}}</script>\n<script>" + script
                           + "</script>\n</body>\n</html>\n"));
    out.write(html.bytes());
}
