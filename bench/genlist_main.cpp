// Writes a generated can list: kvcan-genlist [--few-values] RECORDS [FILE].
// The list is shaped like a real collection; with --few-values, a few dozen
// words make all its values.
#include "listgen.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool fewValues = args.removeAll(QStringLiteral("--few-values")) > 0;
    bool ok = false;
    const int records = args.value(1).toInt(&ok);
    if (!ok || records < 0) {
        std::fprintf(stderr, "usage: kvcan-genlist [--few-values] RECORDS [FILE]\n");
        return 2;
    }
    QFile out;
    const bool opened = args.size() > 2 ? (out.setFileName(args[2]), out.open(QIODevice::WriteOnly))
                                        : out.open(stdout, QIODevice::WriteOnly);
    if (!opened || out.write(generateList(fewValues ? ListKind::FewValues : ListKind::Realistic, records)) < 0)
        return 1;
    return 0;
}
