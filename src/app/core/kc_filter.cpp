#include "kc_filter.h"

#include "kc_filterfold.h"

void CanFilter::setText(const QString &text, const CanList &list)
{
    QList<QByteArray> words = filterWords(text);
    std::vector<quint8> flags = matching(list, words, narrowsFilter(words, m_words));
    // Taken only now, so that a failure leaves the previous filter whole.
    m_text = text;
    m_words = std::move(words);
    m_flags = std::move(flags);
}

void CanFilter::recordsChanged(const CanList &list)
{
    m_index.reset();
    m_flags = matching(list, m_words, false);
}

void CanFilter::recordEdited(const CanList &list, quint32 record)
{
    if (m_index)
        m_index->update(list, record);
}

std::vector<quint8> CanFilter::matching(const CanList &list, const QList<QByteArray> &words, bool narrow)
{
    if (words.isEmpty())
        return {};
    if (!m_index)
        m_index = std::make_unique<FilterIndex>(list);
    std::vector<quint8> flags = narrow ? m_flags : std::vector<quint8>(size_t(list.recordCount()));
    m_index->match(words, flags, narrow);
    return flags;
}
