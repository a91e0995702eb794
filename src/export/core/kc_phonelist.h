#pragma once

#include "kc_canview.h"
#include "kc_listfileinfo.h"
#include "kl_bytesink.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The phone list: one HTML file that a phone's browser opens from a mail or
// the files app, with nothing outside it (styles and script inline, a
// policy that allows nothing else). Readable without its script: the cans
// grouped by country (a section each) and brewery (a heading), each a card
// with data-dose (its record number in the list file, from 1) and data-neu
// for a new one; the card is lines of text, the caption (bold like all the
// card, its first line in the text's colour), the place (unless the
// brewery's heading says it for all its cans) and the details, as short as
// HTML allows, since a list's values are nearly all different and its size
// is their size. Its script adds the window's
// search; the values it searches are read back from the cards, and only
// those of cans whose values the cards cannot give exactly are repeated in
// the script's data. The page also shows a can's marks, when
// the data carries them as "marken": {"fehl": the status of the cans a
// collector lacks, "dosen": {"N": [status, count, grade, note]}} (N as in
// data-dose): as badges, in "status:" conditions (a column named "Status"
// beside the ten) and behind the button "Fehlliste".
void writePhoneListFile(const CanView &rows, const ListFileInfo &info, ByteSink &out);

// The text escaped for HTML text and quoted attribute values.
QByteArray escapedHtml(QStringView text);
// The text escaped for HTML text only: "<", and "&" where a character
// reference could start with it.
QByteArray escapedText(QStringView text);
// The text as a JSON string, safe inside a script element: "<", ">", "&"
// and the line and paragraph separators escaped, so that no value ends the
// element or breaks the script.
QByteArray jsonString(QStringView text);
