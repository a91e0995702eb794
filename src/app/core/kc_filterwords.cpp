#include "kc_filterwords.h"

#include <algorithm>
#include <numeric>

namespace {

// The table of a dense automaton stays below this many entries (64 MiB),
// which the words of any text the filter field holds (32 767 characters)
// stay below; past it, steps follow the edges and failure links instead.
constexpr size_t kMostDenseEntries = size_t(1) << 24;

// Up to this many words, comparing each with each is cheaper than making an
// automaton of them (no allocation at all).
constexpr size_t kPairwiseWords = 16;

quint8 byteOf(char c)
{
    return static_cast<quint8>(c);
}

}  // namespace

WordAutomaton::WordAutomaton(const std::vector<std::string_view> &words, bool dense)
{
    // Inserted in byte order, each word leaves the trie's path of the one
    // before where they differ: the nodes are made without looking up an
    // edge, and the edges of a node come in ascending order.
    std::vector<size_t> order(words.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return words[a] < words[b]; });
    struct Made
    {
        State parent;
        quint8 byte;
    };
    std::vector<Made> made{{kStart, 0}};
    std::vector<qint32> wordOf{kNoWord};
    std::vector<State> path{kStart};  // the nodes of the previous word's bytes
    std::string_view previous;
    for (const size_t w : order) {
        const std::string_view word = words[w];
        const size_t shared =
            size_t(std::mismatch(word.begin(), word.end(), previous.begin(), previous.end()).first - word.begin());
        path.resize(shared + 1);
        for (size_t i = shared; i < word.size(); ++i) {
            made.push_back({path.back(), byteOf(word[i])});
            wordOf.push_back(kNoWord);
            path.push_back(State(made.size() - 1));
        }
        wordOf[path.back()] = qint32(w);
        previous = word;
    }

    // The edges grouped by their node, in the order made: ascending bytes.
    m_states.resize(made.size() + 1);
    for (size_t s = 1; s < made.size(); ++s)
        ++m_states[made[s].parent + 1].firstEdge;
    for (size_t s = 1; s < m_states.size(); ++s)
        m_states[s].firstEdge += m_states[s - 1].firstEdge;
    m_edges.resize(made.size() - 1);
    std::vector<quint32> filled(made.size(), 0);
    for (size_t s = 1; s < made.size(); ++s) {
        const State parent = made[s].parent;
        m_edges[m_states[parent].firstEdge + filled[parent]++] = {made[s].byte, State(s)};
    }
    for (size_t s = 0; s < made.size(); ++s)
        m_states[s].word = wordOf[s];

    m_fromStart.fill(kStart);
    for (quint32 e = m_states[kStart].firstEdge; e < m_states[kStart + 1].firstEdge; ++e) {
        m_fromStart[m_edges[e].byte] = m_edges[e].to;
        m_startsWord[m_edges[e].byte] = true;
    }
    if (m_states[kStart + 1].firstEdge - m_states[kStart].firstEdge == 1)
        m_onlyFirstByte = m_edges[m_states[kStart].firstEdge].byte;

    // Failure links and outputs, breadth first: a node's link is shallower
    // than the node, so it is done before.
    std::vector<State> queue{kStart};
    queue.reserve(made.size());
    for (size_t q = 0; q < queue.size(); ++q) {
        const State s = queue[q];
        Node &node = m_states[s];
        node.output = node.word != kNoWord ? node.word : (s == kStart ? kNoWord : m_states[node.fail].output);
        for (quint32 e = node.firstEdge; e < m_states[s + 1].firstEdge; ++e) {
            const Edge edge = m_edges[e];
            m_states[edge.to].fail = s == kStart ? kStart : step(node.fail, char(edge.byte));
            queue.push_back(edge.to);
        }
    }
    m_shorter.assign(words.size(), kNoWord);
    for (size_t s = 1; s < made.size(); ++s) {
        if (m_states[s].word != kNoWord)
            m_shorter[size_t(m_states[s].word)] = m_states[m_states[s].fail].output;
    }

    if (dense)
        makeDense(queue);
}

