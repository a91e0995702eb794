#pragma once

#include "kl_textview.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <string>

// How the quick filter compares: a text is folded by canonical decomposition
// (NFD), without its nonspacing marks (general category Mn), then by full
// Unicode case folding, so that "munchen" finds "München", "STRASSE" finds
// "Straße" and "biere" finds "Bière". A word matches a value when its folded
// form occurs in the value's folded form. Folded texts are UTF-8: half the
// memory of UTF-16 for a million records, and a substring of UTF-8 bytes is a
// substring of characters.
QByteArray foldForFilter(QStringView text);

// The same fold with ä, ö and ü spelled out as "ae", "oe" and "ue" (a
// diaeresis on a, o or u, in either case, becomes an "e" after it), as
// German is typed on a keyboard without umlauts: a value is searched in both
// forms, so that "maerzen" finds "Märzen" and "munchen" still finds
// "München". The "ss" of "ß" needs no more: case folding makes it.
QByteArray foldSpelledOut(QStringView text);

// Appends the folded text to out; the same bytes as foldForFilter, without
// an allocation per value for the common letters, in either form of text.
// Returns whether the text spelled out folds differently.
bool appendFolded(std::string &out, TextView text);
// Appends the text folded as foldSpelledOut does.
void appendFoldedSpelledOut(std::string &out, TextView text);

// The words of a filter text: split at white space, folded, the empty ones
// left out. No words: every row matches.
QList<QByteArray> filterWords(QStringView text);
