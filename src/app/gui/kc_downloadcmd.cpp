#include "kc_downloadcmd.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_download.h"
#include "kc_hosts.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"

using namespace Qt::StringLiterals;

DownloadCommand::DownloadCommand(MainWindowParts &parts, ListDownloader &http)
    : QObject(&parts), m_parts(&parts), HTTP(&http)
{
    setObjectName(QStringLiteral("downloadCommand"));
}

void DownloadCommand::DownloadFile()
{
    // Told again should the answer be no list: nothing else changed then.
    const QString ready = m_parts->statusPanelText(0);
    setStatusPanelText(0, tr("Download ..."));
    BusyCursor busy;
    bool failed = false;
    const QString address = listDownloadAddress(IniFile().ReadString(u"Download"_s, u"URL"_s, {}));
    QString details;
    try {
        ListDownload answer = HTTP->get(address);
        failed = !answer.ok;
        if (failed)
            details = downloadFailureDetails(answer.errorText, answer.address);
        if (answer.ok && !answer.hasText) {
            // An empty answer is a list of nothing, not a failure: it
            // replaces the open one without a word.
            m_parts->model().reset([](CanListDocument &doc) { doc.clear(); });
            setStatusPanelText(0, tr("Bereit"));
            setStatusPanelText(2, tr("Originaldatei von %1").arg(kListOwnerHost));
        } else if (answer.ok) {
            // Made beside the open list, which stays should it be no list.
            CanListDocument::IncomingList incoming = document().listOfLines(std::move(answer.lines));
            if (document().takes(incoming)) {
                setStatusPanelText(0, tr("Bereit"));
                setStatusPanelText(2, tr("Originaldatei von %1").arg(kListOwnerHost));
            } else {
                setStatusPanelText(0, ready);
            }
            showLoaded(m_parts->takeList(std::move(incoming)));
        }
    } catch (...) {
        // An error while the rows are made: the open list stays as it was.
        failed = true;
        details = downloadFailureDetails(currentErrorText(), address);
    }
    if (failed) {
        // The server's words and the address as they are: the message shows
        // "&" as the mark of a shortcut, and "&&" as "&".
        ShowHeadlineDlg(downloadFailedHeadline(), downloadFailedMessage() + u"\n\n"_s + details.replace(u'&', u"&&"_s),
                        mtWarning, {mbOK}, 0);
        setStatusPanelText(0, downloadFailedStatus());
    }
}

const CanListDocument &DownloadCommand::document() const
{
    return m_parts->document();
}

TIniFile &DownloadCommand::IniFile() const
{
    return m_parts->settings();
}

void DownloadCommand::setStatusPanelText(int panel, const QString &text)
{
    m_parts->setStatusPanelText(panel, text);
}

void DownloadCommand::showLoaded(bool listed)
{
    m_parts->showLoaded(listed);
}
