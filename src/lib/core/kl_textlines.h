#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <initializer_list>
#include <iterator>
#include <type_traits>

// The lines of a text in one buffer, each followed by an LF, which no line
// can hold: a line costs its characters and one unit, a blank line one unit,
// instead of an object of its own per line (a million lines of a list, or a
// file of nothing but line ends, would cost many times the file). Lines are
// found by scanning, in order. Copies share the buffer until one changes.
//
// Unit is a UTF-16 unit (TextLines) or a byte of the 8-bit code page
// (AnsiLines, a list file kept as read): one unit per character either way,
// so a line lies at the same offset in both forms of the same text.
template <typename Unit>
class BasicTextLines
{
    static constexpr bool kUtf16 = std::is_same_v<Unit, char16_t>;
    static_assert(kUtf16 || std::is_same_v<Unit, char>);
    using Buffer = std::conditional_t<kUtf16, QString, QByteArray>;

public:
    using View = std::conditional_t<kUtf16, QStringView, QByteArrayView>;

    BasicTextLines() = default;
    // From lists of a few lines. Templates, so that the explicit
    // instantiation of the byte form leaves them out (clang 14 does not for
    // a constrained member).
    template <typename U = Unit>
    requires std::is_same_v<U, char16_t>
    BasicTextLines(const QStringList &lines)  // NOLINT(google-explicit-constructor)
    {
        qsizetype units = 0;
        for (const QString &line : lines)
            units += line.size() + 1;
        reserve(units);
        for (const QString &line : lines)
            append(line);
    }
    template <typename U = Unit>
    requires std::is_same_v<U, char16_t> BasicTextLines(std::initializer_list<QString> lines)
        : BasicTextLines(QStringList(lines))
    {
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The line with that number; found by scanning from the first line, so
    // meant for the frame lines at the top of a list.
    View line(qsizetype number) const;
    QStringList toStringList() const;

    void clear();
    // Room for that many units of lines and line ends, so that a text of a
    // known size is never moved while it grows.
    void reserve(qsizetype units);
    void append(View line);
    void append(const BasicTextLines &lines);
    // Appends a line that write(out) writes at out, which has room for
    // maxUnits units; write returns the end of what it wrote.
    template <typename Write>
    void appendWritten(qsizetype maxUnits, Write &&write)
    {
        const qsizetype start = m_units.size();
        m_units.resize(start + maxUnits + 1);
        Unit *const out = reinterpret_cast<Unit *>(m_units.data()) + start;
        Unit *const end = write(out);
        *end = Unit('\n');
        m_units.truncate(end + 1 - reinterpret_cast<Unit *>(m_units.data()));
        ++m_count;
    }

    // All lines, each followed by its LF; a line's offset into these units
    // stays valid while lines are appended.
    const Unit *units() const { return reinterpret_cast<const Unit *>(m_units.constData()); }
    qsizetype unitCount() const { return m_units.size(); }
    // The line that starts at the offset.
    View lineAt(qsizetype offset) const;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = View;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = View;

        const_iterator() = default;
        const_iterator(const Unit *at, const Unit *end) : m_at(at), m_end(end) { findEnd(); }
        View operator*() const { return View(m_at, m_lineEnd - m_at); }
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
        const Unit *position() const { return m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }

    private:
        void findEnd();

        const Unit *m_at = nullptr;
        const Unit *m_end = nullptr;
        const Unit *m_lineEnd = nullptr;
    };
    const_iterator begin() const { return {units(), units() + unitCount()}; }
    const_iterator end() const { return {units() + unitCount(), units() + unitCount()}; }

    friend bool operator==(const BasicTextLines &a, const BasicTextLines &b)
    {
        return a.m_count == b.m_count && a.m_units == b.m_units;
    }
    friend bool operator==(const BasicTextLines &a, const QStringList &b) requires kUtf16
    {
        return a == BasicTextLines(b);
    }

private:
    Buffer m_units;
    qsizetype m_count = 0;
};

using TextLines = BasicTextLines<char16_t>;
using AnsiLines = BasicTextLines<char>;

extern template class BasicTextLines<char16_t>;
extern template class BasicTextLines<char>;
