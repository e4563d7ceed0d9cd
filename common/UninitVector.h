// A vector whose growth leaves trivially constructible elements as the
// allocator gave them, for planes every element of which is written before it
// is read: value-initialising them first is a serial pass over the memory
// that the parallel writers would only repeat.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaroon {

inline constexpr size_t kHugePage = size_t{2} << 20;
inline constexpr size_t kHugeFrom = size_t{8} << 20;  // a 1080p plane of floats
inline constexpr size_t kCacheLine = 64;

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    // Frame-sized planes go on huge pages where the system offers them, so a
    // first touch maps 2 MiB, not 4 KiB. A huge page is contiguous in memory,
    // so planes read side by side at the same index would share cache sets:
    // each starts at its own offset (a whole number of cache lines, stored
    // just before it with the start of the allocation).
    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kHugeFrom) return std::allocator<T>::allocate(n);
        static std::atomic<size_t> planes{0};
        const size_t offset =
            kCacheLine + planes.fetch_add(1, std::memory_order_relaxed) % 31 * 65 * kCacheLine;
        char* start = static_cast<char*>(::operator new(bytes + offset, std::align_val_t{kHugePage}));
#if defined(__linux__)
        madvise(start, (bytes + offset) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
        std::memcpy(start + offset - sizeof start, &start, sizeof start);
        return reinterpret_cast<T*>(start + offset);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kHugeFrom) return std::allocator<T>::deallocate(p, n);
        char* start = nullptr;
        std::memcpy(&start, reinterpret_cast<char*>(p) - sizeof start, sizeof start);
        ::operator delete(start, std::align_val_t{kHugePage});
    }

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using UninitVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace tessaroon
