#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// What a drop onto the window opens: the one local file it carries, or the
// German reason why nothing is opened.
struct DroppedFile
{
    QString path;     // empty when refused
    QString refusal;  // empty when accepted
};

// Whether a drag can end in an opening or a refusal message: it carries at
// least one local file or folder. Anything else (web addresses, text) is not
// taken at all.
bool carriesLocalFiles(const QList<QUrl> &urls);

DroppedFile droppedListFile(const QList<QUrl> &urls);
