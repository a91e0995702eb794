// Writes a generated can list: kvcan-genlist RECORDS [FILE]
#include "listgen.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int records = args.value(1).toInt(&ok);
    if (!ok || records < 0) {
        std::fprintf(stderr, "usage: kvcan-genlist RECORDS [FILE]\n");
        return 2;
    }
    QFile out;
    const bool opened = args.size() > 2 ? (out.setFileName(args[2]), out.open(QIODevice::WriteOnly))
                                        : out.open(stdout, QIODevice::WriteOnly);
    if (!opened || out.write(generateCanList(records)) < 0)
        return 1;
    return 0;
}
