#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_download.h"
#include "kc_hosts.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"

#include <QLabel>

#include <optional>

using namespace Qt::StringLiterals;

void TwKelvraCanMain::DownloadFile()
{
    // Told again should the answer be no list: nothing else changed then.
    const QString ready = m_panels[0]->text();
    setStatusPanelText(0, tr("Download ..."));
    BusyCursor busy;
    bool failed = false;
    try {
        ListDownload answer = HTTP->get(listDownloadUrl(IniFile().ReadString(u"Download"_s, u"URL"_s, {})));
        failed = !answer.ok;
        if (answer.ok) {
            // Made beside the open list, which stays should this fail.
            std::optional<CanListDocument::IncomingList> incoming;
            if (answer.hasText)
                incoming = document().listOfLines(std::move(answer.lines));
            setStatusPanelText(0, !incoming || document().takes(*incoming) ? tr("Bereit") : ready);
            // Panel 2 names the download only when it replaced the open list
            // (an empty answer loads nothing).
            if (incoming ? document().takes(*incoming) : !document().hasText())
                setStatusPanelText(2, tr("Originaldatei von %1").arg(kListOwnerHost));
            if (incoming)
                showLoaded(m_parts->takeList(std::move(*incoming)));
        }
    } catch (...) {
        // An error while the rows are made: the open list stays as it was.
        failed = true;
    }
    if (failed) {
        ShowHeadlineDlg(downloadFailedHeadline(), downloadFailedMessage(), mtWarning, {mbOK}, 0);
        setStatusPanelText(0, downloadFailedStatus());
    }
}
