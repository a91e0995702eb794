#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_download.h"
#include "kc_hosts.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"

using namespace Qt::StringLiterals;

void TwKelvraCanMain::DownloadFile()
{
    m_parts->model().reset([](CanListDocument &document) { document.clear(); });
    setStatusPanelText(0, tr("Download ..."));
    BusyCursor busy;
    bool failed = false;
    try {
        ListDownload answer = HTTP->get(listDownloadUrl(IniFile().ReadString(u"Download"_s, u"URL"_s, {})));
        failed = !answer.ok;
        if (answer.ok) {
            setStatusPanelText(0, tr("Bereit"));
            setStatusPanelText(2, tr("Originaldatei von %1").arg(kListOwnerHost));
            if (answer.hasText)
                showLoaded(m_parts->model().reset(
                    [&](CanListDocument &document) { return document.loadLines(std::move(answer.lines)); }));
        }
    } catch (...) {
        // An error while the rows are made: the document left no half-made
        // list behind.
        failed = true;
    }
    if (failed) {
        ShowHeadlineDlg(downloadFailedHeadline(), downloadFailedMessage(), mtWarning, {mbOK}, 0);
        setStatusPanelText(0, tr("Download fehlerhaft."));
    }
}
