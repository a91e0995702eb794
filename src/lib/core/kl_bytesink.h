#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Where the bytes of a file go while they are made, block by block, so that
// a large file is never held whole: a file on disk, standard output, or
// memory. write() throws KvError when the bytes cannot be written.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(QByteArrayView bytes) = 0;
};

// Collects the bytes in memory, for small files and for tests.
class ByteArraySink : public ByteSink
{
public:
    void write(QByteArrayView bytes) override { m_bytes.append(bytes); }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};
