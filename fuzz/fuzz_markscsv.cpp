// Importing a marks file of arbitrary bytes. A file the reader takes gives
// rows that write out and read back as the same rows; one it refuses gives
// no row and a reason, never a partial import.

#include "fuzzcheck.h"
#include "kc_markscsv.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const MarksCsvRead read = parseMarksCsv(bytes, u"markierungen.csv"_s);
    if (!read.error.isEmpty()) {
        KV_FUZZ_CHECK(read.rows.empty());
        return 0;
    }
    const QByteArray written = marksCsv(read.rows);
    const MarksCsvRead again = parseMarksCsv(written, u"markierungen.csv"_s);
    KV_FUZZ_CHECK(again.error.isEmpty());
    KV_FUZZ_CHECK(again.rows.size() == read.rows.size());
    for (size_t i = 0; i < read.rows.size(); ++i) {
        KV_FUZZ_CHECK(again.rows[i].mark == read.rows[i].mark);
        KV_FUZZ_CHECK(again.rows[i].withoutCan == read.rows[i].withoutCan);
    }
    KV_FUZZ_CHECK(marksCsv(again.rows) == written);
    return 0;
}
