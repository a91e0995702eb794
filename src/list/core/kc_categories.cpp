/*
 * Turns the counted countries into ListDB categories: the tally is folded by the collator into
 * groups and ranked by count, the first fourteen keep their names, and every later rank is summed
 * under an inserted "Sonstige".
 */
#include "kc_categories.h"

using namespace Qt::StringLiterals;

namespace {

const QString &otherCategory()
{
    static const QString other = u"Sonstige"_s;
    return other;
}

}  // namespace

GermanCollator categoryCollator()
{
    return GermanCollator();
}

void ListDbCategories::order()
{
    const FoldedTally folded = foldTally(m_tally, m_collator);
    const std::vector<size_t> ranked = rankByCount(folded.groups, m_collator);
    std::vector<qsizetype> rank(folded.groups.size());
    for (size_t r = 0; r < ranked.size(); ++r) {
        rank[ranked[r]] = qsizetype(r);
        // Before rank 14 is added, "Sonstige" takes index 14 with count 0; with 20 groups, names
        // end with 21 entries.
        if (qsizetype(r) == kOwnCategories) {
            m_names.append(otherCategory());
            m_counts.push_back(0);
        }
        const TallyGroup &group = folded.groups[ranked[r]];
        m_names.append(group.name);
        m_counts.push_back(group.count);
        if (qsizetype(r) >= kOwnCategories)
            m_counts[kOwnCategories] += group.count;
    }

    m_categoryOf.reserve(folded.groupOfText.size());
    for (const size_t group : folded.groupOfText) {
        const qsizetype r = rank[group];
        // Ranks below 14 keep their own index in m_names, since the insert comes after them.
        m_categoryOf.push_back(r < kOwnCategories ? m_names[r] : otherCategory());
    }
}
