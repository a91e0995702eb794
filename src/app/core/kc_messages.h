#pragma once

#include <QString>
#include <QtGlobal>

// Texts the program and the command-line converter both show.

// A list whose header check failed.
QString listFormatHeadline();
QString listFormatMessage();

// A list file in which a NUL character ended the text at the given line.
QString nulCharacterWarning(qsizetype line);
// The same naming the file, where more than one is read.
QString nulCharacterWarning(qsizetype line, const QString &file);

// A download that failed.
QString downloadFailedHeadline();
QString downloadFailedMessage();
// Status panel 0 after a failed download, until a list comes in; the
// converter's headline of one.
QString downloadFailedStatus();
// Below the message of a failed download: why, and the address asked.
QString downloadFailureDetails(const QString &reason, const QString &address);

// Memory ran out while loading, sorting or writing the list.
QString outOfMemoryMessage();

// After writing a ListDB file: how many characters Windows-1252 could not
// hold, which were written as "?".
QString replacedCharactersMessage(qsizetype count);

// Before the list text is saved: it holds the lines as read, so the count
// captions edited in place are not in it.
QString editedCaptionsNotInTextMessage(qsizetype count);

// The text of the exception being handled (call inside a catch block only):
// the program's own message, the one for memory running out, or the
// library's.
QString currentErrorText();
