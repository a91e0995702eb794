/*
 * Maps each statistics kind to the list column whose values it counts; a kind outside the switch
 * falls back to the caption column.
 */
#pragma once

#include "kc_columns.h"
#include "kc_statistics.h"

namespace kvtest {

// The column each statistic counts.
inline int columnOf(StatisticsKind kind)
{
    switch (kind) {
    case StatisticsKind::Countries:
        return ColCountry;
    case StatisticsKind::Breweries:
        return ColBrewery;
    case StatisticsKind::Storage:
        return ColStorage;
    case StatisticsKind::Acquisitions:
        return ColAcquired;
    }
    return ColCaption;
}

}  // namespace kvtest
