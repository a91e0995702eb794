#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QProcess;

// How a console program is started and how its words are read, in one file
// per platform (kl_consolecommand_unix.cpp, kl_consolecommand_win.cpp).

// Sets the program and its arguments on the process, so that each argument
// reaches the program exactly as given. False with a German message where
// that cannot be done (a batch file on Windows, run by cmd.exe, and an
// argument cmd.exe would change).
bool setConsoleCommand(QProcess &process, const QString &program, const QStringList &arguments, QString &refusal);

// What a console program wrote, in the code page console programs write in:
// the locale's on Unix, the OEM code page on Windows.
QString consoleOutputText(QByteArrayView bytes);
