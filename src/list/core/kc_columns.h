#pragma once

#include <QString>

#include <array>

// The ten columns of a can record, in list order: the caption is column 0,
// sub-item k is column k + 1.
enum CanColumn : int {
    ColCaption = 0,  // "Bierbezeichnung"
    ColBrewery,      // "Brauerei"
    ColPlace,        // "Herkunftsort"
    ColCountry,      // "Herkunftsland"
    ColBestBefore,   // "MHD"
    ColAcquired,     // "Anschaffung"
    ColSponsor,      // "Sponsor"
    ColInvNo,        // "Inv.Nr."
    ColStorage,      // "Aufbewahrung"
    ColExtra,        // "Zusatzinformationen"
    ColumnCount
};

// Where each column's field lies in a record line (0-based start, length).
struct FieldSpan
{
    qsizetype start;
    qsizetype length;
};

inline constexpr std::array<FieldSpan, ColumnCount> kFieldSpans = {{
    {2, 32},
    {34, 32},
    {66, 17},
    {83, 17},
    {100, 12},
    {112, 12},
    {124, 22},
    {146, 6},
    {152, 17},
    {169, 19},
}};

// Where the last field of a record line ends: a record keeps its line's
// length only up to there.
inline constexpr qsizetype kRecordReach = kFieldSpans.back().start + kFieldSpans.back().length;

// The column's header as the list view shows it.
QString columnHeader(int column);
