#pragma once

#include <QByteArray>

class TIniFile;

// How the user left the main window: its frame (size, place, maximised),
// its bars, and the table's column widths and hidden columns. The parts are
// the toolkit's own state records, kept as Base64 text in the settings file
// (section "Fenster"); an empty part was never stored or did not decode.
struct WindowLayout
{
    QByteArray frame;
    QByteArray bars;
    QByteArray columns;

    bool isEmpty() const { return frame.isEmpty() && bars.isEmpty() && columns.isEmpty(); }
};

WindowLayout readWindowLayout(const TIniFile &settings);
// Throws KvError when the settings file cannot be written.
void writeWindowLayout(TIniFile &settings, const WindowLayout &layout);
