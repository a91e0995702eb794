#include "kl_shell.h"

#include <QDesktopServices>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

void openWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

ShellOpener &shellOpener()
{
    static ShellOpener opener = openWithDesktop;
    return opener;
}

}  // namespace

QUrl shellUrl(const QString &address)
{
    // A scheme is a letter and letters, digits, "+", "-" or "." before a
    // colon; a colon followed by a digit starts a port instead.
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"_s);
    if (scheme.match(address).hasMatch())
        return QUrl(address, QUrl::TolerantMode);
    return QUrl(u"http://"_s + address, QUrl::TolerantMode);
}

void ShellOpen(const QString &address)
{
    // An empty address names nothing; "http://" alone would open an empty browser.
    if (address.trimmed().isEmpty())
        return;
    shellOpener()(shellUrl(address));
}

ShellOpener setShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(shellOpener());
    shellOpener() = opener ? std::move(opener) : ShellOpener(openWithDesktop);
    return previous;
}
