#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

// Many words found in one pass over a text, however many there are
// (Aho-Corasick): a filter text pasted from elsewhere may hold thousands,
// and looking for each of them in turn costs a pass per word.
class WordAutomaton
{
public:
    static constexpr qint32 kNoWord = -1;

    // The words must be distinct and not empty. With dense, steps go
    // through a table of every state and byte, when that table stays small:
    // faster on long texts.
    explicit WordAutomaton(const std::vector<std::string_view> &words, bool dense = false);

    using State = quint32;
    static constexpr State kStart = 0;

    State step(State state, char byte) const;
    // The longest word that the text read up to the state ends with;
    // kNoWord when none does.
    qint32 longestWordAt(State state) const { return m_states[state].output; }
    // The next shorter word that a word ends with; kNoWord when none.
    qint32 shorterWord(qint32 word) const { return m_shorter[size_t(word)]; }

    // Reads the text and calls found(word) with the longest word that ends
    // at each byte where one does, until found returns true; returns whether
    // it did.
    template <typename Found>
    bool scan(std::string_view text, Found &&found) const
    {
        if (m_dense.empty()) {
            State state = kStart;
            for (const char c : text) {
                state = step(state, c);
                const qint32 word = m_states[state].output;
                if (word != kNoWord && found(word))
                    return true;
            }
            return false;
        }
        // One load per byte: the table's entries carry whether a word ends
        // in the state they lead to. At the start, the bytes that begin no
        // word are passed over without a step; most bytes of a row are such.
        const State *table = m_dense.data();
        const quint8 *classOf = m_classOf.data();
        const char *at = text.data();
        const char *const end = at + text.size();
        State next = kStart;
        while (at != end) {
            if (next == kStart) {
                at = m_onlyFirstByte >= 0
                    ? static_cast<const char *>(std::memchr(at, m_onlyFirstByte, size_t(end - at)))
                    : std::find_if(at, end, [this](char c) { return m_startsWord[quint8(c)]; });
                if (at == nullptr || at == end)
                    return false;
            }
            next = table[(next & kStateMask) * m_classes + classOf[static_cast<quint8>(*at++)]];
            if ((next & kEndsWord) != 0 && found(m_states[next & kStateMask].output))
                return true;
        }
        return false;
    }

private:
    struct Node
    {
        State fail = kStart;
        qint32 word = kNoWord;
        qint32 output = kNoWord;
        quint32 firstEdge = 0;  // its edges, ascending by byte, up to the next node's
    };
    struct Edge
    {
        quint8 byte;
        State to;
    };
    // In the table, the high bit of a state tells that a word ends in it.
    static constexpr State kEndsWord = State(1) << 31;
    static constexpr State kStateMask = kEndsWord - 1;

    State child(State state, quint8 byte) const;
    void makeDense(const std::vector<State> &breadthFirst);

    std::vector<Node> m_states;  // one more at the end closes the edges
    std::vector<Edge> m_edges;
    std::vector<qint32> m_shorter;  // per word
    std::array<State, 256> m_fromStart{};
    // The table: per state, the next state for each class of bytes; class 0
    // is every byte no word holds, and leads back to the start.
    std::array<quint8, 256> m_classOf{};
    quint32 m_classes = 0;
    std::vector<State> m_dense;
    // The bytes that begin a word; the one byte when all begin with it, else -1.
    std::array<bool, 256> m_startsWord{};
    int m_onlyFirstByte = -1;
};

// Of distinct words, those that no other of them holds (Outermost: a row
// that holds a word holds every word within it), or those that hold no other
// (Innermost: a row without a word is without every word that holds it).
enum class WordsKept { Outermost, Innermost };
std::vector<std::string_view> reducedWords(const std::vector<std::string_view> &words, WordsKept kept);

// Whether a text holds all of a set of words, none of which holds another,
// in one pass over it.
class AllWordsFinder
{
public:
    explicit AllWordsFinder(const std::vector<std::string_view> &words);

    size_t wordCount() const { return m_count; }
    // seen is the caller's, one per thread, so that the finder can be shared.
    bool allIn(std::string_view text, std::vector<quint32> &seen) const;
    bool anyIn(std::string_view text) const;

private:
    WordAutomaton m_automaton;
    size_t m_count;
};
