// kvrecentwriter SETTINGS FILE...: waits for a line on standard input, then
// puts each FILE first in the recent files kept in SETTINGS. The line lets a
// test start several of them and set them going at the same moment.
#include "kc_recentfiles.h"
#include "kl_error.h"
#include "kl_inifile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: kvrecentwriter SETTINGS FILE...\n", stderr);
        return 2;
    }
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    TIniFile settings(arguments[1]);
    try {
        for (const QString &file : arguments.mid(2))
            RecentFiles::remember(settings, file);
    } catch (const KvError &e) {
        std::fputs(e.what(), stderr);
        return 1;
    }
    return 0;
}
