#include "kc_downloaddecoder.h"

#include <QByteArray>
#include <QList>

#include <zlib.h>

#include <utility>

namespace {

constexpr uInt kOutputPiece = 64 * 1024;

}  // namespace

struct ContentDecoder::Stream
{
    z_stream z{};
    bool started = false;  // the zlib stream was set up
    bool ended = false;    // a stream came to its end and nothing followed yet
    QByteArray head;       // a deflate body's first byte, until the second shows its format
    ~Stream()
    {
        if (started)
            inflateEnd(&z);
    }
};

ContentDecoder::ContentDecoder(QByteArrayView contentEncoding)
{
    // A list of codings, the first applied first; "identity" changes nothing.
    QList<QByteArray> codings;
    for (const QByteArray &part : contentEncoding.toByteArray().split(',')) {
        const QByteArray coding = part.trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity")
            codings.append(coding);
    }
    if (codings.isEmpty())
        return;
    if (codings.size() == 1 && (codings.first() == "gzip" || codings.first() == "x-gzip"))
        m_coding = Coding::Gzip;
    else if (codings.size() == 1 && codings.first() == "deflate")
        m_coding = Coding::Deflate;
    else
        m_coding = Coding::Unknown;
    if (m_coding != Coding::Unknown)
        m_stream = std::make_unique<Stream>();
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::decode(QByteArrayView piece, const Output &output)
{
    switch (m_coding) {
    case Coding::Unknown:
        return false;
    case Coding::Identity:
        return piece.isEmpty() || output(piece);
    case Coding::Gzip:
    case Coding::Deflate:
        break;
    }
    z_stream &z = m_stream->z;
    QByteArray joined;
    if (!m_stream->started) {
        if (piece.isEmpty())
            return true;
        // "deflate" means the zlib format, but servers also send the bare
        // deflate data: its first two bytes are no valid zlib header. They
        // may come in two pieces.
        int windowBits = MAX_WBITS + 16;
        if (m_coding == Coding::Deflate) {
            if (!m_stream->head.isEmpty()) {
                joined = std::exchange(m_stream->head, {});
                joined.append(piece);
                piece = joined;
            }
            if (piece.size() < 2) {
                m_stream->head = piece.toByteArray();
                return true;
            }
            const bool zlibHeader =
                (uchar(piece[0]) & 0x0F) == Z_DEFLATED && ((uchar(piece[0]) << 8) | uchar(piece[1])) % 31 == 0;
            windowBits = zlibHeader ? MAX_WBITS : -MAX_WBITS;
        }
        if (inflateInit2(&z, windowBits) != Z_OK)
            return false;
        m_stream->started = true;
    }
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
    z.avail_in = uInt(piece.size());
    QByteArray out(kOutputPiece, Qt::Uninitialized);
    for (;;) {
        if (m_stream->ended) {
            if (z.avail_in == 0)
                return true;
            // Only gzip knows members one after another.
            if (m_coding != Coding::Gzip || inflateReset(&z) != Z_OK)
                return false;
            m_stream->ended = false;
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = kOutputPiece;
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        const qsizetype produced = kOutputPiece - z.avail_out;
        if (produced > 0 && !output(QByteArrayView(out.constData(), produced)))
            return false;
        if (result == Z_STREAM_END)
            m_stream->ended = true;
        else if (z.avail_out != 0)
            return true;  // all input taken, nothing more to give
    }
}

bool ContentDecoder::complete() const
{
    switch (m_coding) {
    case Coding::Identity:
        return true;
    case Coding::Unknown:
        return false;
    case Coding::Gzip:
    case Coding::Deflate:
        break;
    }
    // A body of no bytes at all is empty, not cut off.
    return (!m_stream->started && m_stream->head.isEmpty()) || m_stream->ended;
}
