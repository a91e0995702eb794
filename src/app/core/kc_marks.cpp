/*
 * Turns cans and marks into the texts the table and files show: a can's ten values as strings, the
 * translated mark column headers and status names, and, the other way, a typed name back to a
 * status. listKey builds one key per list from the starred frame lines at its top.
 */
#include "kc_marks.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

CanValues canValues(const CanList &list, quint32 record)
{
    CanValues values;
    const CanList::RecordCells cells = list.recordCells(record);
    for (int column = 0; column < ColumnCount; ++column)
        values[size_t(column)] = cells[size_t(column)].toString();
    return values;
}

QString markColumnHeader(int column)
{
    switch (column) {
    case ColStatus:
        return QCoreApplication::translate("Mark", "Status");
    case ColGrade:
        return QCoreApplication::translate("Mark", "Zustand");
    case ColNote:
        return QCoreApplication::translate("Mark", "Notiz");
    default:
        return {};
    }
}

QString statusName(MarkStatus status)
{
    switch (status) {
    case MarkStatus::None:
        break;
    case MarkStatus::Have:
        return QCoreApplication::translate("Mark", "Habe");
    case MarkStatus::Want:
        return QCoreApplication::translate("Mark", "Suche");
    case MarkStatus::Double:
        return QCoreApplication::translate("Mark", "Doppelt");
    }
    return {};
}

QString statusText(MarkStatus status, int count)
{
    // Only Double carries its number: statusText(Double, 3) gives "Doppelt (3)", while Have with
    // any count gives just "Habe".
    if (status == MarkStatus::Double)
        return QCoreApplication::translate("Mark", "Doppelt (%1)").arg(count);
    return statusName(status);
}

std::optional<MarkStatus> statusNamed(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    // None comes first and its name is empty, so an empty or blank name matches it and yields
    // None.
    for (const MarkStatus status : {MarkStatus::None, MarkStatus::Have, MarkStatus::Want, MarkStatus::Double})
        if (trimmed.compare(statusName(status), Qt::CaseInsensitive) == 0)
            return status;
    return std::nullopt;
}

QString listKey(const ListLines &lines)
{
    // The frame lines lie above the first can; a list whose cans start late
    // still has its title among the first few lines.
    constexpr qsizetype kFrameLines = 64;
    QStringList parts;
    // Only the first 64 lines are read; the loop stops at the first line that is neither blank nor
    // starts with '*', so the cans below end it.
    for (qsizetype number = 0; number < std::min(lines.size(), kFrameLines); ++number) {
        const QString line = lines.line(number).toString();
        if (!line.startsWith(u'*')) {
            if (line.trimmed().isEmpty())
                continue;
            break;
        }
        // The edition line changes with every edition, so any frame line containing "Ausgabe" is
        // left out of the key.
        if (line.contains(u"Ausgabe"_s))
            continue;
        QString text = line;
        while (text.startsWith(u'*'))
            text.remove(0, 1);
        // Stars at both ends and blanks at the end go, then simplified() joins inner blanks: "***
        // Meine  Liste ***" becomes "Meine Liste".
        while (text.endsWith(u'*') || text.endsWith(u' '))
            text.chop(1);
        text = text.simplified();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(u" / "_s);
}
