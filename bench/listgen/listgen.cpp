/*
 * Builds made-up can lists as fixed-width text lines, each passed through encodeAnsi and ended
 * with CR LF, below four frame lines. generateCanList draws captions, breweries and places from
 * small word tables, so each column holds few distinct values. generateRealisticCanList joins name
 * parts through realisticLine into far more varied values. Both seed one QRandomGenerator and draw
 * a fixed sequence per record that does not depend on the record count, so the same arguments give
 * the same bytes and a longer list begins with a shorter one. generateList chooses the generator
 * with seed 1, and generatedListFile writes its result once per size and kind.
 */
#include "listgen.h"

#include "kl_textcodec.h"
#include "kl_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Twenty words, drawn uniformly in generateCanList, that make all of its captions and breweries.
const std::array<const char16_t *, 20> kWords = {
    u"Pils", u"Export",  u"Weißbier", u"Märzen", u"Bock", u"Lager",  u"Dunkel", u"Helles", u"Zwickel", u"Kölsch",
    u"Öko",  u"Spezial", u"Premium",  u"Urtyp",  u"Gold", u"Radler", u"Äppler", u"Stout",  u"Ale",     u"Brüder"};

// Twelve towns for generateCanList's town column, which is empty one time in ten.
const std::array<const char16_t *, 12> kPlaces = {u"München", u"Köln",     u"Düsseldorf", u"Pilsen",
                                                  u"Brügge",  u"Dublin",   u"Wien",       u"Zürich",
                                                  u"Bamberg", u"Kulmbach", u"Görlitz",    u"Jever"};

QString country(QRandomGenerator &rng)
{
    // A Zipf-like spread: a few countries hold most cans, many hold few.
    const double u = rng.generateDouble();
    // u*u lies in [0, 1), so pow gives [1, 60) and index lies in 0..58; index is 0 when u*u < ln 2
    // / ln 60, about 0.169, that is for u below about 0.41, so Deutschland takes about 41 percent.
    // For u = 0.5, 60^0.25 is about 2.78, giving index 1.
    const int index = int(std::floor(std::pow(60.0, u * u)) - 1);
    // Built on the first call only: the five named countries, then "Land 5" to "Land 59", sixty
    // names in all.
    static const QStringList names = [] {
        QStringList list{u"Deutschland"_s, u"Belgien"_s, u"Tschechien"_s, u"Österreich"_s, u"Irland"_s};
        for (int i = list.size(); i < 60; ++i)
            list.append(u"Land %1"_s.arg(i));
        return list;
    }();
    return names[std::min(index, 59)];
}

QString field(const QString &text, int length)
{
    // Cuts the text to length and pads it on the right with blanks, so every field is exactly
    // length characters wide, e.g. "Pils" at 6 becomes "Pils" and two blanks; this keeps each
    // column at a fixed position.
    return text.left(length).leftJustified(length, u' ');
}

// The four frame lines at the top of every generated list.
void appendFrameLines(QByteArray &out)
{
    const auto line = [&out](const QString &text) { out += encodeAnsi(text) + "\r\n"; };
    // An asterisk followed by 80 more, 81 characters.
    line(u"*"_s + QString(80, u'*'));
    line(u"*          Ausgabe 01.12.2026"_s + QString(40, u' '));
    line(u"*"_s + QString(33, u' ') + u"R U V ' S      B I E R"_s + QString(20, u' ') + u'*');
    line(u"*"_s + QString(80, u'*'));
}

// The parts a collection's names are made of: combined, they give thousands
// of brands and surnames and tens of thousands of places, nearly all with an
// umlaut or ß somewhere.
const std::array<const char16_t *, 40> kBrandStarts = {
    u"Bären",   u"Löwen",  u"Schwäb",  u"Kloster", u"Mönchs",  u"Königs", u"Fürsten", u"Grafen",   u"Schloß", u"Hütten",
    u"Mühlen",  u"Wald",   u"Hirsch",  u"Adler",   u"Bürger",  u"Stern",  u"Kronen",  u"Rößle",    u"Tannen", u"Höhen",
    u"Brücken", u"Gäu",    u"Dörfler", u"Jäger",   u"Förster", u"Ritter", u"Müller",  u"Schützen", u"Hof",    u"Engel",
    u"Ochsen",  u"Hähnle", u"Glöckle", u"Zwölf",   u"Süd",     u"Nörd",   u"Weiß",    u"Schwarz",  u"Grün",   u"Blau"};