void WordAutomaton::makeDense(const std::vector<State> &breadthFirst)
{
    m_classes = 1;
    for (const Edge &edge : m_edges) {
        if (m_classOf[edge.byte] == 0)
            m_classOf[edge.byte] = quint8(m_classes++);
        // Every byte has a class of its own: the table would be no smaller.
        if (m_classes > 255)
            return;
    }
    const size_t states = m_states.size() - 1;
    if (states * m_classes > kMostDenseEntries || states > kStateMask)
        return;
    std::array<quint8, 256> byteOfClass{};
    for (int b = 0; b < 256; ++b)
        byteOfClass[m_classOf[size_t(b)]] = quint8(b);
    // In breadth-first order the row of a node's failure link is ready
    // before the node's: where the node has no edge, it steps as its link.
    const auto entry = [&](State to) { return m_states[to].output != kNoWord ? to | kEndsWord : to; };
    std::vector<State> table(states * m_classes, kStart);
    for (const State s : breadthFirst) {
        State *row = table.data() + size_t(s) * m_classes;
        const State *linkRow = table.data() + size_t(m_states[s].fail) * m_classes;
        for (quint32 c = 1; c < m_classes; ++c)
            row[c] = s == kStart ? entry(m_fromStart[byteOfClass[c]]) : linkRow[c];
        for (quint32 e = m_states[s].firstEdge; e < m_states[s + 1].firstEdge; ++e)
            row[m_classOf[m_edges[e].byte]] = entry(m_edges[e].to);
    }
    m_dense = std::move(table);
}

WordAutomaton::State WordAutomaton::child(State state, quint8 byte) const
{
    const Edge *first = m_edges.data() + m_states[state].firstEdge;
    const Edge *last = m_edges.data() + m_states[state + 1].firstEdge;
    const Edge *found = std::lower_bound(first, last, byte, [](const Edge &e, quint8 b) { return e.byte < b; });
    return found != last && found->byte == byte ? found->to : kStart;
}

WordAutomaton::State WordAutomaton::step(State state, char byte) const
{
    const quint8 b = byteOf(byte);
    if (!m_dense.empty())
        return m_dense[state * m_classes + m_classOf[b]] & kStateMask;
    while (state != kStart) {
        const State next = child(state, b);
        if (next != kStart)
            return next;
        state = m_states[state].fail;
    }
    return m_fromStart[b];
}

std::vector<std::string_view> reducedWords(const std::vector<std::string_view> &words, WordsKept kept)
{
    if (words.size() < 2)
        return words;
    if (words.size() <= kPairwiseWords) {
        quint32 dropped = 0;
        for (size_t outer = 0; outer < words.size(); ++outer) {
            for (size_t inner = 0; inner < words.size(); ++inner) {
                if (inner != outer && words[outer].find(words[inner]) != std::string_view::npos)
                    dropped |= quint32(1) << (kept == WordsKept::Outermost ? inner : outer);
            }
        }
        std::vector<std::string_view> reduced;
        for (size_t w = 0; w < words.size(); ++w) {
            if ((dropped & (quint32(1) << w)) == 0)
                reduced.push_back(words[w]);
        }
        return reduced;
    }
    const WordAutomaton automaton(words);
    std::vector<bool> dropped(words.size(), false);
    // Where a word ends inside another, only the longest that ends there is
    // looked at: the shorter ones end inside it, and are found when it is
    // read.
    for (size_t w = 0; w < words.size(); ++w) {
        WordAutomaton::State state = WordAutomaton::kStart;
        for (const char c : words[w]) {
            state = automaton.step(state, c);
            qint32 found = automaton.longestWordAt(state);
            if (found == qint32(w))
                found = automaton.shorterWord(found);
            if (found == WordAutomaton::kNoWord)
                continue;
            if (kept == WordsKept::Outermost) {
                dropped[size_t(found)] = true;
            } else {
                dropped[w] = true;
                break;
            }
        }
    }
    std::vector<std::string_view> reduced;
    for (size_t w = 0; w < words.size(); ++w) {
        if (!dropped[w])
            reduced.push_back(words[w]);
    }
    return reduced;
}

AllWordsFinder::AllWordsFinder(const std::vector<std::string_view> &words)
    : m_automaton(words, true), m_count(words.size())
{
}

bool AllWordsFinder::allIn(std::string_view text, std::vector<quint32> &seen) const
{
    if (m_count == 0)
        return true;
    // seen holds per word the pass that last found it, and the pass behind.
    if (seen.size() != m_count + 1)
        seen.assign(m_count + 1, 0);
    quint32 &pass = seen[m_count];
    if (++pass == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        pass = 1;
    }
    size_t missing = m_count;
    // No word holds another: the longest word that ends at a byte is the
    // only one.
    return m_automaton.scan(text, [&](qint32 word) {
        if (seen[size_t(word)] == pass)
            return false;
        seen[size_t(word)] = pass;
        return --missing == 0;
    });
}

bool AllWordsFinder::anyIn(std::string_view text) const
{
    return m_automaton.scan(text, [](qint32) { return true; });
}
