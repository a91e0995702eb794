#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <iterator>

// The lines of a text in one buffer, each followed by an LF, which no line
// can hold: a line costs its characters and one unit, a blank line one unit,
// instead of an object of its own per line (a million lines of a list, or a
// file of nothing but line ends, would cost many times the file). Lines are
// found by scanning, in order. Copies share the buffer until one changes.
class TextLines
{
public:
    TextLines() = default;
    // From lists of a few lines.
    TextLines(const QStringList &lines);  // NOLINT(google-explicit-constructor)
    TextLines(std::initializer_list<QString> lines) : TextLines(QStringList(lines)) {}

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The line with that number; found by scanning from the first line, so
    // meant for the frame lines at the top of a list.
    QStringView line(qsizetype number) const;
    QStringList toStringList() const;

    void clear();
    // Room for that many units of lines and line ends, so that a text of a
    // known size is never moved while it grows.
    void reserve(qsizetype units);
    void append(QStringView line);
    void append(const TextLines &lines);
    // Appends a line that write(out) writes at out, which has room for
    // maxUnits units; write returns the end of what it wrote.
    template <typename Write>
    void appendWritten(qsizetype maxUnits, Write &&write)
    {
        const qsizetype start = m_units.size();
        m_units.resize(start + maxUnits + 1);
        char16_t *const out = reinterpret_cast<char16_t *>(m_units.data()) + start;
        char16_t *const end = write(out);
        *end = u'\n';
        m_units.truncate(end + 1 - reinterpret_cast<char16_t *>(m_units.data()));
        ++m_count;
    }

    // All lines, each followed by its LF; a line's offset into these units
    // stays valid while lines are appended.
    const char16_t *units() const { return reinterpret_cast<const char16_t *>(m_units.constData()); }
    qsizetype unitCount() const { return m_units.size(); }
    // The line that starts at the offset.
    QStringView lineAt(qsizetype offset) const;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringView;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QStringView;

        const_iterator() = default;
        const_iterator(const char16_t *at, const char16_t *end) : m_at(at), m_end(end) { findEnd(); }
        QStringView operator*() const { return QStringView(m_at, m_lineEnd); }
        const_iterator &operator++()
        {
            m_at = m_lineEnd + 1;
            findEnd();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        // The line's offset into units().
        const char16_t *position() const { return m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }

    private:
        void findEnd();

        const char16_t *m_at = nullptr;
        const char16_t *m_end = nullptr;
        const char16_t *m_lineEnd = nullptr;
    };
    const_iterator begin() const { return {units(), units() + unitCount()}; }
    const_iterator end() const { return {units() + unitCount(), units() + unitCount()}; }

    friend bool operator==(const TextLines &a, const TextLines &b)
    {
        return a.m_count == b.m_count && a.m_units == b.m_units;
    }
    friend bool operator==(const TextLines &a, const QStringList &b) { return a == TextLines(b); }

private:
    QString m_units;
    qsizetype m_count = 0;
};
