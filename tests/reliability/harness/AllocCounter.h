// The render-thread allocation counter. The test program interposes malloc,
// calloc, realloc, free, posix_memalign, aligned_alloc, memalign and the
// global operator new and delete (AllocCounter.cpp), so C code and zlib are
// counted as well as C++; a thread-local flag, set around each render call,
// says which allocations count. Sanitizer builds keep the sanitizer's own
// allocator: there the counter is not available.
#pragma once

#include <cstdint>

namespace rel::alloc {

/// True when the interposed allocator is linked in and counting.
bool available();

/// Allocations (malloc-family calls and operator new) made on this thread
/// while a RenderScope was open, since the thread started.
int64_t count();
/// Frees made on this thread inside a RenderScope.
int64_t freeCount();

/// Marks this thread as "inside render" while alive.
class RenderScope {
public:
    RenderScope();
    ~RenderScope();
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

private:
    bool previous;
};

}  // namespace rel::alloc
