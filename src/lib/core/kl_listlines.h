#pragma once

#include "kl_textlines.h"
#include "kl_textview.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

// The lines of a list as kept in memory: those of a list file in the 8-bit
// code page (the common case) as its bytes, any other (a file in UTF-8 or
// UTF-16, a download) as UTF-16 units. Either way a line lies at the same
// offset, since both forms hold one unit per character and an LF after each
// line. Copies share the lines until one changes.
class ListLines
{
public:
    ListLines() = default;
    ListLines(TextLines lines) : m_utf16(std::move(lines)) {}                 // NOLINT(google-explicit-constructor)
    ListLines(AnsiLines lines) : m_ansi(std::move(lines)), m_isAnsi(true) {}  // NOLINT(google-explicit-constructor)
    ListLines(const QStringList &lines) : ListLines(TextLines(lines)) {}      // NOLINT(google-explicit-constructor)
    ListLines(std::initializer_list<QString> lines) : ListLines(TextLines(lines)) {}

    // True for the bytes of the 8-bit code page; then ansi() holds the
    // lines, else utf16().
    bool isAnsi() const { return m_isAnsi; }
    const AnsiLines &ansi() const { return m_ansi; }
    const TextLines &utf16() const { return m_utf16; }

    qsizetype size() const { return m_isAnsi ? m_ansi.size() : m_utf16.size(); }
    bool isEmpty() const { return size() == 0; }
    // The units of all lines and their line ends.
    qsizetype unitCount() const { return m_isAnsi ? m_ansi.unitCount() : m_utf16.unitCount(); }
    // The line with that number, found by scanning: for the lines at the top.
    TextView line(qsizetype number) const;
    // The line that starts at the offset.
    TextView lineAt(qsizetype offset) const;
    // The text of a line lying at the offset with that length.
    TextView text(qsizetype offset, qsizetype length) const
    {
        return m_isAnsi ? TextView::ansi(m_ansi.units() + offset, length)
                        : TextView(QStringView(m_utf16.units() + offset, length));
    }
    // Where the unit at the offset lies in memory.
    const void *address(qsizetype offset) const
    {
        return m_isAnsi ? static_cast<const void *>(m_ansi.units() + offset)
                        : static_cast<const void *>(m_utf16.units() + offset);
    }
    qsizetype unitBytes() const { return m_isAnsi ? 1 : 2; }

    // Calls visit(line, offset) for each line in order, with its offset.
    template <typename Visit>
    void forEachLine(Visit &&visit) const
    {
        if (m_isAnsi) {
            for (auto it = m_ansi.begin(); it != m_ansi.end(); ++it)
                visit(TextView::ansi(*it), qsizetype(it.position() - m_ansi.units()));
        } else {
            for (auto it = m_utf16.begin(); it != m_utf16.end(); ++it)
                visit(TextView(*it), qsizetype(it.position() - m_utf16.units()));
        }
    }

    QStringList toStringList() const;
    // The lines as UTF-16, the bytes decoded: at the same offsets.
    TextLines toUtf16() const;

    void clear();
    // Appends the lines; where one side is UTF-16, all become UTF-16.
    void append(const ListLines &lines);

    // Equal when they hold the same lines of text, in whichever form.
    friend bool operator==(const ListLines &a, const ListLines &b);
    friend bool operator==(const ListLines &a, const QStringList &b) { return a == ListLines(b); }

private:
    AnsiLines m_ansi;
    TextLines m_utf16;
    bool m_isAnsi = false;
};
