// Memory for large arrays of points, on 64-byte boundaries.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Allocates on 64-byte boundaries, so that a vector of eight doubles is one cache line. The
// arrays stay on small pages: huge pages (advised) came out slower where a field's memory is fresh.
// On this project's test machine, a virtual machine that hands free memory back to its host, a
// huge page first touched after a few seconds' rest cost about 2 ms a megabyte against 0.3 for
// small pages, and 512 x 512 deep exports took 0.03-0.07 s more of CPU (of 0.22-0.29 s) with them;
// the passes themselves ran at the same speed either way.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(64)); }
    bool operator==(const CacheLineAllocator&) const { return true; }
    bool operator!=(const CacheLineAllocator&) const { return false; }
};
template <class T>
using CacheLineArray = std::vector<T, CacheLineAllocator<T>>;
