#pragma once
// How the program's allocator treats the memory it is given back. Called
// first thing in main, before any thread starts, by the programs, the test
// and benchmark mains and the drivers alike, so that each measures what the
// program does.

namespace vellumo::shell {

// Freed memory, however large, stays with the process and serves the next
// allocations: a picture-sized block given back to the system would have to
// be faulted in and cleared again, page by page, by the next picture or
// undo record, which costs far more than the work written into it. One
// arena for every thread, so that what a worker frees serves the window's
// thread and the next worker. Nothing where the allocator is not glibc's.
void ReuseFreedMemory();

} // namespace vellumo::shell
