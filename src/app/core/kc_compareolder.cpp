/*
 * Reads an older edition's file into a document sorted like the current one, and compares it with
 * the current list. The comparison's flags and counts are kept, and its gone flags become the
 * older document's shown records.
 */
#include "kc_compareolder.h"

#include "kc_compare.h"

std::shared_ptr<OlderEdition> OlderEdition::read(const QString &path, const SortOrder &order)
{
    CanListDocument document;
    document.setSortOrder(order);
    if (!document.loadFile(path))
        return nullptr;
    return std::make_shared<OlderEdition>(path, std::move(document));
}

OlderEdition::OlderEdition(QString path, CanListDocument document)
    : m_path(std::move(path)), m_document(std::move(document))
{
}

void OlderEdition::compare(const CanList &current)
{
    EditionComparison found = compareEditions(current, m_document.list());
    // Paired before the flags are moved away below.
    std::vector<ChangedCan> changed = pairChangedCans(current, found.isNew, m_document.list(), found.isGone);
    m_document.setShownRecords(std::move(found.isGone));
    m_changed = std::move(changed);
    m_new = std::move(found.isNew);
    m_newCount = found.newCount;
    m_goneCount = found.goneCount;
}
