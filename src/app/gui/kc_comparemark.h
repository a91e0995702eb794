#pragma once

#include <QSize>
#include <QVariant>

// How a row that is new since an older edition looks: bold throughout, and a
// "neu" sign before its first column shown (withSign), so that the mark does not rest on
// colour or weight alone, and screen readers say it too.
QVariant newRowMark(int role, bool withSign);
// The room the sign takes; the list shows its icons at this size.
QSize newRowSignSize();
