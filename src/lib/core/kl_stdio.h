#pragma once

#include <QString>

#include <cstdio>

// Standard output and error of a console program, the same on every
// platform: bytes written to them go out unchanged (no CR added before LF on
// Windows), and texts are readable wherever they end up: UTF-8 in a file or
// pipe, the console's own characters in a Windows console window.

// Call once before writing: puts the streams into that state.
void prepareStandardStreams();

// Writes the text to the stream (stdout or stderr) as the reader there can
// read it.
void printText(std::FILE *stream, const QString &text);
