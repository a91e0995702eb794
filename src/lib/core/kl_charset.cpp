/*
 * Wraps one ICU converter opened by name. open() creates it, and the constructor sets encoding to
 * stop at unmappable characters. decode() and encode() each convert a whole buffer into a guessed
 * size, and convert once more at the exact size when ICU reports overflow.
 */
#include "kl_charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

std::optional<NamedCharset> NamedCharset::open(const QByteArray &name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name.constData(), &status);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    return NamedCharset(converter);
}

// ucnv_close is the deleter, so the converter closes when the last copy goes.
NamedCharset::NamedCharset(UConverter *converter) : m_converter(converter, ucnv_close)
{
    // Decoding substitutes what it cannot read (ICU's default); encoding, used
    // to probe the set, stops at what it cannot write.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(m_converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
}

QString NamedCharset::decode(QByteArrayView bytes) const
{
    if (bytes.isEmpty())
        return {};
    // Most sets give at most two units a byte; ICU says when more are needed.
    QString text(bytes.size() * 2 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(m_converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                   bytes.data(), int32_t(bytes.size()), &status);
    // On overflow ICU returns the needed length; the buffer is resized to it and the conversion
    // repeated.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.resize(length);
        status = U_ZERO_ERROR;
        length = ucnv_toUChars(m_converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                               bytes.data(), int32_t(bytes.size()), &status);
    }
    // A failure leaves an empty string; otherwise the text is cut to the units written.
    text.resize(U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING ? 0 : length);
    return text;
}

std::optional<QByteArray> NamedCharset::encode(QStringView text) const
{
    // First guess: four bytes a unit plus 16.
    QByteArray bytes(text.size() * 4 + 16, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(m_converter.get(), bytes.data(), int32_t(bytes.size()), text.utf16(),
                                     int32_t(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        bytes.resize(length);
        status = U_ZERO_ERROR;
        length = ucnv_fromUChars(m_converter.get(), bytes.data(), int32_t(bytes.size()), text.utf16(),
                                 int32_t(text.size()), &status);
    }
    // With the stop callback, a character the set lacks fails here, giving nothing.
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}
