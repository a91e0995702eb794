/*
 * Writes marks to CSV and reads them back. marksCsv emits UTF-8 with a byte order mark, a header
 * row of the ten list columns plus five mark columns, and one fully quoted line per mark.
 * readMarksCsv checks the file and passes its bytes to parseMarksCsv, which decodes them and
 * streams records through splitCsv into a callback that checks the header and each row. Reading
 * stops at the first refused row or misplaced quote, and any failure yields no rows and one error
 * text.
 */
#include "kc_markscsv.h"

#include "kl_fileio.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// The ten list values plus Status, Anzahl, Zustand, Notiz and Ohne Dose, as headers() names them.
constexpr int kFields = ColumnCount + 5;

QString tr(const char *text)
{
    return QCoreApplication::translate("MarksCsv", text);
}

QStringList headers()
{
    QStringList names;
    for (int column = 0; column < ColumnCount; ++column)
        names.append(columnHeader(column));
    names << tr("Status") << tr("Anzahl") << tr("Zustand") << tr("Notiz") << tr("Ohne Dose");
    return names;
}

QString notMarksFile(const QString &path, const QString &why)
{
    return tr("Die Datei %1 ist keine Markierungsdatei von kelvraCan: %2").arg(displayPath(path), why);
}

QString tooLarge()
{
    // Shifting by 20 gives whole megabytes, rounded down: a limit of 8 << 20 bytes reads "8 MB".
    return tr("Sie ist größer als %1 MB.").arg(kMaxMarksCsvBytes >> 20);
}

void appendLine(QByteArray &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append('"');
        // Every field is quoted and inner quotes are doubled, so a"b is written as "a""b" and
        // commas or line breaks inside stay in the field.
        out.append(QString(fields[i]).replace(u'"', u"\"\""_s).toUtf8());
        out.append('"');
    }
    out.append("\r\n");
}

// Splits the text into records of fields by the rules of CSV and hands
// each to take as it ends, so that a million records are never held at
// once: a field in double quotes may hold commas, line breaks and doubled
// quotes. False for a quote in the middle of a field or one left open, or
// when take refuses a record.
template <typename Take>
bool splitCsv(QStringView text, Take &&take, qsizetype &badLine)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    qsizetype line = 1;
    qsizetype quoteLine = 1;  // where the quoted field began
    qsizetype i = 0;
    const auto endRecord = [&] {
        fields.append(field);
        const bool taken = take(fields);
        fields.clear();
        field.clear();
        wasQuoted = false;
        return taken;
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, "" is one literal quote; a lone quote closes the field.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field.append(u'"');
                    i += 2;
                    continue;
                }
                quoted = false;
            } else {
                // Lines are counted inside quoted fields too, so a later error names the line of
                // the file and not of the record.
                if (c == u'\n')
                    ++line;
                field.append(c);
            }
            ++i;
            continue;
        }
        if (c == u'"') {
            // A quote may only open an empty field that has not been quoted yet; "ab"c" or a
            // second quoted part is refused.
            if (!field.isEmpty() || wasQuoted) {
                badLine = line;
                return false;
            }
            quoted = true;
            wasQuoted = true;
            quoteLine = line;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            wasQuoted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one break, so a file written by marksCsv does not yield an empty
            // record between its lines.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (!endRecord())
                return false;
            ++line;
        } else if (wasQuoted) {
            badLine = line;
            return false;
        } else {
            field.append(c);
        }
        ++i;
    }
    if (quoted) {
        badLine = quoteLine;
        return false;
    }
    // A last record without a closing line break is still handed on; a text ending in a break adds
    // no empty record.
    if (!field.isEmpty() || !fields.isEmpty() || wasQuoted)
        return endRecord();
    return true;
}

}  // namespace

QByteArray marksCsv(const std::vector<MarksCsvRow> &rows)
{
    QByteArray out("\xEF\xBB\xBF");
    appendLine(out, headers());
    QStringList fields;
    for (const MarksCsvRow &row : rows) {
        fields.clear();
        for (const QString &value : row.mark.values)
            fields.append(value);
        fields << statusName(row.mark.status)
               << (row.mark.status == MarkStatus::Double ? QString::number(row.mark.count) : QString())
               << row.mark.grade << row.mark.note << (row.withoutCan ? tr("ja") : QString());
        appendLine(out, fields);
    }
    return out;
}

