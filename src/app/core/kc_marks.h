#pragma once

#include "kc_canlist.h"
#include "kc_columns.h"

#include <QString>
#include <QStringList>

#include <array>

// What a collector notes about a can of a list: whether he has it, looks
// for it or has it more than once to trade, in what condition, and a note.
enum class MarkStatus : quint8 {
    None = 0,  // a condition or a note alone
    Have,      // "Habe"
    Want,      // "Suche"
    Double,    // "Doppelt", with the number
};

// The columns of a mark, after the ten of the list: where the table shows
// them and what the filter's conditions name.
enum MarkColumn : int {
    ColStatus = ColumnCount,  // "Status"
    ColGrade,                 // "Zustand"
    ColNote,                  // "Notiz"
    MarkColumnEnd
};
QString markColumnHeader(int column);

// The ten values of a can, as the list shows them.
using CanValues = std::array<QString, ColumnCount>;

CanValues canValues(const CanList &list, quint32 record);

struct Mark
{
    qint64 id = 0;  // the store's number; 0 for a mark not stored yet
    MarkStatus status = MarkStatus::None;
    int count = 1;  // "Anzahl", at least 1; counts only for Double
    QString grade;  // "Zustand", as typed
    QString note;   // "Notiz"
    // The can's values when the mark was set or last attached to it: what
    // finds it again in the next edition, and what a mark without a can
    // shows.
    CanValues values;

    // A mark with no status, condition or note says nothing and is removed.
    bool isEmpty() const { return status == MarkStatus::None && grade.isEmpty() && note.isEmpty(); }
    bool operator==(const Mark &other) const = default;
};

// "Habe", "Suche", "Doppelt"; empty for None.
QString statusName(MarkStatus status);
// The status as the column "Status" shows it: "Doppelt (2)".
QString statusText(MarkStatus status, int count);
// The status named (letter case ignored, blanks at the ends too); nullopt
// for a text that names none. The empty text is None.
std::optional<MarkStatus> statusNamed(QStringView name);

// Which list the marks belong to, the same in every edition of it: the
// frame lines above the first can without the edition line, without their
// frame characters and with their blanks run together. A trading partner's
// list has a title of its own; lists without any share one key.
QString listKey(const ListLines &lines);
