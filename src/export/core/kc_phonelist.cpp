#include "kc_phonelist.h"

#include "kc_columns.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The bytes pass to the sink in blocks of about this size.
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

// The card's second line: best before, bought, sponsor, storage, Inv.Nr.,
// extra; its letter in the script's data tells which are there (the page
// script reads them back in this order).
constexpr std::array<int, 6> kDetailColumns = {ColBestBefore, ColAcquired, ColSponsor, ColStorage, ColInvNo, ColExtra};
constexpr char kMaskLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const QString kDetailSeparator = u" \u00b7 "_s;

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

const QByteArray kDetailSeparatorBytes = kDetailSeparator.toUtf8();

// Characters an HTML parser may change or drop (controls, NUL, lone
// surrogates, noncharacters): a card cannot give them back.
bool changedByParser(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || QChar::isSurrogate(u) || u == 0xFFFF || u == 0xFFFE;
}

// Per byte of the code page: its character escaped for HTML, as UTF-8, and
// whether a parser keeps it.
struct AnsiHtml
{
    std::array<std::array<char, 8>, 256> bytes{};
    std::array<quint8, 256> size{};
    std::array<bool, 256> changed{};
};

const AnsiHtml &ansiHtml()
{
    static const AnsiHtml table = [] {
        AnsiHtml made;
        for (size_t b = 0; b < 256; ++b) {
            const QByteArray escaped = escapedHtml(QStringView(&kAnsiUnits[b], 1));
            std::copy(escaped.begin(), escaped.end(), made.bytes[b].begin());
            made.size[b] = quint8(escaped.size());
            made.changed[b] = changedByParser(kAnsiUnits[b]);
        }
        return made;
    }();
    return table;
}

// A value the page reads back from a card as it was written.
bool readsBack(TextView text)
{
    if (text.isAnsi()) {
        const AnsiHtml &table = ansiHtml();
        const QByteArrayView bytes = text.ansiBytes();
        return std::none_of(bytes.begin(), bytes.end(), [&](char b) { return table.changed[uchar(b)]; });
    }
    const QStringView units = text.utf16();
    return std::none_of(units.begin(), units.end(), [](QChar c) { return changedByParser(c.unicode()); });
}

bool holdsMiddleDot(TextView text)
{
    if (text.isAnsi())
        return text.ansiBytes().contains('\xB7');
    return text.utf16().contains(u'\u00b7');
}

// The value escaped, as UTF-8; a value in the code page byte by byte.
void appendEscaped(QByteArray &out, TextView text)
{
    if (!text.isAnsi()) {
        out += escapedHtml(text.utf16());
        return;
    }
    const AnsiHtml &table = ansiHtml();
    const QByteArrayView bytes = text.ansiBytes();
    const qsizetype start = out.size();
    out.resize(start + bytes.size() * 8);
    char *to = out.data() + start;
    for (const char b : bytes) {
        std::memcpy(to, table.bytes[uchar(b)].data(), 8);
        to += table.size[uchar(b)];
    }
    out.resize(to - out.data());
}

class Blocks
{
public:
    explicit Blocks(ByteSink &out) : m_out(out) { m_bytes.reserve(kBlockBytes + 4096); }
    QByteArray &bytes() { return m_bytes; }
    void flushWhenFull()
    {
        if (m_bytes.size() >= kBlockBytes)
            flush();
    }
    void flush()
    {
        m_out.write(m_bytes);
        m_bytes.clear();
    }

private:
    ByteSink &m_out;
    QByteArray m_bytes;
};

struct Group
{
    QString name;
    std::vector<qsizetype> rows;
};

struct Country
{
    QString name;
    std::vector<Group> breweries;
    QHash<QString, qsizetype> breweryIndex;
    qsizetype cans = 0;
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

// Countries and breweries in German collation, those without a name last.
template <typename Item>
void sortByName(std::vector<Item> &items, const QCollator &collator)
{
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        if (a.name.isEmpty() != b.name.isEmpty())
            return b.name.isEmpty();
        return collator.compare(a.name, b.name) < 0;
    });
}

QString shownName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("(ohne Angabe)") : name;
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

