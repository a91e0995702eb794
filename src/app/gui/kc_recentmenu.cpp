/*
 * Builds the recent-files menu anew on each refresh() from the paths stored in the settings. Each
 * entry sends fileChosen with its own path, and a last entry empties the stored list.
 */
#include "kc_recentmenu.h"

#include "kc_errordisplay.h"
#include "kc_recentfiles.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

RecentFilesMenu::RecentFilesMenu(TIniFile &settings, QWidget *parent)
    : QMenu(tr("&Zuletzt geöffnet"), parent), m_settings(settings)
{
    setObjectName(u"miRecent"_s);
}

void RecentFilesMenu::refresh()
{
    clear();
    const QStringList files = RecentFiles::read(m_settings);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        QString shown = QDir::toNativeSeparators(file);
        // The number after "&" makes the digit the entry's keyboard key; ampersands in the path
        // are doubled so that they show instead of marking a key.
        QAction *entry = addAction(u"&%1 %2"_s.arg(i + 1).arg(shown.replace(u'&', u"&&"_s)));
        // A path that is no longer an existing file stays listed but cannot be chosen.
        entry->setEnabled(QFileInfo(file).isFile());
        connect(entry, &QAction::triggered, this, [this, file] { Q_EMIT fileChosen(file); });
    }
    addSeparator();
    QAction *clearEntry = addAction(tr("&Liste leeren"));
    clearEntry->setObjectName(u"acRecentClear"_s);
    connect(clearEntry, &QAction::triggered, this, [this] { runGuarded([this] { clearList(); }); });
    // Disables the whole menu, the clearing entry included, when no path is stored.
    setEnabled(!files.isEmpty());
}

void RecentFilesMenu::clearList()
{
    RecentFiles::write(m_settings, {});
    // Not rebuilt here: that would delete the entry whose signal is running.
    // The menu is rebuilt before it is shown next.
    setEnabled(false);
}
