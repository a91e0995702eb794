#pragma once

#include "kc_markslist.h"

#include <QVariant>

// How a marked row shows its mark at a glance: a small coloured sign before
// its first column shown (green "Habe", orange "Suche", blue "Doppelt", grey
// for a condition or note alone), and the mark in words for the tooltip and
// screen readers, so that it does not rest on colour alone. Null for the
// other roles and for a row without a mark.
QVariant markSign(int role, const ListMarks &marks, quint32 record);
