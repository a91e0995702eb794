#pragma once

#include "kl_aboutbox.h"
#include "kl_versioninfo.h"

#include <QObject>
#include <QPixmap>
#include <QString>

enum TKelvraReleaseType : quint8 { rtFinalRelease, rtAlphaRelease, rtBetaRelease, rtReleaseCandidate };

// An application's identity: name, short identifier, pictures, homepage,
// version and support addresses. It builds the version text and the address
// of the update-check page, opens web pages and shows the about box, and
// keeps the title of new message dialogs equal to the project name.
class TkvProjectInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ProjectName READ ProjectName WRITE setProjectName)
    Q_PROPERTY(QString ProjectIdent READ ProjectIdent WRITE setProjectIdent)
    Q_PROPERTY(QPixmap ProjectLogo READ ProjectLogo WRITE setProjectLogo)
    Q_PROPERTY(QPixmap ProjectIcon READ ProjectIcon WRITE setProjectIcon)
    Q_PROPERTY(QString ProjectHomepage READ ProjectHomepage WRITE setProjectHomepage)
    Q_PROPERTY(quint16 VersionMajor READ VersionMajor WRITE setVersionMajor)
    Q_PROPERTY(quint16 VersionMinor READ VersionMinor WRITE setVersionMinor)
    Q_PROPERTY(quint16 VersionBuild READ VersionBuild WRITE setVersionBuild)
    Q_PROPERTY(TKelvraReleaseType VersionRelease READ VersionRelease WRITE setVersionRelease)
    Q_PROPERTY(QString SupportEMail READ SupportEMail WRITE setSupportEMail)
    Q_PROPERTY(QString SupportHomepage READ SupportHomepage WRITE setSupportHomepage)
    Q_PROPERTY(bool UseVersionInfo READ UseVersionInfo WRITE setUseVersionInfo)
    Q_PROPERTY(QString VersionString READ VersionString)
    Q_PROPERTY(QString UpdateCheckPage READ UpdateCheckPage)

public:
    // The homepages and the mail address start as the maker's, the version
    // as 0.00, a final release.
    explicit TkvProjectInfo(QObject *owner = nullptr);

    // To be called once after the properties are set. With UseVersionInfo it
    // takes the version numbers and the product name from the running
    // executable's version resource; in any case it makes the project name
    // the title of new message dialogs.
    virtual void Loaded();

    // Shows the about box for this project, modally.
    void AboutBox();
    // Opens the project homepage in the web browser.
    void DisplayHomepage();
    // Opens the update-check page in the web browser.
    void UpdateCheck();

    // "1.05", "1.05.3", "2.00 alpha", "2.00.4 beta", "3.01 RC2".
    QString VersionString() const;
    // The homepage, "/vercheck.php?product=", the ident, "&version=" and the
    // version without build or release kind.
    QString UpdateCheckPage() const;

    QString ProjectName() const { return FProjectName; }
    // A new name also becomes the title of new message dialogs.
    void setProjectName(const QString &value);
    QString ProjectIdent() const { return FProjectIdent; }
    void setProjectIdent(const QString &value) { FProjectIdent = value; }
    QPixmap ProjectLogo() const { return FProjectLogo; }
    void setProjectLogo(const QPixmap &value) { FProjectLogo = value; }
    QPixmap ProjectIcon() const { return FProjectIcon; }
    void setProjectIcon(const QPixmap &value) { FProjectIcon = value; }
    QString ProjectHomepage() const { return FProjectHomepage; }
    void setProjectHomepage(const QString &value) { FProjectHomepage = value; }
    quint16 VersionMajor() const { return FVersionMajor; }
    void setVersionMajor(quint16 value) { FVersionMajor = value; }
    quint16 VersionMinor() const { return FVersionMinor; }
    void setVersionMinor(quint16 value) { FVersionMinor = value; }
    quint16 VersionBuild() const { return FVersionBuild; }
    void setVersionBuild(quint16 value) { FVersionBuild = value; }
    TKelvraReleaseType VersionRelease() const { return FVersionRelease; }
    void setVersionRelease(TKelvraReleaseType value) { FVersionRelease = value; }
    QString SupportEMail() const { return FSupportEMail; }
    void setSupportEMail(const QString &value) { FSupportEMail = value; }
    QString SupportHomepage() const { return FSupportHomepage; }
    void setSupportHomepage(const QString &value) { FSupportHomepage = value; }
    bool UseVersionInfo() const { return FUseVersionInfo; }
    void setUseVersionInfo(bool value) { FUseVersionInfo = value; }

private:
    void ShowAboutBox();

    QString FProjectName;
    QString FProjectIdent;
    QPixmap FProjectLogo;
    QPixmap FProjectIcon;
    QString FProjectHomepage;
    quint16 FVersionMajor = 0;
    quint16 FVersionMinor = 0;
    quint16 FVersionBuild = 0;
    TKelvraReleaseType FVersionRelease = rtFinalRelease;
    QString FSupportEMail;
    QString FSupportHomepage;
    bool FUseVersionInfo = false;
};
