#include "kc_windowlayout.h"

#include "kl_inifile.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Fenster"_s;

struct Key
{
    QString name;
    QByteArray WindowLayout::*part;
};

const Key kKeys[] = {
    {u"Geometrie"_s, &WindowLayout::frame},
    {u"Leisten"_s, &WindowLayout::bars},
    {u"Spalten"_s, &WindowLayout::columns},
};

// A value edited by hand into something else reads as never stored, so the
// window keeps its designed look instead of a half-decoded one.
QByteArray decoded(const QString &text)
{
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

}  // namespace

WindowLayout readWindowLayout(const TIniFile &settings)
{
    WindowLayout layout;
    for (const Key &key : kKeys)
        layout.*key.part = decoded(settings.ReadString(kSection, key.name, {}));
    return layout;
}

void writeWindowLayout(TIniFile &settings, const WindowLayout &layout)
{
    for (const Key &key : kKeys)
        settings.WriteString(kSection, key.name, QString::fromLatin1((layout.*key.part).toBase64()));
}
