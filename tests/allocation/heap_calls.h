// Counts the calls that reach the heap while a piece of code runs. The
// executable that links heap_calls.cpp replaces the C library's allocator
// entry points and the global operator new and delete, so the calls that
// the C library makes on its own behalf (a stdio buffer, time zone data)
// are counted as well as direct ones, and so are the bytes that the blocks
// hold.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace exlog::heap {

enum class Entry : std::size_t {
    malloc,
    calloc,
    realloc,
    free,
    aligned, // aligned_alloc, posix_memalign, memalign, valloc, pvalloc
    operator_new,
    operator_delete,
    count
};

struct HeapCalls {
    std::array<std::size_t, static_cast<std::size_t>(Entry::count)> by_entry{};
    // The most bytes held at once in blocks allocated while counting, less
    // the bytes of the blocks freed meanwhile (which may have been
    // allocated before), as the allocator sizes the blocks.
    std::ptrdiff_t peak_bytes = 0;

    std::size_t total() const;
    std::string describe() const; // "malloc 2, free 1", or "none"
};

void start_counting();
HeapCalls stop_counting();

template <class Body> HeapCalls heap_calls_during(Body &&body)
{
    start_counting();
    body();
    return stop_counting();
}

} // namespace exlog::heap
