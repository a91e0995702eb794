#pragma once

#include <QByteArray>
#include <QString>

// A made-up can list of the given number of records, always the same for the
// same arguments: umlauts, empty fields, short lines, and about sixty
// countries with a long tail, as Windows-1252 bytes with CR LF line ends.
// A few dozen words make every caption, brewery and place, so each column
// holds few distinct values.
QByteArray generateCanList(int records, quint32 seed = 1);

// A made-up list shaped like a real collection, the same for the same
// arguments: nearly every caption its own (a brand and a style, a special
// edition or a motif), tens of thousands of breweries and places, umlauts
// and ß in most names, sixty countries with Deutschland at two cans in five
// and a long tail, dates with years of two and of four digits and empty
// ones, commas and double quotes in values, values that fill their field, a
// few that begin with blanks, one line in twenty that ends after its last
// character and a few cut short inside a field. The first records of a
// longer list are those of a shorter one, so a list with its last records
// left out is an older edition of it.
QByteArray generateRealisticCanList(int records, quint32 seed = 1);

enum class ListKind { Realistic, FewValues };
QByteArray generateList(ListKind kind, int records);

// Writes a generated list of the kind into the folder (once per size) and
// returns the path.
QString generatedListFile(const QString &folder, int records, ListKind kind = ListKind::Realistic);
