#include "kc_filterindex.h"

#include "kc_filterfold.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <string_view>

namespace {

// Closes each value; no UTF-8 text holds this byte, and no folded word.
constexpr char kValueEnd = '\xFF';

// Below that a second thread costs more than it saves.
constexpr quint32 kHalvesFrom = 20'000;

void appendValues(std::string &out, const CanList::RecordCells &cells)
{
    for (const QStringView cell : cells) {
        appendFolded(out, cell);
        out.push_back(kValueEnd);
    }
}

// Runs work(i) for each part i, every part but the first on a thread of its own.
template <typename Work>
void onEachPart(size_t count, Work &&work)
{
    std::vector<std::future<void>> others;
    for (size_t i = 1; i < count; ++i)
        others.push_back(std::async(std::launch::async, [&work, i] { work(i); }));
    if (count > 0)
        work(0);
    for (std::future<void> &other : others)
        other.get();
}

} // namespace

// One finder per word, made once per filter: the longest word is searched
// through the whole text, the others only in the records where it was found.
class FilterIndex::Words
{
public:
    explicit Words(const QList<QByteArray> &words)
    {
        m_finders.reserve(size_t(words.size()));
        for (const QByteArray &word : words)
            m_finders.emplace_back(std::string_view(word.constData(), size_t(word.size())));
        std::stable_sort(m_finders.begin(), m_finders.end(),
                         [](const Finder &a, const Finder &b) { return a.size() > b.size(); });
    }

    // Where the longest word next occurs in text from position from, or npos.
    size_t findFirst(std::string_view text, size_t from) const { return m_finders.front().find(text, from); }

    bool allIn(std::string_view values, size_t skip = 0) const
    {
        return std::all_of(m_finders.begin() + qsizetype(skip), m_finders.end(),
                           [&](const Finder &finder) { return finder.find(values, 0) != std::string_view::npos; });
    }
    bool othersIn(std::string_view values) const { return allIn(values, 1); }

private:
    class Finder
    {
    public:
        explicit Finder(std::string_view word) : m_word(word), m_searcher(word.begin(), word.end()) {}
        size_t size() const { return m_word.size(); }
        size_t find(std::string_view text, size_t from) const
        {
            if (m_word.size() == 1) {
                const void *hit = std::memchr(text.data() + from, m_word.front(), text.size() - from);
                return hit ? size_t(static_cast<const char *>(hit) - text.data()) : std::string_view::npos;
            }
            const auto hit = std::search(text.begin() + qsizetype(from), text.end(), m_searcher);
            return hit == text.end() ? std::string_view::npos : size_t(hit - text.begin());
        }

    private:
        std::string_view m_word;
        std::boyer_moore_horspool_searcher<std::string_view::const_iterator> m_searcher;
    };

    std::vector<Finder> m_finders;
};

FilterIndex::FilterIndex(const CanList &list)
{
    const auto count = quint32(list.recordCount());
    const quint32 half = count >= kHalvesFrom ? count / 2 : count;
    m_parts.resize(half < count ? 2 : 1);
    onEachPart(m_parts.size(), [&](size_t i) { m_parts[i] = fold(list, i == 0 ? 0 : half, i == 0 ? half : count); });
}

FilterIndex::Part FilterIndex::fold(const CanList &list, quint32 first, quint32 end)
{
    Part part;
    part.first = first;
    part.ends.reserve(end - first);
    for (quint32 record = first; record < end; ++record) {
        appendValues(part.text, list.recordCells(record));
        part.ends.push_back(part.text.size());
    }
    // The text grew by doubling; a million records would keep up to half
    // of it unused for as long as the list lives.
    part.text.shrink_to_fit();
    return part;
}

void FilterIndex::update(const CanList &list, quint32 record)
{
    std::string values;
    appendValues(values, list.recordCells(record));
    m_changed.insert(record, std::move(values));
}

void FilterIndex::match(const QList<QByteArray> &words, std::vector<quint8> &flags, bool narrow) const
{
    const Words finders(words);
    // Changed records are judged by their new values; the parts still hold
    // the old ones, so their verdict is put over the parts' afterwards.
    std::vector<std::pair<quint32, quint8>> changed;
    changed.reserve(size_t(m_changed.size()));
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const bool look = !narrow || flags[it.key()];
        changed.emplace_back(it.key(), quint8(look && finders.allIn(it.value())));
    }
    onEachPart(m_parts.size(), [&](size_t i) {
        matchPart(m_parts[i], finders, flags.data() + m_parts[i].first, narrow);
    });
    for (const auto &[record, flag] : changed)
        flags[record] = flag;
}

void FilterIndex::matchPart(const Part &part, const Words &words, quint8 *flags, bool narrow)
{
    const std::string_view text(part.text);
    const auto values = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : part.ends[i - 1];
        return text.substr(begin, part.ends[i] - begin);
    };
    const size_t count = part.ends.size();
    if (narrow) {
        for (size_t i = 0; i < count; ++i) {
            if (flags[i])
                flags[i] = quint8(words.allIn(values(i)));
        }
        return;
    }
    std::fill(flags, flags + count, quint8(0));
    size_t i = 0;
    for (size_t at = words.findFirst(text, 0); at != std::string_view::npos; at = words.findFirst(text, part.ends[i])) {
        i = size_t(std::upper_bound(part.ends.begin() + qsizetype(i), part.ends.end(), at) - part.ends.begin());
        flags[i] = quint8(words.othersIn(values(i)));
    }
}
