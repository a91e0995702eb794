#pragma once

#include "kc_candocument.h"
#include "kc_comparechanged.h"

#include <QString>

#include <memory>
#include <vector>

// An older edition of the list, for the comparison with the current one
// (kc_compare.h has the rule): its file, its list, which shows the rows that
// are gone from the current list, and which rows of the current list are
// new. A current document holds the edition it is compared with
// (CanListDocument::compareWith); whoever shows the gone rows holds it too.
class OlderEdition
{
public:
    // Reads the file, its rows sorted in the order given: set before the
    // rows exist, the order costs no second sort. Null when the file is not
    // a list; throws KvError when it cannot be read or is too large.
    static std::shared_ptr<OlderEdition> read(const QString &path, const SortOrder &order);
    // An edition whose list was read from the file already.
    OlderEdition(QString path, CanListDocument document);

    const QString &path() const { return m_path; }
    // The older list; once compared, it shows the gone rows.
    const CanListDocument &document() const { return m_document; }
    CanListDocument &document() { return m_document; }

    // Compares the current list with this edition: its gone rows are shown,
    // and the new rows of the current one are marked.
    void compare(const CanList &current);
    // One flag per record of the list last compared, in file order.
    const std::vector<quint8> &newRecords() const { return m_new; }
    bool isNew(quint32 record) const { return m_new[record] != 0; }
    qsizetype newCount() const { return m_newCount; }
    qsizetype goneCount() const { return m_goneCount; }
    // The gone cans that a new one stands for, changed (kc_comparechanged.h):
    // counted among both the new and the gone ones.
    const std::vector<ChangedCan> &changedCans() const { return m_changed; }
    qsizetype changedCount() const { return qsizetype(m_changed.size()); }

private:
    QString m_path;
    CanListDocument m_document;
    std::vector<quint8> m_new;
    qsizetype m_newCount = 0;
    qsizetype m_goneCount = 0;
    std::vector<ChangedCan> m_changed;
};
