// Interposed allocator of the test program: every malloc-family call and
// every global operator new goes to glibc's own entry points (__libc_malloc
// and friends) and is counted per thread while the thread is inside a render
// call. The program's definitions take precedence over libc's for every
// library loaded into it, the module and zlib included.
#include "harness/AllocCounter.h"

#include <cerrno>
#include <cstddef>
#include <new>

// A sanitizer keeps its own allocator (AddressSanitizer and ThreadSanitizer
// both): there is no shim then.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_ALLOC_SHIM 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VL_ALLOC_SHIM 0
#endif
#endif
#ifndef VL_ALLOC_SHIM
#define VL_ALLOC_SHIM 1
#endif

namespace {
// Static TLS of the program itself: touching it never allocates.
__thread bool tlsInsideRender __attribute__((tls_model("initial-exec"))) = false;
__thread int64_t tlsAllocs __attribute__((tls_model("initial-exec"))) = 0;
__thread int64_t tlsFrees __attribute__((tls_model("initial-exec"))) = 0;
}  // namespace

namespace rel::alloc {

bool available() { return VL_ALLOC_SHIM != 0; }
int64_t count() { return tlsAllocs; }
int64_t freeCount() { return tlsFrees; }

RenderScope::RenderScope() : previous(tlsInsideRender) { tlsInsideRender = true; }
RenderScope::~RenderScope() { tlsInsideRender = previous; }

}  // namespace rel::alloc

#if VL_ALLOC_SHIM

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

static inline void countAlloc()
{
    if (tlsInsideRender)
        ++tlsAllocs;
}

void* malloc(size_t size)
{
    countAlloc();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
    countAlloc();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
    countAlloc();
    return __libc_realloc(p, size);
}

void free(void* p)
{
    if (p && tlsInsideRender)
        ++tlsFrees;
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    countAlloc();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    countAlloc();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countAlloc();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}  // extern "C"

// operator new and delete through the counted malloc and free, so the count
// does not rest on how the C++ runtime implements them.
void* operator new(size_t size)
{
    void* p = malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void* operator new(size_t size, std::align_val_t al)
{
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<size_t>(al) < sizeof(void*) ? sizeof(void*) : static_cast<size_t>(al),
                       size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, std::align_val_t al) { return operator new(size, al); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }

#endif  // VL_ALLOC_SHIM
