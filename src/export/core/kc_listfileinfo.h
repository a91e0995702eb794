#pragma once

#include "kc_writers.h"

#include <QDateTime>
#include <QString>

#include <vector>

// What a file tells beside its rows, handed in as plain data by whoever holds
// it: the workbook's properties name the edition; the phone list shows the
// edition, when it was written and which cans are new; the files of all
// columns write the extra columns (the collector's marks) after the ten.
struct ListFileInfo
{
    QString edition;    // the list's edition line ("Ausgabe 12.12.2026"); may be empty
    QDateTime written;  // when the file is made, shown at its top
    // Per record of the list, whether it is new since an older edition;
    // empty without a comparison.
    std::vector<quint8> newRecords;
    ExtraColumns extra;
    // The collector's marks for the phone list: per record the columns
    // status ("Habe", "Suche", "Doppelt", as the filter's "status:" names
    // them; empty for none), number (for "Doppelt"), grade and note; empty
    // without marks. wantStatus is the status of the cans a collector lacks.
    ExtraColumns marks;
    QString wantStatus;
};