const std::array<const char16_t *, 30> kBrandEnds = {
    u"bräu",  u"quell", u"brunnen", u"gold",   u"hof",     u"stoff",   u"krug",   u"tal",    u"berg",   u"häusl",
    u"fels",  u"höfer", u"stübl",   u"brauer", u"perle",   u"krone",   u"mälzer", u"keller", u"trunk",  u"schänke",
    u"grund", u"wirt",  u"bräuer",  u"schloß", u"städter", u"tröpfle", u"müller", u"sud",    u"hopfen", u"eck"};
// Drawn through skewedOf, so the first styles, Pils above all, appear far more often than the
// last.
const std::array<const char16_t *, 48> kStyles = {u"Pils",
                                                  u"Export",
                                                  u"Weißbier",
                                                  u"Märzen",
                                                  u"Hefeweizen",
                                                  u"Dunkel",
                                                  u"Helles",
                                                  u"Zwickel",
                                                  u"Kellerbier",
                                                  u"Schwarzbier",
                                                  u"Rauchbier",
                                                  u"Bock",
                                                  u"Doppelbock",
                                                  u"Radler",
                                                  u"Kölsch",
                                                  u"Alt",
                                                  u"Lager",
                                                  u"Urtyp",
                                                  u"Spezial",
                                                  u"Festbier",
                                                  u"Maibock",
                                                  u"Weizenbock",
                                                  u"Leichtes Weißbier",
                                                  u"Alkoholfrei",
                                                  u"Landbier",
                                                  u"Dinkelbier",
                                                  u"Rotbier",
                                                  u"Gose",
                                                  u"Berliner Weiße",
                                                  u"Stout",
                                                  u"Pale Ale",
                                                  u"Porter",
                                                  u"Premium Pils",
                                                  u"Edel-Pils",
                                                  u"Gold",
                                                  u"Original",
                                                  u"Hell naturtrüb",
                                                  u"Kräusen",
                                                  u"Ungespundet",
                                                  u"Zoigl",
                                                  u"Böckchen",
                                                  u"Eisbock",
                                                  u"Weißer Bock",
                                                  u"Dunkles Weizen",
                                                  u"Fränkisches Landbier",
                                                  u"Würziges",
                                                  u"Süffiges",
                                                  u"Grätzer"};
// Drawn uniformly, for caption's special editions.
const std::array<const char16_t *, 14> kEditions = {
    u"Weihnachtsbier", u"Jubiläum",      u"Fußball-WM",    u"Schützenfest",       u"Kirchweih",
    u"Stadtfest",      u"Sommeredition", u"Bergkirchweih", u"Fastenbier",         u"Osterbier",
    u"Wiesn",          u"Frühlingsfest", u"Erntedank",     u"Städtepartnerschaft"};
const std::array<const char16_t *, 30> kNameStarts = {u"Mü", u"Schnei", u"Bä", u"Kö", u"Wei",  u"Hö",  u"Grü", u"Stö",
                                                      u"Lö", u"Brä",    u"Ha", u"Ke", u"Ri",   u"Zö",  u"Bü",  u"Fä",
                                                      u"Gö", u"Jä",     u"Kä", u"Mä", u"Nö",   u"Pö",  u"Rö",  u"Schü",
                                                      u"Sä", u"Trö",    u"Wö", u"Zi", u"Lang", u"Stra"};
