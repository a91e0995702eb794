#pragma once

// What this program asks of the operating system's memory, in one file per
// platform (kl_memory_unix.cpp, kl_memory_win.cpp).

#include <QtGlobal>

namespace Memory {

// Asks the system to back the memory with large pages where it can. The
// writers and the sort visit the lines of a large list in sorted order,
// scattered over hundreds of megabytes: with small pages nearly every line
// costs a miss of the processor's page table cache besides the one of its
// data, which prefetching cannot hide. Only whole pages inside the range
// are advised; the advice is a hint, and refusing it changes nothing.
void adviseLargePages(void *data, qsizetype bytes);

// Asks for the cache line of an address ahead of its use, where lines are
// visited in an order the processor cannot guess; only a hint.
Q_ALWAYS_INLINE void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

}  // namespace Memory
