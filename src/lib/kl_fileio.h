#pragma once

#include "kl_textcodec.h"

#include <QByteArray>
#include <QString>

// Reads a whole text file and decodes it by its byte-order mark (see
// decodeTextFile). Throws KvError "Datei %s kann nicht geöffnet werden. %s"
// when the file cannot be opened or read.
LoadedText readTextFile(const QString &path);

// Replaces the file's content atomically: on any failure the old file stays
// as it was and KvError "Datei "%s" kann nicht erstellt werden. %s" is thrown.
void writeFileAtomically(const QString &path, const QByteArray &data);