const std::array<const char16_t *, 30> kNameEnds = {
    u"ller", u"der",   u"cker",   u"hler",  u"ßner", u"rmann", u"ßler",  u"nger",  u"bauer", u"ttner",
    u"rtel", u"chner", u"hnlein", u"ckl",   u"rner", u"tz",    u"nig",   u"ßmann", u"chter", u"bel",
    u"gele", u"ndl",   u"ppel",   u"schke", u"ltl",  u"dlich", u"ßbach", u"mpf",   u"renz",  u"tsch"};
const std::array<const char16_t *, 40> kPlaceStems = {
    u"Mühl",  u"Schön", u"Wald", u"Grün",  u"Hoh",  u"Lind", u"Eich",    u"Tann", u"Rös",   u"Fürst",
    u"Bärn",  u"Kött",  u"Hüll", u"Strau", u"Weiß", u"Rot",  u"Schwarz", u"Buch", u"Ess",   u"Bräun",
    u"Kreuz", u"Stein", u"Dürr", u"Ebers", u"Götz", u"Hers", u"Ilm",     u"Jöh",  u"Kling", u"Lauf",
    u"Mörs",  u"Nürn",  u"Öhr",  u"Pfaff", u"Quer", u"Reuß", u"Süß",     u"Tüb",  u"Uff",   u"Völk"};
const std::array<const char16_t *, 30> kPlaceEnds = {
    u"bach",  u"berg",   u"hausen", u"heim",  u"dorf",   u"feld",  u"stadt", u"au",    u"brück", u"kirchen",
    u"ingen", u"weiler", u"rode",   u"stätt", u"büttel", u"höfen", u"wald",  u"furt",  u"thal",  u"münster",
    u"reuth", u"ach",    u"gmünd",  u"hof",   u"leben",  u"born",  u"städt", u"fließ", u"lohe",  u"grün"};
// Three of the eight entries are empty, so under pickOf's uniform draw three places in eight have
// no prefix.
const std::array<const char16_t *, 8> kPlacePrefixes = {u"",       u"",      u"",       u"Groß ",
                                                        u"Klein ", u"Ober ", u"Unter ", u"Bad "};
// Index 0 is treated apart in realisticLine; the other 59 form the skewed tail.
const std::array<const char16_t *, 60> kCountries = {
    u"Deutschland",    u"Belgien",   u"Tschechien",   u"Österreich",  u"Niederlande", u"Polen",     u"Dänemark",
    u"Großbritannien", u"Irland",    u"Frankreich",   u"Italien",     u"Spanien",     u"Schweiz",   u"Ungarn",
    u"Slowakei",       u"Slowenien", u"Kroatien",     u"Serbien",     u"Rumänien",    u"Bulgarien", u"Griechenland",
    u"Türkei",         u"Russland",  u"Weißrussland", u"Ukraine",     u"Litauen",     u"Lettland",  u"Estland",
    u"Finnland",       u"Schweden",  u"Norwegen",     u"Island",      u"Portugal",    u"Luxemburg", u"USA",
    u"Kanada",         u"Mexiko",    u"Brasilien",    u"Argentinien", u"Chile",       u"Peru",      u"Kolumbien",
    u"Japan",          u"China",     u"Südkorea",     u"Thailand",    u"Vietnam",     u"Indien",    u"Australien",
    u"Neuseeland",     u"Südafrika", u"Namibia",      u"Kenia",       u"Nigeria",     u"Ägypten",   u"Israel",
    u"Libanon",        u"Georgien",  u"Armenien",     u"Kasachstan"};
const std::array<const char16_t *, 12> kFirstNames = {u"Jürgen", u"Hans",    u"Käthe", u"Günter", u"Björn", u"Sören",
                                                      u"Jörg",   u"Mareike", u"Uwe",   u"Ömer",   u"Grete", u"Heinz"};
const std::array<const char16_t *, 8> kNicknames = {u"Alte Liebe", u"Bierkönig",    u"Späte Stunde", u"Gute Laune",
                                                    u"Ohne Worte", u"Frühschoppen", u"Nachtwächter", u"Bärenstark"};

