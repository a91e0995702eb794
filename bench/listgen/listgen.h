#pragma once

#include <QByteArray>
#include <QString>

// A made-up can list of the given number of records, always the same for the
// same arguments: umlauts, empty fields, short lines, and about sixty
// countries with a long tail, as Windows-1252 bytes with CR LF line ends.
QByteArray generateCanList(int records, quint32 seed = 1);

// Writes generateCanList into the folder (once per size) and returns the path.
QString generatedListFile(const QString &folder, int records);
