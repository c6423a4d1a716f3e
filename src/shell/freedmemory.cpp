#include "shell/freedmemory.h"

#include <climits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vellumo::shell {

void ReuseFreedMemory() {
#if defined(__GLIBC__)
    // Threads' own arenas map each picture-sized block on its own and unmap
    // it when it is freed, whatever the trim threshold; one arena keeps them.
    mallopt(M_ARENA_MAX, 1);
    // Blocks from the heap, not mapped one by one (a mapping goes back to
    // the system when freed), and the heap's free top kept.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

} // namespace vellumo::shell
