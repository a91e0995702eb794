// kvmarkswriter DATABASE KEY MARKS COMMANDS [hang]: waits for a line on
// standard input, then stores MARKS new marks of the list KEY in DATABASE,
// spread over COMMANDS commands, and prints "fertig". With "hang" it stops
// inside the first command's transaction instead: it prints "bereit" and
// waits there until it is killed. The line lets a test start several at
// the same moment.
#include "kc_marksstore.h"
#include "kl_error.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5) {
        std::fputs("usage: kvmarkswriter DATABASE KEY MARKS COMMANDS [hang]\n", stderr);
        return 2;
    }
    const QString key = arguments[2];
    const int marks = arguments[3].toInt();
    const int commands = std::max(1, arguments[4].toInt());
    const bool hang = arguments.value(5) == QLatin1String("hang");
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    MarkStore store(arguments[1]);
    store.setLockWait(60000);
    try {
        int done = 0;
        for (int command = 0; command < commands; ++command) {
            const int upTo = marks * (command + 1) / commands;
            std::vector<MarkStore::Stored> put;
            for (; done < upTo; ++done) {
                MarkStore::Stored stored;
                stored.mark.status = MarkStatus::Want;
                stored.mark.values[0] = QStringLiteral("%1 %2").arg(key).arg(done);
                stored.place = done;
                put.push_back(stored);
            }
            store.write(key, put, {}, [hang] {
                if (!hang)
                    return;
                std::puts("bereit");
                std::fflush(stdout);
                for (;;)
                    std::this_thread::sleep_for(std::chrono::hours(1));
            });
        }
    } catch (const KvError &e) {
        std::fputs(e.what(), stderr);
        return 1;
    }
    std::puts("fertig");
    return 0;
}
