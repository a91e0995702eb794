#include "kc_hosts.h"

using namespace Qt::StringLiterals;

QUrl listDownloadUrl(const QString &configured)
{
    const QString address = configured.trimmed();
    if (!address.isEmpty())
        return QUrl(address);
    return QUrl(u"http://"_s + kDownloadHost + kDownloadPath);
}
