#pragma once

#include "kl_error.h"

#include <utility>

// Remembering what the user did (the recent lists, the folder last used,
// the window's layout) is a convenience: a settings file that cannot be
// written must not stop or interrupt the command the user gave, so such a
// write fails quietly. Settings the user makes on purpose still report it.
template <typename Write>
void rememberQuietly(Write &&write)
{
    try {
        std::forward<Write>(write)();
    } catch (const KvError &) {
    }
}
