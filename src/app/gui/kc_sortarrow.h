#pragma once

#include "kc_sortorder.h"

class QHeaderView;

// The arrow in the header of the column the rows are sorted by: up while
// they ascend, down while they descend ("Absteigend"), whatever the style's
// own habit (some draw the ascending arrow pointing down). A click on a
// header does not turn it: it shows the order the rows were sorted in.
void showSortArrows(QHeaderView *header);
void setSortArrow(QHeaderView *header, const SortOrder &order);
