#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>

// Copies the bytes and returns the end of the copy. An empty view may have no
// data at all, which memcpy must not be given.
inline char *copyBytes(char *d, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(d, bytes.data(), size_t(bytes.size()));
    return d + bytes.size();
}

// Bytes written through a raw cursor: a million rows of ten cells make tens
// of millions of small writes, too many for the checks of QByteArray's
// append on each. The writers fill one block at a time and pass it on.
class ByteBuffer
{
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    // The cursor, with room for at least n bytes behind it.
    char *room(qsizetype n)
    {
        if (m_end - m_cursor < n)
            grow(n);
        return m_cursor;
    }
    void advance(char *to) { m_cursor = to; }

    void append(QByteArrayView bytes) { m_cursor = copyBytes(room(bytes.size()), bytes); }

    qsizetype size() const { return m_cursor - m_begin; }
    QByteArrayView bytes() const { return {m_begin, size()}; }
    // Empties the buffer and keeps its memory for the next block.
    void clear() { m_cursor = m_begin; }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = size();
        m_bytes.resize(std::max(2 * m_bytes.size(), used + n + 4096));
        m_begin = m_bytes.data();
        m_cursor = m_begin + used;
        m_end = m_begin + m_bytes.size();
    }

    QByteArray m_bytes;
    char *m_begin = nullptr;
    char *m_cursor = nullptr;
    char *m_end = nullptr;
};
