#pragma once

#include <QStringView>

// The order of conditions as collectors write them, 1 best and 5 worst:
// 1+, 1, 1-, 1/2, 2+, 2, 2-, 2/3 … 5-. Blanks do not count, and the minus
// may be typed as a dash. Texts of another form come after the grades, in
// the list's text order; the empty text comes last. Negative, zero or
// positive.
int compareGrades(QStringView a, QStringView b);

// The place of a grade in that order: 0 for "1+" and up; -1 for a text of
// another form or the empty one.
int gradeRank(QStringView grade);
