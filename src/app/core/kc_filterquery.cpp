#include "kc_filterquery.h"

#include "kc_columns.h"
#include "kc_filterfold.h"
#include "kc_marks.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Comparing every previous condition with every new one is quadratic; past
// this many pairs a fresh search is cheaper than the comparison.
constexpr size_t kMostNarrowingPairs = 1 << 16;

// A text of a few conditions is checked for repeats one by one; a pasted
// text of thousands through a set.
constexpr size_t kFewTerms = 16;

struct ColumnName
{
    QByteArray folded;
    int column;
};

const std::vector<ColumnName> &columnNames()
{
    // The four-column CSV file names three of them shorter.
    static const std::vector<ColumnName> names = [] {
        std::vector<ColumnName> made;
        for (int column = 0; column < ColumnCount; ++column)
            made.push_back({foldForFilter(columnHeader(column)), column});
        made.push_back({foldForFilter(u"Bezeichnung"), ColCaption});
        made.push_back({foldForFilter(u"Ort"), ColPlace});
        made.push_back({foldForFilter(u"Land"), ColCountry});
        return made;
    }();
    return names;
}

// The columns of the marks, named only where no column of the list is: so
// "zus:" still names "Zusatzinformationen", "zust:" names "Zustand".
const std::vector<ColumnName> &markColumnNames()
{
    static const std::vector<ColumnName> names = [] {
        std::vector<ColumnName> made;
        for (int column = ColStatus; column < MarkColumnEnd; ++column)
            made.push_back({foldForFilter(markColumnHeader(column)), column});
        return made;
    }();
    return names;
}

int columnNamedAmong(const QByteArray &folded, const std::vector<ColumnName> &names)
{
    int found = -1;
    for (const ColumnName &known : names) {
        if (!known.folded.startsWith(folded) || known.column == found)
            continue;
        if (found >= 0)
            return -2;
        found = known.column;
    }
    return found;
}

// Reads the terms of a text one after the other.
class TermReader
{
public:
    explicit TermReader(QStringView text) : m_text(text) {}

    // The next term; false at the end of the text. A term with nothing to
    // find comes back with an empty text. A name before a colon that names
    // no one column comes back in missed; else missed is empty.
    bool next(FilterTerm &term, bool &quoted, QStringView *missed = nullptr)
    {
        if (missed)
            *missed = {};
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
        if (m_at == m_text.size())
            return false;
        term = {};
        // A lone "-" is a word of its own.
        if (m_text[m_at] == u'-' && m_at + 1 < m_text.size() && !m_text[m_at + 1].isSpace()) {
            term.exclude = true;
            ++m_at;
        }
        if (m_text[m_at] != u'"') {
            const qsizetype end = wordEnd();
            const qsizetype colon = m_text.sliced(m_at, end - m_at).indexOf(u':');
            if (colon > 0) {
                const int column = filterColumnNamed(m_text.sliced(m_at, colon));
                if (column >= 0) {
                    term.column = column;
                    m_at += colon + 1;
                } else if (missed) {
                    *missed = m_text.sliced(m_at, colon);
                }
            }
        }
        quoted = m_at < m_text.size() && m_text[m_at] == u'"';
        term.text = foldForFilter(quoted ? phrase() : word());
        return true;
    }

private:
    qsizetype wordEnd() const
    {
        qsizetype end = m_at;
        while (end < m_text.size() && !m_text[end].isSpace())
            ++end;
        return end;
    }

    QStringView word()
    {
        const qsizetype start = m_at;
        m_at = wordEnd();
        return m_text.sliced(start, m_at - start);
    }

    // Up to the closing quote, or to the end of the text while it is still
    // being typed.
    QStringView phrase()
    {
        const qsizetype start = m_at + 1;
        qsizetype close = m_text.indexOf(u'"', start);
        if (close < 0)
            close = m_text.size();
        m_at = std::min(close + 1, m_text.size());
        return m_text.sliced(start, close - start);
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

// Whether a row that holds new holds previous as well.
bool follows(const FilterTerm &previous, const FilterTerm &now)
{
    if (previous.column != now.column || previous.exclude != now.exclude)
        return false;
    if (previous.column >= 0)
        return previous.text == now.text;
    return previous.exclude ? previous.text.contains(now.text) : now.text.contains(previous.text);
}

}  // namespace

size_t qHash(const FilterTerm &term, size_t seed)
{
    return qHashMulti(seed, term.text, term.column, term.exclude);
}

namespace {

// The columns whose header or short name starts with the name, in column order.
std::vector<int> columnsStartingWith(QStringView name)
{
    const QByteArray folded = foldForFilter(name);
    std::vector<int> found;
    if (folded.isEmpty())
        return found;
    for (const ColumnName &known : columnNames()) {
        if (known.folded.startsWith(folded) && std::find(found.begin(), found.end(), known.column) == found.end())
            found.push_back(known.column);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

int filterColumnNamed(QStringView name)
{
    const QByteArray folded = foldForFilter(name);
    if (folded.isEmpty())
        return -1;
    const int found = columnNamedAmong(folded, columnNames());
    if (found != -1)
        return std::max(found, -1);
    return std::max(columnNamedAmong(folded, markColumnNames()), -1);
}

std::vector<FilterColumnMiss> filterColumnMisses(QStringView text)
{
    std::vector<FilterColumnMiss> misses;
    TermReader reader(text);
    FilterTerm term;
    bool quoted = false;
    QStringView missed;
    while (reader.next(term, quoted, &missed)) {
        if (missed.isEmpty() || !missed.front().isLetter())
            continue;
        FilterColumnMiss miss{missed.toString(), columnsStartingWith(missed)};
        if (std::find(misses.begin(), misses.end(), miss) == misses.end())
            misses.push_back(std::move(miss));
    }
    return misses;
}

QString filterColumnNotice(QStringView text)
{
    QStringList said;
    for (const FilterColumnMiss &miss : filterColumnMisses(text)) {
        if (miss.columns.empty()) {
            said.append(
                QCoreApplication::translate("FilterQuery", "„%1“ ist keine Spalte – als Text gesucht").arg(miss.name));
            continue;
        }
        QStringList headers;
        for (const int column : miss.columns)
            headers.append(columnHeader(column));
        const QString last = headers.takeLast();
        said.append(QCoreApplication::translate("FilterQuery", "„%1“ kann %2 oder %3 sein – als Text gesucht")
                        .arg(miss.name, headers.join(u", "_s), last));
    }
    return said.join(u"; "_s);
}

FilterTerms parseFilterText(QStringView text)
{
    FilterTerms terms;
    QSet<FilterTerm> seen;
    TermReader reader(text);
    FilterTerm term;
    bool quoted = false;
    while (reader.next(term, quoted)) {
        // An empty value in quotes is a value: the cans without one.
        const bool findsSomething = !term.text.isEmpty() || (quoted && term.column >= 0);
        if (!findsSomething)
            continue;
        if (terms.size() < kFewTerms) {
            if (std::find(terms.begin(), terms.end(), term) != terms.end())
                continue;
        } else {
            if (seen.isEmpty())
                seen = QSet<FilterTerm>(terms.begin(), terms.end());
            if (seen.contains(term))
                continue;
            seen.insert(term);
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

bool narrowsFilter(const FilterTerms &terms, const FilterTerms &previous)
{
    if (previous.empty() || previous.size() * terms.size() > kMostNarrowingPairs)
        return false;
    return std::all_of(previous.begin(), previous.end(), [&](const FilterTerm &old) {
        return std::any_of(terms.begin(), terms.end(), [&](const FilterTerm &now) { return follows(old, now); });
    });
}
