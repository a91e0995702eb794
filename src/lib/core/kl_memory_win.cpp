#include "kl_memory.h"

void Memory::adviseLargePages(void *data, qsizetype bytes)
{
    // Windows gives large pages only to memory allocated as such, by a user
    // holding a privilege a program cannot count on: nothing to advise.
    Q_UNUSED(data);
    Q_UNUSED(bytes);
}
