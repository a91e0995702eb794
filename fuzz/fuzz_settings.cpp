// Reading and changing a settings file of arbitrary bytes. The input's
// first line names what is written, "section|key|value", the rest is the
// file. A value written reads back as written and every other value of the
// file stays as it was, in the file's encoding.

#include "fuzzcheck.h"
#include "kl_initext.h"

#include <QStringDecoder>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString decodeInput(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The program's sections and keys are plain words: letters, digits, blanks
// inside.
QString plainName(QStringView text, const QString &otherwise)
{
    QString name;
    for (const QChar c : text)
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            name += c;
    return name.isEmpty() ? otherwise : name;
}

using Entries = std::vector<std::pair<QString, QString>>;

// Every section and key the lines name, as the program would ask for them.
Entries entries(const IniText &ini)
{
    Entries out;
    QString section;
    bool inSection = false;
    for (const QString &line : ini.lines) {
        const QString t = line.trimmed();
        if (t.size() >= 2 && t.front() == u'[' && t.back() == u']') {
            section = t.sliced(1, t.size() - 2).trimmed();
            inSection = true;
        } else if (const qsizetype eq = line.indexOf(u'='); inSection && eq > 0) {
            const QString key = line.first(eq).trimmed();
            if (!key.isEmpty())
                out.emplace_back(section, key);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArrayView change = newline < 0 ? input : input.first(newline);
    const QByteArrayView file = newline < 0 ? QByteArrayView() : input.sliced(newline + 1);
    const QStringList parts = decodeInput(change).split(u'|');
    const QString section = plainName(parts.value(0), u"Section"_s);
    const QString key = plainName(parts.value(1), u"Key"_s);
    const QString value = parts.value(2);

    const IniText ini = IniText::decode(file);
    for (const QString &line : ini.lines)
        for (const QChar c : line)
            KV_FUZZ_CHECK(c != u'\r' && c != u'\n' && c != u'\0');
    // A file cut short is never written; the program refuses to.
    if (!ini.complete)
        return 0;

    IniText changed = ini;
    changed.setValue(section, key, value);
    const QByteArray written = changed.encode();
    const IniText reread = IniText::decode(written);
    KV_FUZZ_CHECK(reread.complete);
    KV_FUZZ_CHECK(reread.encoding == ini.encoding);
    KV_FUZZ_CHECK(reread.byteOrderMark == ini.byteOrderMark);

    QString expected = value;
    expected.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\0', u' ');
    KV_FUZZ_CHECK(reread.value(section, key) == expected.trimmed().left(2047));
    for (const auto &[otherSection, otherKey] : entries(ini)) {
        if (otherSection.compare(section, Qt::CaseInsensitive) == 0 && otherKey.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        KV_FUZZ_CHECK(reread.value(otherSection, otherKey) == ini.value(otherSection, otherKey));
    }
    return 0;
}
