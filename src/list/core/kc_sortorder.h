#pragma once

#include "kc_columns.h"

// How the rows are ordered: by which column, and the two choices of the menu
// "Ansicht". The default is the list's text order, ascending, as a header
// click has always sorted; stored files and the converter's default output
// rely on it.
struct SortOrder
{
    int column = ColCaption;
    bool descending = false;
    // Dates and inventory numbers by their value, the other texts by German
    // collation; blanks last.
    bool byValue = false;

    // The rows as the file has them: for a list whose rows nobody reads in
    // order, such as an older edition that only tells which cans are new.
    static SortOrder fileOrder() { return {-1}; }

    friend bool operator==(const SortOrder &, const SortOrder &) = default;
};
