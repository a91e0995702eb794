/*
 * Lets a test compare a writer's whole output as one QByteArray. Each helper runs one writer into
 * a fresh ByteArraySink and takes the bytes, passing the rows, text or database name on unchanged.
 */
#pragma once

#include "kc_writers.h"
#include "kl_bytesink.h"

// The files of the writers as bytes, whole: what a test compares.

inline QByteArray listTextFile(const LoadedText &text)
{
    ByteArraySink out;
    writeListTextFile(text, out);
    return out.take();
}

inline QByteArray utf8CsvFile(const CanView &rows)
{
    ByteArraySink out;
    writeUtf8CsvFile(rows, out);
    return out.take();
}

inline QByteArray fullCsvFile(const CanView &rows)
{
    ByteArraySink out;
    writeFullCsvFile(rows, out);
    return out.take();
}

inline QByteArray semicolonCsvFile(const CanView &rows)
{
    ByteArraySink out;
    writeSemicolonCsvFile(rows, out);
    return out.take();
}

inline QByteArray listDbCsvFile(const CanView &rows, const QString &dbName)
{
    ByteArraySink out;
    writeListDbCsvFile(rows, dbName, out);
    return out.take();
}
