#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// A line ends at CR LF, a lone LF or a lone CR (so LF CR is two line ends); a
// final line without a line end is a line; a line end at the very end adds no
// empty line. A NUL character ends the text.
QStringList splitLines(QStringView text);

// Splits text that arrives in pieces into lines by the rules of splitLines,
// so that a large text is never held whole besides its lines.
class LineSplitter
{
public:
    // Adds the next piece of the text; with last set, no more follows.
    void add(QStringView piece, bool last);
    // True once a NUL has ended the text: later pieces do not count.
    bool ended() const { return m_nulLine != 0; }
    qsizetype nulLine() const { return m_nulLine; }
    QStringList takeLines() { return std::move(m_lines); }

private:
    void appendLine(QStringView rest);

    QStringList m_lines;
    QString m_partial;       // the start of a line whose end has not arrived yet
    bool m_afterCr = false;  // the last piece ended with CR: an LF at the start of the next belongs to it
    qsizetype m_nulLine = 0;
};
