/*
 * Replaces the C library's allocation functions and the global operator new and delete with
 * versions that count and then forward to the library's internal allocator. Each replacement notes
 * its kind of call, adds a new block's size to the bytes held and takes a block's size off before
 * it is freed. All this is recorded only between start_counting and stop_counting, and the latter
 * returns the totals. The counters belong to the whole process, so calls from other threads in
 * that span are included, and measurements must not be nested or overlap.
 */
#include "heap_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>

#include <malloc.h>

#include <unistd.h>

// The C library's own allocator, under the names it exports besides the
// public ones; the replacements below count and then forward to them.
extern "C" {
// The replacements must forward to these names; calling malloc or free from inside them would lead
// straight back into the replacement.
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t nmemb, std::size_t size) noexcept;
void *__libc_realloc(void *ptr, std::size_t size) noexcept;
void *__libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void *ptr) noexcept;
}

namespace exlog::heap {

namespace {

constexpr std::size_t entry_count = static_cast<std::size_t>(Entry::count);
// Indexed by Entry, so the order must match the enumerators.
constexpr const char *entry_names[entry_count] = {"malloc",  "calloc",       "realloc",        "free",
                                                  "aligned", "operator new", "operator delete"};

// Constant-initialised, so that the allocations made before main are safe.
std::atomic<bool> counting{false};
std::atomic<std::size_t> calls[entry_count];
// Can fall below zero, because blocks allocated before counting began are subtracted when they are
// freed. The peak starts at 0 and only rises.
std::atomic<std::ptrdiff_t> held{0};
std::atomic<std::ptrdiff_t> peak{0};

void note(Entry entry)
{
    if (counting.load(std::memory_order_relaxed))
        calls[static_cast<std::size_t>(entry)].fetch_add(1, std::memory_order_relaxed);
}

// A block that the allocator has just given, or is about to take back.
void *hold(void *ptr)
{
    if (ptr == nullptr || !counting.load(std::memory_order_relaxed))
        return ptr;
    // Uses the size the allocator gave, not the size requested, because that is the only size
    // release can find out later. Both sides then add and subtract the same number.
    const auto size = static_cast<std::ptrdiff_t>(malloc_usable_size(ptr));
    const std::ptrdiff_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    std::ptrdiff_t most = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads `most`. With now at 300 and most at 200, another thread storing
    // 250 causes a retry, while one storing 350 ends the loop with the higher peak kept.
    while (now > most && !peak.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
    return ptr;
}

// Has to run before the block is freed, as its size can be read only while it is still allocated.
void release(void *ptr)
{
    if (ptr != nullptr && counting.load(std::memory_order_relaxed))
        held.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(ptr)), std::memory_order_relaxed);
}

// Does not note the call, so that each caller can count it under its own entry: an aligned
// operator new counts as operator_new, not as aligned.
void *aligned(std::size_t alignment, std::size_t size)
{
    return hold(__libc_memalign(alignment, size));
}

void *new_block(std::size_t size)
{
    note(Entry::operator_new);
    // operator new must return a usable pointer even for size 0, so one byte is requested.
    return hold(__libc_malloc(size != 0 ? size : 1));
}

void *new_aligned_block(std::size_t size, std::align_val_t alignment)
{
    note(Entry::operator_new);
    return aligned(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
}

void delete_block(void *ptr)
{
    note(Entry::operator_delete);
    release(ptr);
    __libc_free(ptr);
}

void *or_bad_alloc(void *ptr)
{
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

} // namespace

std::size_t HeapCalls::total() const
{
    std::size_t sum = 0;
    for (std::size_t n : by_entry)
        sum += n;
    return sum;
}

// The text itself may use the heap, so build it after stop_counting, as the tests do.
std::string HeapCalls::describe() const
{
    std::string text;
    for (std::size_t i = 0; i < entry_count; ++i) {
        if (by_entry[i] == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::string(entry_names[i]) + " " + std::to_string(by_entry[i]);
    }
    return text.empty() ? "none" : text;
}

// Clears everything before raising the flag, so that no call is counted and then wiped. A second
// start discards what the first had gathered.
void start_counting()
{
    for (auto &n : calls)
        n.store(0, std::memory_order_relaxed);
    held.store(0, std::memory_order_relaxed);
    peak.store(0, std::memory_order_relaxed);
    counting.store(true, std::memory_order_seq_cst);
}

HeapCalls stop_counting()
{
    // Lowered before the counters are read, so that later calls do not change the result.
    counting.store(false, std::memory_order_seq_cst);
    HeapCalls result;
    for (std::size_t i = 0; i < entry_count; ++i)
        result.by_entry[i] = calls[i].load(std::memory_order_relaxed);
    result.peak_bytes = peak.load(std::memory_order_relaxed);
    return result;
}

} // namespace exlog::heap

using exlog::heap::Entry;
using exlog::heap::hold;
using exlog::heap::note;
using exlog::heap::release;

extern "C" {

void *malloc(std::size_t size) noexcept
{
    note(Entry::malloc);
    return hold(__libc_malloc(size));
}

void *calloc(std::size_t nmemb, std::size_t size) noexcept
{
    note(Entry::calloc);
    return hold(__libc_calloc(nmemb, size));
}

void *realloc(void *ptr, std::size_t size) noexcept
{
    note(Entry::realloc);
    // The old size has to be read first, since the call may move or free the block. Growing a
    // block from 24 to 56 usable bytes thus adds 32 to the bytes held.
    release(ptr);
    return hold(__libc_realloc(ptr, size));
}

void *reallocarray(void *ptr, std::size_t nmemb, std::size_t size) noexcept
{
    note(Entry::realloc);
    // Refuses a product that would overflow. The old block stays allocated in that case, so the
    // check comes before release and its bytes remain counted.
    if (size != 0 && nmemb > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    release(ptr);
    return hold(__libc_realloc(ptr, nmemb * size));
}

void free(void *ptr) noexcept
{
    note(Entry::free);
    release(ptr);
    __libc_free(ptr);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    note(Entry::aligned);
    return exlog::heap::aligned(alignment, size);
}

void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    note(Entry::aligned);
    return exlog::heap::aligned(alignment, size);
}

int posix_memalign(void **memptr, std::size_t alignment, std::size_t size) noexcept
{
    note(Entry::aligned);
    // The alignment must be a multiple of the pointer size and a power of two. With 8-byte
    // pointers, 4 fails the first test and 24 the second, as 24 & 23 is 16. Errors are returned as
    // the result, and *memptr is left alone.
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *ptr = exlog::heap::aligned(alignment, size);
    if (ptr == nullptr)
        return ENOMEM;
    *memptr = ptr;
    return 0;
}

void *valloc(std::size_t size) noexcept
{
    note(Entry::aligned);
    return exlog::heap::aligned(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

void *pvalloc(std::size_t size) noexcept
{
    note(Entry::aligned);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds the size up to whole pages: with pages of 4096 bytes, 5000 becomes 8192.
    return exlog::heap::aligned(page, (size + page - 1) / page * page);
}

} // extern "C"

using exlog::heap::delete_block;
using exlog::heap::new_aligned_block;
using exlog::heap::new_block;
using exlog::heap::or_bad_alloc;

void *operator new(std::size_t size)
{
    return or_bad_alloc(new_block(size));
}
void *operator new[](std::size_t size)
{
    return or_bad_alloc(new_block(size));
}
// The nothrow forms hand a null pointer back to the caller, where the plain forms throw
// std::bad_alloc.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return new_block(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return new_block(size);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return or_bad_alloc(new_aligned_block(size, alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return or_bad_alloc(new_aligned_block(size, alignment));
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return new_aligned_block(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return new_aligned_block(size, alignment);
}

// Plain, sized and aligned deletes all end in the same call, because the allocator finds a block's
// size and alignment by itself.
void operator delete(void *ptr) noexcept
{
    delete_block(ptr);
}
void operator delete[](void *ptr) noexcept
{
    delete_block(ptr);
}
void operator delete(void *ptr, std::size_t) noexcept
{
    delete_block(ptr);
}
void operator delete[](void *ptr, std::size_t) noexcept
{
    delete_block(ptr);
}
void operator delete(void *ptr, const std::nothrow_t &) noexcept
{
    delete_block(ptr);
}
void operator delete[](void *ptr, const std::nothrow_t &) noexcept
{
    delete_block(ptr);
}
void operator delete(void *ptr, std::align_val_t) noexcept
{
    delete_block(ptr);
}
void operator delete[](void *ptr, std::align_val_t) noexcept
{
    delete_block(ptr);
}
void operator delete(void *ptr, std::size_t, std::align_val_t) noexcept
{
    delete_block(ptr);
}
void operator delete[](void *ptr, std::size_t, std::align_val_t) noexcept
{
    delete_block(ptr);
}
void operator delete(void *ptr, std::align_val_t, const std::nothrow_t &) noexcept
{
    delete_block(ptr);
}
void operator delete[](void *ptr, std::align_val_t, const std::nothrow_t &) noexcept
{
    delete_block(ptr);
}
