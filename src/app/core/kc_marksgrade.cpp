/*
 * Ranks condition grades by first dropping blanks and turning dash forms into "-", then mapping
 * the text to a place on a scale of four steps per grade. compareGrades puts empty texts last,
 * ranked grades before unranked ones, and orders two unranked texts by compareCanText.
 */
#include "kc_marksgrade.h"

#include "kc_canlist.h"
#include "kc_sort.h"

#include <QString>

namespace {

bool isMinus(QChar c)
{
    // Besides the ASCII hyphen, the Unicode minus sign and the en dash count as a minus.
    return c == u'-' || c == QChar(0x2212) || c == QChar(0x2013);
}

}  // namespace

int gradeRank(QStringView grade)
{
    QString text;
    for (const QChar c : grade)
        if (c != u' ')
            text.append(isMinus(c) ? QChar(u'-') : c);
    if (text.isEmpty() || text[0] < u'1' || text[0] > u'5')
        return -1;
    // Four places per grade: "+", the grade, "-", then the step to the next.
    const int base = (text[0].unicode() - u'1') * 4;
    if (text.size() == 1)
        return base + 1;
    if (text.size() == 2 && text[1] == u'+')
        return base;
    if (text.size() == 2 && text[1] == u'-')
        return base + 2;
    if (text.size() == 3 && text[1] == u'/' && text[2].unicode() == text[0].unicode() + 1)
        return base + 3;
    return -1;
}

int compareGrades(QStringView a, QStringView b)
{
    const bool aEmpty = a.trimmed().isEmpty();
    const bool bEmpty = b.trimmed().isEmpty();
    if (aEmpty || bEmpty)
        return int(aEmpty) - int(bEmpty);
    const int rankA = gradeRank(a);
    const int rankB = gradeRank(b);
    if (rankA >= 0 && rankB >= 0)
        return rankA - rankB;
    if (rankA >= 0 || rankB >= 0)
        return rankA >= 0 ? -1 : 1;
    return compareCanText(TextView(a), TextView(b));
}