// Many values, a few of them often: the index of one of n values, small
// ones far more often than large ones.
int skewed(QRandomGenerator &rng, int n)
{
    const double u = rng.generateDouble();
    // Same curve as country with base n + 1, so results fall in 0..n-1, and n must be at least 1.
    // For n = 40 and u = 0.9: 41^0.81 is about 20.2, floor 20, index 19; any u below about 0.43
    // gives index 0.
    return std::min(n - 1, int(std::floor(std::pow(double(n) + 1, u * u))) - 1);
}

template <size_t N>
QString pickOf(QRandomGenerator &rng, const std::array<const char16_t *, N> &words)
{
    // bounded(int(N)) yields 0..N-1, each entry equally likely.
    return QString::fromUtf16(words[rng.bounded(int(N))]);
}

template <size_t N>
QString skewedOf(QRandomGenerator &rng, const std::array<const char16_t *, N> &words)
{
    return QString::fromUtf16(words[size_t(skewed(rng, int(N)))]);
}

QString surname(QRandomGenerator &rng)
{
    // Up to 30 x 30 = 900 surnames, the common starts far more frequent.
    return skewedOf(rng, kNameStarts) + pickOf(rng, kNameEnds);
}

QString place(QRandomGenerator &rng)
{
    // Six distinct prefixes (the empty one counted once) times 40 stems times 30 ends.
    return pickOf(rng, kPlacePrefixes) + skewedOf(rng, kPlaceStems) + pickOf(rng, kPlaceEnds);
}

QString brand(QRandomGenerator &rng)
{
    // Up to 40 x 30 = 1200 brands, skewed at both halves.
    return skewedOf(rng, kBrandStarts) + skewedOf(rng, kBrandEnds);
}

