#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

struct UConverter;

// A character set named from outside (a server's "charset=ISO-8859-2"),
// converted by ICU, so that every platform knows the same names and decodes
// them alike (Qt's own converters know only the UTF encodings and Latin-1
// where Qt is built without ICU). Each call converts its bytes or text on its
// own, with no state left from an earlier call. Copies share the converter:
// use them on one thread.
class NamedCharset
{
public:
    // Nothing when ICU does not know the name.
    static std::optional<NamedCharset> open(const QByteArray &name);

    // Bytes the set cannot read become its substitute character (U+FFFD).
    QString decode(QByteArrayView bytes) const;
    // Nothing when a character of the text has no code in the set.
    std::optional<QByteArray> encode(QStringView text) const;

private:
    explicit NamedCharset(UConverter *converter);

    std::shared_ptr<UConverter> m_converter;
};
