#pragma once

#include "kl_lines.h"
#include "kl_textlines.h"
#include "kl_textview.h"

#include <QByteArrayView>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

// What holds the bytes of a list file kept as the file has them, and knows
// whether they are still the file's.
class LinesSource
{
public:
    virtual ~LinesSource() = default;
    // Throws KvError when the file changed since its bytes were taken: what
    // was made of them may be wrong.
    virtual void checkUnchanged() const = 0;
};

// The lines of a list as kept in memory: those of a list file in the 8-bit
// code page (the common case) as its bytes, any other (a file in UTF-8 or
// UTF-16, a download) as UTF-16 units. Either way a line lies at the same
// offset, since both forms hold one unit per character and an LF after each
// line. Copies share the lines until one changes.
//
// A third form holds the bytes of a file in the 8-bit code page as the file
// has them, line ends and all (see fileBytes): a line lies at its offset in
// the file, and the line ends are found by the line rules (findLines).
class ListLines
{
public:
    ListLines() = default;
    ListLines(TextLines lines) : m_utf16(std::move(lines)) {}                     // NOLINT(google-explicit-constructor)
    ListLines(AnsiLines lines) : m_ansi(std::move(lines)), m_form(Form::Ansi) {}  // NOLINT(google-explicit-constructor)
    ListLines(const QStringList &lines) : ListLines(TextLines(lines)) {}          // NOLINT(google-explicit-constructor)
    ListLines(std::initializer_list<QString> lines) : ListLines(TextLines(lines)) {}

    // The text of a file in the 8-bit code page up to its end or a NUL, as
    // the file has it: count is the number of its lines. The source keeps
    // the bytes alive as long as a copy of the lines needs them.
    static ListLines fileBytes(std::shared_ptr<const LinesSource> source, QByteArrayView text, qsizetype count);

    // True for the bytes of the 8-bit code page in lines of their own; then
    // ansi() holds the lines, else utf16() or, for a file's bytes, neither.
    bool isAnsi() const { return m_form == Form::Ansi; }
    // True for a file's bytes as the file has them.
    bool isFileBytes() const { return m_form == Form::FileBytes; }
    const AnsiLines &ansi() const { return m_ansi; }
    const TextLines &utf16() const { return m_utf16; }

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The units of all lines and their line ends.
    qsizetype unitCount() const;
    // The line with that number, found by scanning: for the lines at the top.
    TextView line(qsizetype number) const;
    // The line that starts at the offset.
    TextView lineAt(qsizetype offset) const;
    // The text of a line lying at the offset with that length.
    TextView text(qsizetype offset, qsizetype length) const
    {
        return isBytes() ? TextView::ansi(bytes() + offset, length)
                         : TextView(QStringView(m_utf16.units() + offset, length));
    }
    // Where the unit at the offset lies in memory.
    const void *address(qsizetype offset) const
    {
        return isBytes() ? static_cast<const void *>(bytes() + offset)
                         : static_cast<const void *>(m_utf16.units() + offset);
    }
    qsizetype unitBytes() const { return isBytes() ? 1 : 2; }

    // Calls visit(line, offset) for each line in order, with its offset.
    template <typename Visit>
    void forEachLine(Visit &&visit) const
    {
        switch (m_form) {
        case Form::Ansi:
            for (auto it = m_ansi.begin(); it != m_ansi.end(); ++it)
                visit(TextView::ansi(*it), qsizetype(it.position() - m_ansi.units()));
            break;
        case Form::Utf16:
            for (auto it = m_utf16.begin(); it != m_utf16.end(); ++it)
                visit(TextView(*it), qsizetype(it.position() - m_utf16.units()));
            break;
        case Form::FileBytes:
            // The bytes kept of a file end before its first NUL.
            findLineEnds(m_file.data(), m_file.size(), true, [&](const char *start, qsizetype length) {
                visit(TextView::ansi(start, length), start - m_file.data());
            });
            break;
        }
    }

    QStringList toStringList() const;
    // The lines as UTF-16, the bytes decoded: at the same offsets, except
    // for a file's bytes, whose line ends become one LF each.
    TextLines toUtf16() const;
    // A file's bytes as lines of their own, each with one LF (at other
    // offsets); any other form as it is.
    ListLines withOwnLines() const;

    // Throws KvError when the lines are a file's bytes and the file changed
    // since they were taken.
    void checkSourceUnchanged() const;

    void clear();
    // Appends the lines; where one side is UTF-16, all become UTF-16; a
    // file's bytes become lines of their own first unless there were none.
    void append(const ListLines &lines);

    // Equal when they hold the same lines of text, in whichever form.
    friend bool operator==(const ListLines &a, const ListLines &b);
    friend bool operator==(const ListLines &a, const QStringList &b) { return a == ListLines(b); }

private:
    enum class Form { Utf16, Ansi, FileBytes };
    bool isBytes() const { return m_form != Form::Utf16; }
    const char *bytes() const { return m_form == Form::Ansi ? m_ansi.units() : m_file.data(); }

    AnsiLines m_ansi;
    TextLines m_utf16;
    std::shared_ptr<const LinesSource> m_source;
    QByteArrayView m_file;
    qsizetype m_fileLines = 0;
    Form m_form = Form::Utf16;
};
