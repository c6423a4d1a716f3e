#include "shell/freedmemory.h"

#include <climits>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

void AdviseLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    // The whole large pages inside the block: the advice holds for whole
    // pages, and those the block shares with its neighbours are theirs.
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace vellumo::shell
