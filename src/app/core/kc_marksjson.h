#pragma once

#include "kl_textview.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The marks store hands SQLite thousands of rows as one JSON text and reads
// them back the same way: binding or reading each value alone costs the
// driver far more than the rows themselves. The texts are UTF-8.

// Appends the text as a JSON string, in double quotes.
void appendJsonString(QByteArray &out, TextView text);

// Reads JSON from UTF-8 bytes, one value after another: only what the
// store writes and SQLite gives back (whole numbers, strings, arrays of
// strings, separators).
class JsonReader
{
public:
    explicit JsonReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    // Takes the character, after white space; false when another comes.
    bool take(char c);
    bool readInteger(qint64 &value);
    // Appends the string's characters to out.
    bool readString(QString &out);

private:
    void skipSpace();

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};
