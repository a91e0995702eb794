#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// What the user opened lately, kept in the settings file (section
// "Zuletzt") so that it outlasts the run: the list files, newest first, and
// the folder of the file last chosen in a file dialog. Only the file the
// program writes for this user is read for them, never an administrator's
// file beside the program, which every user of the computer reads.
namespace RecentFiles {

inline constexpr int kLimit = 8;

// The list with path put first: an entry naming the same file goes (also
// when written differently: relative, through "..", through a link), and so
// does the oldest beyond the limit. A path that the settings file cannot
// hold exactly (a line break, blanks at its ends, too long) is left out.
QStringList added(const QStringList &files, const QString &path);

// The stored list: empty entries skipped, doubles and entries beyond the
// limit dropped. Files that have gone missing since stay in it; the menu
// shows them disabled, so that a list on a drive not mounted comes back.
QStringList read(const TIniFile &settings);
// Throws KvError when the settings file cannot be written.
void write(TIniFile &settings, const QStringList &files);
// Puts path first in the stored list (see added), read and written while
// no other running program changes the list, so that none loses its entry.
void remember(TIniFile &settings, const QString &path);

QString lastFolder(const TIniFile &settings);
void setLastFolder(TIniFile &settings, const QString &folder);

// The folder a file dialog starts in: the folder of the current list file,
// else the folder last used, else the user's documents folder, whichever
// exists first; empty when none does (the dialog's own choice).
QString startFolder(const QString &listFile, const QString &lastFolder);

}  // namespace RecentFiles
