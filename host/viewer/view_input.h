// One input of the viewer, a file, standard input or a member of an archive,
// read as it comes: its first chunk is read ahead, so that its form is known
// before anything of it is shown, and then given again with the rest.
#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "text/byte_source.h"
#include "viewer/text_encoding.h"

namespace exlog::view {

class Input final : public codec::ByteSource {
public:
    // The most of an input that its form is told from.
    static constexpr std::size_t head_size = std::size_t{64} << 10;

    // Opens the file ("-" is standard input) and reads its head. Throws
    // InputError "NAME: cannot open: ..." or "NAME: cannot read: ...".
    explicit Input(const std::string &file);
    // The bytes of `raw` under `name`, which it throws InputError with
    // where they cannot be read (a member of an archive). A fault met in
    // the head is thrown once the head has been given, so that the entries
    // before it are shown.
    Input(std::string name, std::unique_ptr<codec::ByteSource> raw);
    ~Input() override;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // "standard input" or the file's name.
    const std::string &name() const { return name_; }
    // The first head_size bytes, or all of a shorter input.
    std::string_view head() const { return head_; }
    // Whether the head is the whole input.
    bool head_is_whole() const { return whole_; }

    // The head, then the rest. Throws InputError where the rest cannot be
    // read.
    std::size_t read(char *into, std::size_t size) override;

    // From now on the input is read as text in the encoding, as UTF-8: the
    // head (not yet given) is decoded at once, the rest a chunk at a time.
    void read_as(TextEncoding encoding);

private:
    void read_head();
    std::size_t read_raw(char *into, std::size_t size);

    std::string name_;
    std::FILE *file_ = nullptr;
    bool owned_ = false;
    std::unique_ptr<codec::ByteSource> raw_; // none: read from file_
    std::exception_ptr head_fault_;           // of raw_, met in the head
    std::string head_;
    std::size_t given_ = 0; // of the head
    bool whole_ = false;
    std::unique_ptr<TextDecoder> decoder_; // none for UTF-8
    std::string decoded_;                  // decoded past the head, not yet given
    std::size_t decoded_given_ = 0;
    bool finished_ = false;
};

} // namespace exlog::view
