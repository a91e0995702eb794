#include "kl_about.h"

#include "kl_maker.h"
#include "kl_msgbx.h"
#include "kl_placement.h"
#include "kl_shell.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// An integer as the version parts are written: leading blanks, a sign, then
// decimal digits or hexadecimal ones after "$" or "0x"; nothing may follow.
// Gives nothing for any other text and for numbers beyond 32 bits.
std::optional<qint64> parseInteger(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.mid(1);
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    // toLongLong would accept blanks, signs and prefixes of its own.
    const auto isDigit = [base](QChar c) {
        return (c >= u'0' && c <= u'9') || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    };
    if (!std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    if (!ok || value > 0xFFFFFFFFLL || (base == 10 && value > 0x7FFFFFFFLL + (negative ? 1 : 0)))
        return std::nullopt;
    return negative ? -value : value;
}

// Keeps the current value when the text is no integer; stores the low 16 bits.
void takeVersionPart(quint16 &number, const QString &text)
{
    if (const std::optional<qint64> value = parseInteger(text))
        number = quint16(*value);
}

QString twoDigitMinor(quint16 minor)
{
    return (minor < 10 ? u"0"_s : QString()) + QString::number(minor);
}

}  // namespace

TkvProjectInfo::TkvProjectInfo(QObject *owner)
    : QObject(owner), FProjectHomepage(kMakerHost.toString()), FSupportEMail(kSupportEMail.toString()),
      FSupportHomepage(kMakerHost.toString())
{
}

void TkvProjectInfo::setProjectName(const QString &value)
{
    if (value == FProjectName)
        return;
    FProjectName = value;
    DefaultDialogCaption = value;
}

void TkvProjectInfo::Loaded()
{
    if (FUseVersionInfo) {
        const TkvVersionInfo info;
        takeVersionPart(FVersionMajor, info.MajorVersion());
        takeVersionPart(FVersionMinor, info.MinorVersion());
        // The third part of the file version is the build shown to users;
        // the fourth is only the build machine's counter.
        takeVersionPart(FVersionBuild, info.Release());
        if (!info.ProductName().isEmpty())
            setProjectName(info.ProductName());
    }
    DefaultDialogCaption = FProjectName;
}

QString TkvProjectInfo::VersionString() const
{
    QString text = QString::number(FVersionMajor) + u'.' + twoDigitMinor(FVersionMinor);
    const QString build = FVersionBuild > 0 ? QString::number(FVersionBuild) : QString();
    const QString dottedBuild = FVersionBuild > 0 ? u'.' + build : QString();
    switch (FVersionRelease) {
    case rtFinalRelease:
        return text + dottedBuild;
    case rtAlphaRelease:
        return text + dottedBuild + u" alpha"_s;
    case rtBetaRelease:
        return text + dottedBuild + u" beta"_s;
    case rtReleaseCandidate:
        return text + u" RC"_s + build;
    }
    return text;
}

QString TkvProjectInfo::UpdateCheckPage() const
{
    return FProjectHomepage + u"/vercheck.php?product="_s + FProjectIdent + u"&version="_s
        + QString::number(FVersionMajor) + u'.' + twoDigitMinor(FVersionMinor);
}

void TkvProjectInfo::DisplayHomepage()
{
    ShellOpen(u"http://"_s + FProjectHomepage);
}

void TkvProjectInfo::UpdateCheck()
{
    ShellOpen(u"http://"_s + UpdateCheckPage());
}

void TkvProjectInfo::AboutBox()
{
    ShowAboutBox();
}

void TkvProjectInfo::ShowAboutBox()
{
    QObject *owner = parent();
    if (!owner && applicationMainWindow())
        owner = QCoreApplication::instance();
    TwKelvraAbout box(owner);

    if (!FProjectName.isEmpty()) {
        box.setWindowTitle(tr("Info über ") + FProjectName);
        // The brand word stays grey in txName1; the rest of the name is
        // written in orange after it.
        if (FProjectName.startsWith(u"kelvra"))
            box.txName2->setText(FProjectName.mid(6));
        else {
            box.txName1->setText(FProjectName);
            box.txName2->hide();
        }
    }
    box.txVersion->setText(tr("Version ") + VersionString());
    if (!FProjectIcon.isNull())
        box.imIcon->setPixmap(FProjectIcon);
    box.txEMail->setText(FSupportEMail);
    box.txUrl->setText(FSupportHomepage);
    if (!FProjectIdent.isEmpty())
        box.setUpdateCheck(UpdateCheckPage());
    box.exec();
}
