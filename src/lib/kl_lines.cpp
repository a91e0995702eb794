/*
 * Splits UTF-16 text into lines as it arrives: add scans each piece up to its first NUL for CR and
 * LF, hands every finished line to appendLine and keeps the unfinished tail in m_partial for the
 * next piece. splitLines runs it once over the whole text with last set.
 */
#include "kl_lines.h"

#include <algorithm>
#include <utility>

namespace {

qsizetype lengthBeforeNul(const char16_t *p, qsizetype n)
{
    return std::find(p, p + n, u'\0') - p;
}

} // namespace

void LineSplitter::add(QStringView piece, bool last)
{
    if (ended())
        return;
    const char16_t *p = piece.utf16();
    const qsizetype n = lengthBeforeNul(p, piece.size());
    const bool nul = n < piece.size();
    qsizetype i = 0;
    // An empty piece keeps a pending CR pending; otherwise an LF opening this piece completes the
    // CR that ended the previous one.
    if (m_afterCr && n > 0) {
        m_afterCr = false;
        if (p[0] == u'\n')
            i = 1;
    }
    qsizetype start = i;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c != u'\r' && c != u'\n')
            continue;
        appendLine(QStringView(p + start, i - start));
        if (c == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n')
                ++i;
            else if (i + 1 == n)
                m_afterCr = true;
        }
        start = i + 1;
    }
    m_partial.append(QStringView(p + start, n - start));
    if (nul)
        m_nulLine = m_lines.size() + 1;
    if ((last || nul) && !m_partial.isEmpty())
        appendLine({});
}

void LineSplitter::appendLine(QStringView rest)
{
    if (m_partial.isEmpty()) {
        m_lines.append(rest.toString());
        return;
    }
    m_partial.append(rest);
    m_lines.append(std::exchange(m_partial, QString()));
}

QStringList splitLines(QStringView text)
{
    LineSplitter splitter;
    splitter.add(text, true);
    return splitter.takeLines();
}
