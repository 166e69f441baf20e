#pragma once
// Large pixel buffers (a 12-megapixel picture is 48 MB as 8-bit colours, 192 MB as floats) are
// first touched right after they are allocated. Asking the kernel for huge pages before that first
// touch turns tens of thousands of page faults into a few hundred, which was most of the cost of
// making such a buffer.
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro {

template <class T>
std::vector<T> MakeLargeBuffer(size_t count) {
    constexpr size_t kHugePage = 2u << 20;
    std::vector<T> buffer;
    buffer.reserve(count);
    const size_t bytes = count * sizeof(T);
    if (bytes >= 4 * kHugePage) {
        const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::uintptr_t first = (begin + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
        const std::uintptr_t last = (begin + bytes) & ~(std::uintptr_t{kHugePage} - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    buffer.resize(count);
    return buffer;
}

// Gives the whole pages inside [data, data + bytes) back to the system while the buffer stays
// allocated: they cost nothing until written again, and read as zero bytes. The browser's memory
// is never given back, so there this does nothing (and the bytes keep their values).
inline void GiveBackPages(const void* data, size_t bytes) {
#ifndef __EMSCRIPTEN__
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

// Gives the allocator's free memory back to the system whenever `slack` bytes more of it lie
// unused than after the last time. glibc keeps what is freed inside its heap for later
// allocations: a graphics driver's compile scratch and staging copies stay resident there long
// after a texture went up. Without glibc (the browser) it does nothing.
class FreeHeapGiver {
  public:
    explicit FreeHeapGiver(size_t slack) : slack_(slack) {}
    // Looks at the heap (a walk of the allocator's free lists); true when it gave memory back.
    bool Check() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
        const size_t unused = mallinfo2().fordblks;
        // Memory given back still counts as free: only what was freed since counts.
        if (unused < freeAfterLast_ + slack_) {
            freeAfterLast_ = std::min(freeAfterLast_, unused);
            return false;
        }
        malloc_trim(0);
        freeAfterLast_ = mallinfo2().fordblks;
        return true;
#else
        (void)slack_;
        (void)freeAfterLast_;
        return false;
#endif
    }

  private:
    size_t slack_;
    size_t freeAfterLast_ = 0;
};

}  // namespace tessaro
