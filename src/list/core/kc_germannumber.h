#pragma once

#include <QString>

// A number with German digit groups ("1.000.000"), whatever the locale: the
// program speaks German wherever it shows a count.
QString germanNumber(qint64 number);
