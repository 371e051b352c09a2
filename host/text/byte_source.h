// Where a reader takes its bytes from, a chunk at a time: a file or a pipe
// read as it comes (no seeking, no size asked), or a text in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace exlog::codec {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `into`, at least one while the input lasts;
    // 0 at its end. Throws std::system_error when the input cannot be read.
    virtual std::size_t read(char *into, std::size_t size) = 0;
};

// An open stream (a file, standard input, a pipe), read as far as it goes.
// The stream stays open: its owner closes it.
class FileSource final : public ByteSource {
public:
    explicit FileSource(std::FILE *file) : file_(file) {}
    std::size_t read(char *into, std::size_t size) override;

private:
    std::FILE *file_;
};

// A text in memory, given at most `chunk` bytes at a time: a chunk of 1
// makes every byte arrive on its own, as a slow pipe may give them.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view text, std::size_t chunk = static_cast<std::size_t>(-1))
        : text_(text), chunk_(chunk == 0 ? 1 : chunk)
    {
    }
    std::size_t read(char *into, std::size_t size) override;

private:
    std::string_view text_;
    std::size_t chunk_;
};

} // namespace exlog::codec
