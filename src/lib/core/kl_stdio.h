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

// Whether the stream is a console window of Windows, which shows characters
// rather than bytes (printText, ConsoleTextSink). Never on Unix: a terminal
// takes the bytes as they are.
bool isConsoleWindow(std::FILE *stream);

// Whether the path names the console window itself ("CON" on Windows, in
// any folder), not a file.
bool namesConsoleWindow(const QString &path);
