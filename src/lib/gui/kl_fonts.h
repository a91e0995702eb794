#pragma once

#include <QFont>
#include <QString>

// The named font at a pixel size, or the desktop's default sans font at that
// size where the family is not installed (the Windows fonts the dialogs were
// designed with are missing on most other systems).
QFont fontOrDefault(const QString &family, int pixelSize);

// True when a font family of that name is installed (letter case ignored).
bool isFontInstalled(const QString &family);
