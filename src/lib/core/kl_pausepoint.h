#pragma once

#include <functional>

// Named points in long work where a test can hold the program, to change
// the world under it right there: cut a file short that is being read, or
// send a signal while a file is written in place. Nothing happens unless a
// handler is set (the converter sets one for its tests).
void pausePoint(const char *name);
void setPausePointHandler(std::function<void(const char *name)> handler);
