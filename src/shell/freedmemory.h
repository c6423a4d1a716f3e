#pragma once
// How the program's memory is had and given back. ReuseFreedMemory is
// called first thing in main, before any thread starts, by the programs,
// the test and benchmark mains and the drivers alike, so that each measures
// what the program does.

#include <cstddef>

namespace vellumo::shell {

// Freed memory, however large, stays with the process and serves the next
// allocations: a picture-sized block given back to the system would have to
// be faulted in and cleared again, page by page, by the next picture or
// undo record, which costs far more than the work written into it. One
// arena for every thread, so that what a worker frees serves the window's
// thread and the next worker. Nothing where the allocator is not glibc's.
void ReuseFreedMemory();

// Asks that the pages of a large block the process has not used yet come
// as large pages (2 MB) where the system gives them on request, before the
// block is first written: the first writes then fault in and clear 2 MB at
// a time instead of 4 KB, several times faster for a picture. Pages used
// before stay as they are.
void AdviseLargePages(void* data, std::size_t bytes);

} // namespace vellumo::shell
