#include "kl_memory.h"

#include <sys/mman.h>

void Memory::adviseLargePages(void *data, qsizetype bytes)
{
#if defined(MADV_HUGEPAGE)
    // The page bounds as offsets into the range, so that the pointers stay
    // pointers into it.
    constexpr quintptr kPage = 4096;
    const quintptr address = quintptr(data);
    const quintptr first = (kPage - address % kPage) % kPage;
    const quintptr end = quintptr(bytes) - (address + quintptr(bytes)) % kPage;
    if (end > first)
        ::madvise(static_cast<char *>(data) + first, end - first, MADV_HUGEPAGE);
#else
    // A system without transparent large pages (the BSDs, macOS).
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
