#pragma once

#include "kc_messages.h"

#include <QString>

#include <exception>
#include <utility>

// The application-wide error display: a modal box titled with the
// application's title, an error icon and the text, with "." appended when
// the text's last character sorts after ".". Errors of the system and of Qt
// often come without a full stop, and the box should read as a sentence; the
// test by code order is the display's traditional one (a text ending in ".",
// "!", "," or "-" stays as it is), kept so that every message ends as users
// have always seen it.
void ShowApplicationError(const QString &text);

// Runs a command and hands any error that it does not catch itself to the
// error display; the program then goes on with its event loop.
template <typename Command>
void runGuarded(Command &&command)
{
    try {
        std::forward<Command>(command)();
    } catch (...) {
        ShowApplicationError(currentErrorText());
    }
}