void writePhoneListFile(const CanView &rows, const PhoneListInfo &info, ByteSink &out)
{
    const QByteArray style = resource(u"handy.css"_s);
    const QByteArray script = resource(u"handy.js"_s);

    // The groups, in the order the rows are shown within each.
    std::vector<Country> countries;
    QHash<QString, qsizetype> countryIndex;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QString country = rows.cell(row, ColCountry).toString();
        const QString brewery = rows.cell(row, ColBrewery).toString();
        auto c = countryIndex.constFind(country);
        if (c == countryIndex.cend()) {
            c = countryIndex.insert(country, qsizetype(countries.size()));
            countries.push_back({country, {}, {}, 0});
        }
        Country &land = countries[size_t(*c)];
        auto b = land.breweryIndex.constFind(brewery);
        if (b == land.breweryIndex.cend()) {
            b = land.breweryIndex.insert(brewery, qsizetype(land.breweries.size()));
            land.breweries.push_back({brewery, {}});
        }
        land.breweries[size_t(*b)].rows.push_back(row);
        ++land.cans;
    }
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sortByName(countries, collator);
    for (Country &land : countries)
        sortByName(land.breweries, collator);

    Blocks blocks(out);
    QByteArray &html = blocks.bytes();
    const QString edition = info.edition.trimmed();
    const QString title = edition.isEmpty() ? u"Dosenliste"_s : u"Dosenliste – "_s + edition;
    html += "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"
        + sha256(style) + "'; script-src 'sha256-" + sha256(script)
        + "'; img-src data:; base-uri 'none'; form-action 'none'\">\n"
          "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"referrer\" "
          "content=\"no-referrer\">\n<title>"
        + escapedHtml(title) + "</title>\n<style>" + style
        + "</style>\n</head>\n<body>\n<header>\n<h1>Dosenliste</h1>\n" + "<p class=\"info\">";
    QStringList infoParts;
    if (!edition.isEmpty())
        infoParts.append(edition);
    infoParts.append(countText(rows.rowCount()));
    if (info.written.isValid())
        infoParts.append(u"geschrieben am "_s + info.written.toString(u"dd.MM.yyyy, HH:mm"_s));
    html += escapedHtml(infoParts.join(kDetailSeparator)) + "</p>\n</header>\n";
    html += "<div id=\"suche\" hidden>\n<input id=\"q\" type=\"search\" placeholder=\"Suchen…\" aria-label=\"Suchen\" "
            "autocomplete=\"off\" enterkeyhint=\"search\">\n<div class=\"zeile\">\n<p id=\"zahl\" aria-live=\"polite\">"
        + escapedHtml(countText(rows.rowCount()))
        + "</p>\n<label id=\"nurneu\" hidden><input id=\"neu\" type=\"checkbox\"> Nur neue</label>\n"
          "<button id=\"fehl\" type=\"button\" hidden>Fehlliste</button>\n</div>\n</div>\n";
    if (countries.size() > 1) {
        html += "<nav aria-label=\"Länder\">";
        for (size_t c = 0; c < countries.size(); ++c)
            html +=
                "<a href=\"#l" + QByteArray::number(c + 1) + "\">" + escapedHtml(shownName(countries[c].name)) + "</a>";
        html += "</nav>\n";
    }
    html += "<main>\n";
    if (rows.rowCount() == 0)
        html += "<p class=\"leer\">Keine Dosen.</p>\n";

    // Per can in the order of the cards: which details it has, or its
    // values whole where a card cannot give them back.
    QByteArray masks;
    masks.reserve(rows.rowCount());
    QByteArray exact;
    qsizetype cardIndex = 0;
    for (size_t c = 0; c < countries.size(); ++c) {
        const Country &land = countries[c];
        html += "<details class=\"l\" open id=\"l" + QByteArray::number(c + 1) + "\" data-land=\""
            + escapedHtml(land.name) + "\"><summary><h2>" + escapedHtml(shownName(land.name)) + " ("
            + thousands(land.cans).toUtf8() + ")</h2></summary>\n";
        for (const Group &brewery : land.breweries) {
            html += "<details class=\"b\" open data-brauerei=\"" + escapedHtml(brewery.name) + "\"><summary>" + "<h3>"
                + escapedHtml(shownName(brewery.name)) + " (" + thousands(qsizetype(brewery.rows.size())).toUtf8()
                + ")</h3></summary>\n<ul>\n";
            for (const qsizetype row : brewery.rows) {
                const quint32 record = rows.recordAt(row);
                const CanList::RecordCells cells = rows.list().recordCells(record);
                bool exactly = std::all_of(cells.begin(), cells.end(), readsBack);
                html += "<li data-dose=";
                html += QByteArray::number(record + 1);
                if (record < info.newRecords.size() && info.newRecords[record])
                    html += " data-neu";
                html += "><b>";
                appendEscaped(html, cells[ColCaption]);
                html += "</b><p>";
                appendEscaped(html, cells[ColPlace]);
                int mask = 0;
                for (size_t d = 0; d < kDetailColumns.size(); ++d) {
                    const TextView value = cells[size_t(kDetailColumns[d])];
                    if (value.isEmpty())
                        continue;
                    // The page splits the line at the separator again.
                    exactly = exactly && !holdsMiddleDot(value);
                    html += mask == 0 ? "<p>"_ba : kDetailSeparatorBytes;
                    mask |= 1 << d;
                    appendEscaped(html, value);
                }
                html += '\n';
                masks += kMaskLetters[mask];
                if (!exactly) {
                    exact += (exact.isEmpty() ? "\"" : ",\"") + QByteArray::number(cardIndex) + "\":[";
                    for (size_t col = 0; col < cells.size(); ++col)
                        exact += (col == 0 ? "" : ",") + jsonString(cells[col].toString());
                    exact += ']';
                }
                ++cardIndex;
                blocks.flushWhenFull();
            }
            html += "</ul></details>\n";
        }
        html += "</details>\n";
    }
    html += "</main>\n<script type=\"application/json\" id=\"daten\">{\"m\":\"" + masks + "\",\"x\":{" + exact
        + "}}</script>\n<script>" + script + "</script>\n</body>\n</html>\n";
    blocks.flush();
}