QString twoDigits(int n)
{
    // Zero-padded to two digits: 7 gives "07", and 2005 % 100 gives "05".
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

// A date as collectors write it: day and month with or without a leading
// zero, the year of two or four digits, now and then only month and year.
QString date(QRandomGenerator &rng, int firstYear, int years)
{
    // Days stop at 28, so every month accepts them.
    const int day = rng.bounded(1, 29);
    const int month = rng.bounded(1, 13);
    const int year = firstYear + rng.bounded(years);
    // Half the dates get a four-digit year; years run from firstYear to firstYear + years - 1.
    const QString y = rng.bounded(2) ? QString::number(year) : twoDigits(year % 100);
    // One flag pads both day and month, two times in three; e.g. day 3, month 7, year 1999 with
    // padding and a two-digit year gives "03.07.99".
    const bool zeros = rng.bounded(3) != 0;
    const QString m = zeros ? twoDigits(month) : QString::number(month);
    // One date in eight keeps only month and year; the day is drawn anyway, so the draw sequence
    // stays the same whichever form comes out.
    if (rng.bounded(8) == 0)
        return m + u'.' + y;
    return (zeros ? twoDigits(day) : QString::number(day)) + u'.' + m + u'.' + y;
}

QString caption(QRandomGenerator &rng)
{
    QString text = brand(rng) + u' ';
    // Cases 0 to 3 (four in ten) add an edition and a year from 1970 to 2026, 4 and 5 a style and
    // a motif number 1 to 59, 6 a quoted nickname, 7 a style and a place, 8 and 9 a style alone.
    switch (rng.bounded(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
        text += pickOf(rng, kEditions) + u' ' + QString::number(1970 + rng.bounded(57));
        break;
    case 4:
    case 5:
        text += skewedOf(rng, kStyles) + u" Motiv "_s + QString::number(rng.bounded(1, 60));
        break;
    case 6:
        text += u'"' + pickOf(rng, kNicknames) + u"\" "_s + skewedOf(rng, kStyles);
        break;
    case 7:
        text += skewedOf(rng, kStyles) + u", "_s + place(rng);
        break;
    default:
        text += skewedOf(rng, kStyles);
        break;
    }
    return text;
}

QString brewery(QRandomGenerator &rng, const QString &town)
{
    // Cases 4 and 5 both fall to the default, so two breweries in six read "Brauerei surname,
    // town"; cases 2 and the default use the record's own town.
    switch (rng.bounded(6)) {
    case 0:
        return u"Privatbrauerei "_s + surname(rng);
    case 1:
        return surname(rng) + u" Bräu"_s;
    case 2:
        return u"Brauhaus "_s + town;
    case 3:
        return u"Brauerei "_s + surname(rng) + u" & Söhne"_s;
    default:
        return u"Brauerei "_s + surname(rng) + u", "_s + town;
    }
}

QString sponsor(QRandomGenerator &rng)
{
    // Seven records in ten have no sponsor; of the rest, one third name a swap meeting and two
    // thirds a person.
    if (rng.bounded(10) < 7)
        return {};
    if (rng.bounded(3) == 0)
        return u"Tauschbörse "_s + place(rng);
    return pickOf(rng, kFirstNames) + u' ' + surname(rng);
}

QString storage(QRandomGenerator &rng)
{
    // Cases 2 to 4 fall to the default, so three records in five are stored in a box numbered 1 to
    // 399.
    switch (rng.bounded(5)) {
    case 0:
        return u"Regal %1, Fach %2"_s.arg(rng.bounded(1, 30)).arg(rng.bounded(1, 12));
    case 1:
        return rng.bounded(2) ? u"Büro 1"_s : u"Dachboden Süd"_s;
    default:
        return u"Karton %1"_s.arg(rng.bounded(1, 400));
    }
}

QString extra(QRandomGenerator &rng)
{
    // Case 0 leaves the field empty; cases 5 to 7 give "0,33 l", three records in eight.
    switch (rng.bounded(8)) {
    case 0:
        return {};
    case 1:
        return u"Pfand 0,25 €, Motiv \"Wappen\""_s;
    case 2:
        return u"0,5 l"_s;
    case 3:
        return u"0,44 l Dose"_s;
    case 4:
        return u"0,355 l \"Sleek\""_s;
    default:
        return u"0,33 l"_s;
    }
}

// A record line shaped like those of a real collection.
QString realisticLine(QRandomGenerator &rng, int number)
{
    // The town is drawn first and handed to brewery, so a brewery name and the town column can
    // agree.
    const QString town = place(rng);
    QString captionText = caption(rng);
    QString breweryText = brewery(rng, town);
    // A few values begin with blanks, as typed by hand.
    if (rng.bounded(400) == 0)
        captionText.prepend(u' ');
    if (rng.bounded(400) == 0)
        breweryText.prepend(u"  "_s);
    // Deutschland holds about two cans in five, the other countries a long tail.
    const QString land = rng.bounded(5) < 2 ? QString::fromUtf16(kCountries[0])
                                            : QString::fromUtf16(kCountries[size_t(1 + skewed(rng, 59))]);
    // Empty one time in twelve; years 1985 to 2029.
    const QString bestBefore = rng.bounded(12) == 0 ? QString() : date(rng, 1985, 45);
    // section(u'.', -2) keeps the last two dot-separated parts, month and year: "03.07.99" becomes
    // "07.99", while a month-and-year date such as "7.1999" stays whole.
    const QString acquired = rng.bounded(6) == 0 ? QString() : date(rng, 1980, 47).section(u'.', -2);
    // The record number, left out one time in fifty.
    const QString inventory = rng.bounded(50) == 0 ? QString() : QString::number(number);
    // The field widths add up to 188 characters, the blank lead included; the town column is empty
    // one time in twelve even when the brewery names that town.
    QString text = u"  "_s + field(captionText, 32) + field(breweryText, 32)
        + field(rng.bounded(12) == 0 ? QString() : town, 17) + field(land, 17) + field(bestBefore, 12)
        + field(acquired, 12) + field(sponsor(rng), 22) + field(inventory, 6) + field(storage(rng), 17)
        + field(extra(rng), 19);
    if (rng.bounded(20) == 0)  // the line ends after its last character
        return TrimRightSpaces(QStringView(text)).toString();
    if (rng.bounded(500) == 0)  // cut short inside a field
        text.truncate(rng.bounded(3, int(text.size())));
    return text;
}

}  // namespace

QByteArray generateCanList(int records, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    // About 192 bytes per record plus room for the frame lines.
    out.reserve(qsizetype(records) * 192 + 512);
    appendFrameLines(out);
    for (int i = 0; i < records; ++i) {
        // Uniform over any of the word tables, whatever its size.
        const auto pick = [&rng](const auto &words) {
            return QString::fromUtf16(words[rng.bounded(int(words.size()))]);
        };
        // Two of twenty words give at most 400 captions; breweries at most 20.
        QString text = u"  "_s + field(pick(kWords) + u' ' + pick(kWords), 32);
        text += field(u"Brauerei "_s + pick(kWords), 32);
        // One line in twenty stops after the brewery field; continue skips the record number, so
        // the numbers of later lines still count these lines and the number column has gaps.
        if (rng.bounded(20) == 0) {  // a short line: the rest is missing
            out += encodeAnsi(TrimRightSpaces(QStringView(text))) + "\r\n";
            continue;
        }
        text += field(rng.bounded(10) == 0 ? QString() : pick(kPlaces), 17);
        text += field(country(rng), 17);
        // Day, month and a two-digit year 00 to 29, all zero-padded.
        text += field(u"%1.%2.%3"_s.arg(rng.bounded(1, 29), 2, 10, QChar(u'0'))
                          .arg(rng.bounded(1, 13), 2, 10, QChar(u'0'))
                          .arg(rng.bounded(0, 30), 2, 10, QChar(u'0')),
                      12);
        // bounded(90, 125) gives 90 to 124 and % 100 maps it to 90..99 and 00..24, e.g. 103
        // becomes "03".
        text += field(
            u"%1.%2"_s.arg(rng.bounded(1, 13), 2, 10, QChar(u'0')).arg(rng.bounded(90, 125) % 100, 2, 10, QChar(u'0')),
            12);
        text += field(rng.bounded(3) == 0 ? u"Tauschbörse"_s : QString(), 22);
        text += field(QString::number(i + 1), 6);
        text += field(u"Karton %1"_s.arg(rng.bounded(1, 200)), 17);
        text += field(rng.bounded(4) == 0 ? u"0,5 l"_s : u"0,33 l"_s, 19);
        out += encodeAnsi(text) + "\r\n";
    }
    return out;
}

// Same frame and reserve as generateCanList; each record comes from realisticLine, numbered from
// 1.
QByteArray generateRealisticCanList(int records, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    out.reserve(qsizetype(records) * 192 + 512);
    appendFrameLines(out);
    for (int i = 0; i < records; ++i)
        out += encodeAnsi(realisticLine(rng, i + 1)) + "\r\n";
    return out;
}

QByteArray generateList(ListKind kind, int records)
{
    // Always seed 1, so kind and record count alone fix the bytes.
    return kind == ListKind::Realistic ? generateRealisticCanList(records) : generateCanList(records);
}

QString generatedListFile(const QString &folder, int records, ListKind kind)
{
    QDir().mkpath(folder);
    // Named by kind and count, e.g. "real-1000.txt" or "few-1000.txt".
    const QString path =
        QDir(folder).filePath((kind == ListKind::Realistic ? u"real-%1.txt"_s : u"few-%1.txt"_s).arg(records));
    // An existing file of that name is returned as it stands, without being regenerated or
    // checked.
    if (!QFileInfo::exists(path)) {
        // Whole or not at all: a run cut short must not leave a shorter list
        // under the name, which every later run would take as it is.
        QSaveFile file(path);
        // The path is returned whether or not the file could be written.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(generateList(kind, records));
            // The list appears under its name only at commit; until then it sits in a temporary
            // file.
            file.commit();
        }
    }
    return path;
}
