#pragma once

#include "kl_textcodec.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QFileDevice;

// Reads a whole text file and decodes it by its byte-order mark (see
// decodeTextFile). Throws KvError "Datei %s kann nicht geöffnet werden. %s"
// when the file cannot be opened or read.
LoadedText readTextFile(const QString &path);

// Replaces the file's content atomically: on any failure the old file stays
// as it was and KvError "Datei "%s" kann nicht erstellt werden. %s" is thrown.
void writeFileAtomically(const QString &path, const QByteArray &data);

// The same for a file written piece by piece: write gets the file and
// returns false to give up (the user cancelled), which leaves no file behind
// and the old one as it was; then the result is false. A failed write shows
// in the file's error() at once, so that write can end early.
bool writeFileAtomically(const QString &path, const std::function<bool(QFileDevice &)> &write);
