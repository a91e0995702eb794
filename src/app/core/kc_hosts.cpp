/*
 * Picks the download address: the configured one trimmed, or the built-in provider address when
 * that is empty.
 */
#include "kc_hosts.h"

using namespace Qt::StringLiterals;

QString listDownloadAddress(const QString &configured)
{
    const QString address = configured.trimmed();
    return address.isEmpty() ? u"http://"_s + kDownloadHost + kDownloadPath : address;
}

QUrl listDownloadUrl(const QString &configured)
{
    return QUrl(listDownloadAddress(configured));
}
