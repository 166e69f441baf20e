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
#include <cstdio>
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

// Gives the allocator's free memory back to the system once the process has grown by `slack`
// bytes since the last time and at least that much of its heap lies free. glibc keeps what is
// freed inside its heap for later allocations: a graphics driver's compile scratch and staging
// copies stay resident there long after a texture went up. Without glibc (the browser) it does
// nothing.
class FreeHeapGiver {
  public:
    explicit FreeHeapGiver(size_t slack) : slack_(slack) {}
    // Reads the resident size, and walks the allocator's free lists when it has grown; true when
    // it gave memory back.
    bool Check() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
        const size_t resident = ResidentBytes();
        residentAfterLast_ = std::min(residentAfterLast_, resident);
        if (resident < residentAfterLast_ + slack_ || mallinfo2().fordblks < slack_) return false;
        malloc_trim(0);
        residentAfterLast_ = ResidentBytes();
        return true;
#else
        (void)slack_;
        (void)residentAfterLast_;
        return false;
#endif
    }
    // The process's resident memory, in bytes (0 where it cannot be read).
    static size_t ResidentBytes() {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        return static_cast<size_t>(std::max(resident, 0L)) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    }

  private:
    size_t slack_;
    size_t residentAfterLast_ = 0;
};

}  // namespace tessaro
