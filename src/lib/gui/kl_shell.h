#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The address as the shell opens it: one without a scheme ("www.host.example",
// "host.example/page?x=1", "host.example:8080") is a web address and gets
// "http://" in front; "mailto:", "http://" and other schemes stay as they are.
QUrl shellUrl(const QString &address);

// Opens a web or mail address in the user's default browser or mail program
// without waiting for it. Whether that worked is not reported: with no
// handler present nothing happens. An empty address opens nothing.
void ShellOpen(const QString &address);

// Replaces the opening of URLs (for tests, which must not start a browser);
// returns the function that was in place. An empty function restores the
// desktop's own handler.
using ShellOpener = std::function<void(const QUrl &url)>;
ShellOpener setShellOpener(ShellOpener opener);
