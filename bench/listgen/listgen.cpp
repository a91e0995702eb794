#include "listgen.h"

#include "kl_textcodec.h"
#include "kl_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const std::array<const char16_t *, 20> kWords = {
    u"Pils", u"Export",  u"Weißbier", u"Märzen", u"Bock", u"Lager",  u"Dunkel", u"Helles", u"Zwickel", u"Kölsch",
    u"Öko",  u"Spezial", u"Premium",  u"Urtyp",  u"Gold", u"Radler", u"Äppler", u"Stout",  u"Ale",     u"Brüder"};

const std::array<const char16_t *, 12> kPlaces = {u"München", u"Köln",     u"Düsseldorf", u"Pilsen",
                                                  u"Brügge",  u"Dublin",   u"Wien",       u"Zürich",
                                                  u"Bamberg", u"Kulmbach", u"Görlitz",    u"Jever"};

QString country(QRandomGenerator &rng)
{
    // A Zipf-like spread: a few countries hold most cans, many hold few.
    const double u = rng.generateDouble();
    const int index = int(std::floor(std::pow(60.0, u * u)) - 1);
    static const QStringList names = [] {
        QStringList list{u"Deutschland"_s, u"Belgien"_s, u"Tschechien"_s, u"Österreich"_s, u"Irland"_s};
        for (int i = list.size(); i < 60; ++i)
            list.append(u"Land %1"_s.arg(i));
        return list;
    }();
    return names[std::min(index, 59)];
}

QString field(const QString &text, int length)
{
    return text.left(length).leftJustified(length, u' ');
}

}  // namespace

QByteArray generateCanList(int records, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    out.reserve(qsizetype(records) * 192 + 512);
    const auto line = [&out](const QString &text) { out += encodeAnsi(text) + "\r\n"; };
    line(u"*"_s + QString(80, u'*'));
    line(u"*          Ausgabe 01.12.2026"_s + QString(40, u' '));
    line(u"*"_s + QString(33, u' ') + u"R U V ' S      B I E R"_s + QString(20, u' ') + u'*');
    line(u"*"_s + QString(80, u'*'));
    for (int i = 0; i < records; ++i) {
        const auto pick = [&rng](const auto &words) {
            return QString::fromUtf16(words[rng.bounded(int(words.size()))]);
        };
        QString text = u"  "_s + field(pick(kWords) + u' ' + pick(kWords), 32);
        text += field(u"Brauerei "_s + pick(kWords), 32);
        if (rng.bounded(20) == 0) {  // a short line: the rest is missing
            out += encodeAnsi(TrimRightSpaces(QStringView(text))) + "\r\n";
            continue;
        }
        text += field(rng.bounded(10) == 0 ? QString() : pick(kPlaces), 17);
        text += field(country(rng), 17);
        text += field(u"%1.%2.%3"_s.arg(rng.bounded(1, 29), 2, 10, QChar(u'0'))
                          .arg(rng.bounded(1, 13), 2, 10, QChar(u'0'))
                          .arg(rng.bounded(0, 30), 2, 10, QChar(u'0')),
                      12);
        text += field(
            u"%1.%2"_s.arg(rng.bounded(1, 13), 2, 10, QChar(u'0')).arg(rng.bounded(90, 125) % 100, 2, 10, QChar(u'0')),
            12);
        text += field(rng.bounded(3) == 0 ? u"Tauschbörse"_s : QString(), 22);
        text += field(QString::number(i + 1), 6);
        text += field(u"Karton %1"_s.arg(rng.bounded(1, 200)), 17);
        text += field(rng.bounded(4) == 0 ? u"0,5 l"_s : u"0,33 l"_s, 19);
        out += encodeAnsi(text) + "\r\n";
    }
    return out;
}

QString generatedListFile(const QString &folder, int records)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(u"cans-%1.txt"_s.arg(records));
    if (!QFileInfo::exists(path)) {
        // Whole or not at all: a run cut short must not leave a shorter list
        // under the name, which every later run would take as it is.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(generateCanList(records));
            file.commit();
        }
    }
    return path;
}