MarksCsvRead parseMarksCsv(const QByteArray &bytes, const QString &path)
{
    MarksCsvRead read;
    // Clears the rows so that a failed read never returns the rows taken before the refusal.
    const auto fail = [&](const QString &why) {
        read.rows.clear();
        read.error = notMarksFile(path, why);
        return read;
    };
    if (bytes.size() > kMaxMarksCsvBytes)
        return fail(tooLarge());
    QByteArrayView body(bytes);
    // Drops the byte order mark marksCsv writes, so the first header matches.
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return fail(tr("Sie ist nicht in UTF-8 geschrieben."));
    qsizetype number = 0;  // of the line
    QString refusal;
    const QStringList names = headers();
    const auto take = [&](const QStringList &fields) {
        ++number;
        // The header must equal headers() exactly, and these are translated, so a file read under
        // another translation than it was written with is refused.
        if (number == 1) {
            if (fields != names)
                refusal = tr("Die erste Zeile nennt nicht die Spalten einer Markierungsdatei.");
            return refusal.isEmpty();
        }
        if (fields.size() != kFields) {
            refusal = tr("Zeile %1 hat %2 statt %3 Werte.").arg(number).arg(fields.size()).arg(kFields);
            return false;
        }
        MarksCsvRow row;
        for (int column = 0; column < ColumnCount; ++column)
            row.mark.values[size_t(column)] = fields[column];
        const std::optional<MarkStatus> status = statusNamed(fields[ColumnCount]);
        if (!status) {
            refusal = tr("Zeile %1 nennt den Status \"%2\", den es nicht gibt.").arg(number).arg(fields[ColumnCount]);
            return false;
        }
        row.mark.status = *status;
        const QString count = fields[ColumnCount + 1].trimmed();
        if (row.mark.status == MarkStatus::Double) {
            bool ok = true;
            // An empty Anzahl with Doppelt means 1; "0", "-2" or "x" are refused.
            row.mark.count = count.isEmpty() ? 1 : count.toInt(&ok);
            if (!ok || row.mark.count < 1) {
                refusal = tr("Zeile %1 hat die Anzahl \"%2\"; sie muss mindestens 1 sein.").arg(number).arg(count);
                return false;
            }
        } else if (!count.isEmpty()) {
            refusal = tr("Zeile %1 hat eine Anzahl, aber nicht den Status \"Doppelt\".").arg(number);
            return false;
        }
        row.mark.grade = fields[ColumnCount + 2];
        row.mark.note = fields[ColumnCount + 3];
        const QString without = fields[ColumnCount + 4].trimmed();
        // Ohne Dose is either blank or the translated "ja", letter case ignored.
        if (!without.isEmpty() && without.compare(tr("ja"), Qt::CaseInsensitive) != 0) {
            refusal = tr("Zeile %1 hat in \"Ohne Dose\" weder \"ja\" noch nichts.").arg(number);
            return false;
        }
        row.withoutCan = !without.isEmpty();
        // Rows with no status, condition or note are read without error but dropped, as
        // Mark::isEmpty counts them as saying nothing.
        if (!row.mark.isEmpty())
            read.rows.push_back(std::move(row));
        return true;
    };
    qsizetype badLine = 0;
    const bool split = splitCsv(text, take, badLine);
    // A refusal makes take return false and so splitCsv too; checking it first reports the row's
    // own reason rather than a quote error.
    if (!refusal.isEmpty())
        return fail(refusal);
    if (!split)
        return fail(tr("In Zeile %1 steht ein Anführungszeichen an falscher Stelle.").arg(badLine));
    // An empty file, or one holding only a byte order mark, hands no record to take.
    if (number == 0)
        return fail(tr("Die erste Zeile nennt nicht die Spalten einer Markierungsdatei."));
    return read;
}

MarksCsvRead readMarksCsv(const QString &path)
{
    MarksCsvRead read;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        read.error = tr("Die Datei %1 kann nicht gelesen werden.").arg(displayPath(path));
        return read;
    }
    // The size is checked before readAll so an oversized file is never loaded; parseMarksCsv
    // checks again for callers passing bytes directly.
    if (file.size() > kMaxMarksCsvBytes) {
        read.error = notMarksFile(path, tooLarge());
        return read;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        read.error = tr("Die Datei %1 kann nicht gelesen werden.").arg(displayPath(path));
        return read;
    }
    return parseMarksCsv(bytes, path);
}
