// A block of exactly the asked size that ends where an unreadable page
// begins: one byte read past its end faults at once, with or without a
// sanitizer.
#pragma once

#include <cstddef>

namespace exlog::test {

class GuardedBlock {
public:
    explicit GuardedBlock(std::size_t size);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock &) = delete;
    GuardedBlock &operator=(const GuardedBlock &) = delete;

    unsigned char *data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void *mapping_;
    std::size_t mapping_size_;
    unsigned char *data_;
    std::size_t size_;
};

} // namespace exlog::test
