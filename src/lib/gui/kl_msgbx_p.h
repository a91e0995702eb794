#pragma once

#include <functional>

class TwKvMessage;

// How the showing calls run a configured dialog: exec() unless a test stands
// in for the modal loop (an empty function restores exec()).
using MessageDialogRunner = std::function<int(TwKvMessage &)>;
void setMessageDialogRunner(MessageDialogRunner runner);
