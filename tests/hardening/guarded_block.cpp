/*
 * Maps whole pages, makes the last one inaccessible and places the block so that its end touches
 * that page.
 */
#include "guarded_block.h"

#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace exlog::test {

GuardedBlock::GuardedBlock(std::size_t size) : size_(size)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounded up: with 4096-byte pages, 330 bytes take one data page and start at offset 3766.
    const std::size_t data_pages = (size + page - 1) / page;
    mapping_size_ = (data_pages + 1) * page;
    mapping_ = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED)
        throw std::runtime_error("no memory for a guarded block");
    auto *guard = static_cast<unsigned char *>(mapping_) + data_pages * page;
    if (mprotect(guard, page, PROT_NONE) != 0) {
        // The destructor doesn't run when a constructor throws, so the mapping is released here.
        munmap(mapping_, mapping_size_);
        throw std::runtime_error("cannot protect the guard page");
    }
    data_ = guard - size;
}

GuardedBlock::~GuardedBlock()
{
    munmap(mapping_, mapping_size_);
}

} // namespace exlog::test
