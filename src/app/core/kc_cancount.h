#pragma once

#include <QString>

class CanListDocument;

// The count beside the filter field: "1.234 von 50.000 Dosen" while rows are
// left out, "37 neue von 50.000 Dosen" while only new rows are shown,
// "50.000 Dosen" when every row is shown, nothing when no list is loaded.
// Digits are grouped the German way whatever the user's locale, as the rest
// of the program speaks German.
QString shownCansText(const CanListDocument &document);
QString cansCountText(qint64 shown, qint64 total, bool allShown, bool onlyNew = false);
