#pragma once

#include "kc_sortcollation.h"
#include "kl_textview.h"

#include <QString>

#include <vector>

// How often each text of a column occurs among rows: every exact text once,
// with its number of rows and the first row (in the order shown) that has
// it. The texts are views: they must live as long as the tally.
class TextTally
{
public:
    struct Text
    {
        TextView text;
        qsizetype count;
        qsizetype firstRow;
    };

    // Counts a row's text; rows may come in any order. Returns the number of
    // the text among texts().
    qsizetype add(TextView text, qsizetype row) { return addCount(text, 1, row); }
    // Adds the counts of a tally of other rows.
    void merge(const TextTally &other);

    const std::vector<Text> &texts() const { return m_texts; }

private:
    qsizetype addCount(TextView text, qsizetype count, qsizetype firstRow);

    void grow();

    // Column values are short and a million rows are counted, mostly of a
    // few distinct texts: an open table of the texts' numbers, probed
    // linearly, beats a general-purpose hash map by far.
    struct Slot
    {
        quint32 hash;
        qint32 text;  // -1: empty
    };
    std::vector<Slot> m_slots;  // a power of two, at most half full
    std::vector<Text> m_texts;
};

// A value of the column: the texts that collate equal, named after the text
// of the earliest row among them.
struct TallyGroup
{
    QString name;
    qsizetype count;
};

struct FoldedTally
{
    std::vector<TallyGroup> groups;   // ascending by name
    std::vector<size_t> groupOfText;  // per text of the tally
};

// Folds the texts of a tally into groups; a list has few distinct values, so
// the collator compares only those, never every row.
FoldedTally foldTally(const TextTally &tally, const GermanCollator &collator);

// The numbers of the groups by descending count, equal counts by name.
std::vector<size_t> rankByCount(const std::vector<TallyGroup> &groups, const GermanCollator &collator);
