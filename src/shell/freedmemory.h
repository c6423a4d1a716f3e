#pragma once
// How the program's memory is given back. The allocator keeps the system's
// defaults: a picture-sized block is mapped on its own and goes back to the
// system when it is freed. What smaller blocks leave free in the heaps goes
// back when a window that held many of them closes (an editor, a project).

#include <cstddef>

namespace vellumo::shell {

// Gives the free memory at the top and in the middle of the heaps back to
// the system; called when an editor or a project closes. Nothing where the
// allocator is not glibc's.
void GiveBackFreedMemory();

// Asks that the pages of a large block the process has not used yet come
// as large pages (2 MB) where the system gives them on request, before the
// block is first written: the first writes then fault in and clear 2 MB at
// a time instead of 4 KB, several times faster for a picture.
void AdviseLargePages(void* data, std::size_t bytes);

} // namespace vellumo::shell
