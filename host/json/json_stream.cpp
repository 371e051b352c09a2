#include "json/json_stream.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/json_quick_reader.h"
#include "text/quoted_text.h"

namespace exlog::codec {

namespace {

using nlohmann::json;

// How much of the input is held at a time.
constexpr std::size_t buffer_size = std::size_t{64} << 10;

// What a byte is to JSON text outside a string: enough to find where a
// string, a number or a literal begins.
enum class ByteClass : std::uint8_t { bare, blank, structural, quote };

constexpr std::array<ByteClass, 256> byte_classes = [] {
    std::array<ByteClass, 256> classes{};
    for (const char c : std::string_view(" \t\r\n"))
        classes[static_cast<unsigned char>(c)] = ByteClass::blank;
    for (const char c : std::string_view("{}[],:"))
        classes[static_cast<unsigned char>(c)] = ByteClass::structural;
    classes['"'] = ByteClass::quote;
    return classes;
}();

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The input as it is read: a buffer over the source, the line and column of
// each byte counted as it is taken, and, while the parser reads a value,
// where its latest string and its latest number or literal began.
class Cursor {
public:
    Cursor(ByteSource &source, std::size_t max_bytes)
        : source_(source), buffer_(new char[buffer_size]), max_bytes_(max_bytes)
    {
    }

    // Counts lines from `line` on.
    void start_at_line(std::size_t line) { next_.line = line; }

    // The next byte, or -1 at the end of the input.
    int peek()
    {
        if (at_ == end_ && !fill())
            return -1;
        return static_cast<unsigned char>(buffer_[at_]);
    }

    // Moves past the byte that peek() gave; a NUL byte is refused there.
    void take()
    {
        const unsigned char c = count();
        if (c == '\0')
            throw JsonInputError(JsonFault::of(JsonFault::Kind::nul_byte, last_));
    }

    // Moves past the rest of the line, whatever it holds.
    void skip_line()
    {
        if (last_byte_ == '\n')
            return;
        for (int c = peek(); c >= 0; c = peek())
            if (count() == '\n')
                return;
    }

    // A UTF-8 byte-order mark at the input's start is skipped and is no
    // column.
    void skip_bom()
    {
        while (end_ < 3 && !eof_)
            read_more();
        if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0)
            at_ = 3;
    }

    TextPosition next() const { return next_; }
    TextPosition last() const { return last_; }
    // Whether a read has met the end of the input.
    bool input_ended() const { return eof_; }

    // --- For the quick reading of a value on a line ---------------------
    // The bytes held from the next one on, read from the source where none
    // are held.
    std::string_view held()
    {
        if (at_ == end_)
            fill();
        return std::string_view(buffer_.get() + at_, end_ - at_);
    }

    // Reads more after the bytes held, moved to the buffer's start; false
    // at the end of the input or when the buffer is full.
    bool hold_more()
    {
        if (at_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
            end_ -= at_;
            at_ = 0;
        }
        if (eof_ || end_ == buffer_size)
            return false;
        const std::size_t before = end_;
        read_more();
        return end_ > before;
    }

    // Moves past `n` bytes held that hold `lines` line feeds, `columns`
    // characters after the last of them, the last an ASCII byte.
    void take_quickly(std::size_t n, std::size_t lines, std::size_t columns)
    {
        at_ += n;
        if (lines > 0) {
            next_.line += lines;
            next_.column = 1;
        }
        next_.column += columns;
        last_ = TextPosition{next_.line, next_.column - 1};
        last_byte_ = static_cast<unsigned char>(buffer_[at_ - 1]);
    }

    // --- While the parser reads a value --------------------------------
    // It reads through ParseInput. A stand-in, given first, is text that
    // the parser reads as if it came before the input's next byte; its
    // bytes are placed where that byte stands. With line_ends_input, a
    // line end is the end of the input for the parser.
    void begin_parse(bool line_ends_input, std::string_view stand_in)
    {
        line_ends_input_ = line_ends_input;
        stand_in_ = stand_in;
        parse_start_ = next_;
        parse_taken_ = 0;
        entry_bytes_ = 0;
        end_seen_ = false;
        in_string_ = escaped_ = in_bare_ = false;
        start_token();
    }

    bool parse_at_end()
    {
        if (!stand_in_.empty())
            return false;
        const int c = peek();
        if (c < 0 || (line_ends_input_ && c == '\n')) {
            end_seen_ = true;
            return true;
        }
        return false;
    }

    char parse_byte() const { return stand_in_.empty() ? buffer_[at_] : stand_in_.front(); }

    void parse_take()
    {
        ++parse_taken_;
        if (!stand_in_.empty()) {
            stand_in_.remove_prefix(1);
            last_ = next_;
            return;
        }
        take();
        if (++entry_bytes_ > max_bytes_)
            throw JsonInputError(JsonFault::of(JsonFault::Kind::too_long, parse_start_, {}, max_bytes_ >> 20));
        follow_tokens(static_cast<unsigned char>(last_byte_));
    }

    // Whether the parser reached the end of its input.
    bool end_seen() const { return end_seen_; }

    // Gives back the byte after a number, which the parser reads to see
    // the number end.
    void unread()
    {
        --at_;
        next_ = last_;
        last_ = just_before(last_);
        last_byte_ = -1;
    }

    // Where the parser stood when it had read `chars_read` characters,
    // counting the end of its input as one: the last byte taken, the one
    // before it (when the parser has given one back), or the next.
    TextPosition place_of(std::size_t chars_read) const
    {
        if (chars_read > parse_taken_)
            return next_;
        return chars_read == parse_taken_ ? last_ : just_before(last_);
    }

    TextPosition string_start() const { return string_start_; }
    TextPosition bare_start() const { return bare_start_; }

    // The parser's last token as messages quote input: its bytes, read
    // back from the input where the parser's words (which write a control
    // byte as <U+00XX>) are those of the bytes taken since the latest
    // string or number began; else the words as they are.
    std::string quoted_token(std::string_view words) const
    {
        const std::string_view kept(token_bytes_.data(), token_kept_);
        std::string escaped;
        for (const char c : kept)
            escaped += escaped_like_the_parser(static_cast<unsigned char>(c));
        if (token_size_ + 7 * token_controls_ == words.size() && words.starts_with(escaped))
            return quote(kept, token_size_);
        return quote(words);
    }

private:
    // The parser gives back only the byte after a number: the byte before
    // it is the number's last, one column to its left on the same line.
    static TextPosition just_before(TextPosition at) { return TextPosition{at.line, at.column - 1}; }

    bool fill()
    {
        at_ = end_ = 0;
        if (!eof_)
            read_more();
        return end_ > 0;
    }

    void read_more()
    {
        const std::size_t n = source_.read(buffer_.get() + end_, buffer_size - end_);
        if (n == 0)
            eof_ = true;
        end_ += n;
    }

    // Counts the next byte: a line feed ends its line, and a byte that
    // continues a UTF-8 character starts no column.
    unsigned char count()
    {
        const auto c = static_cast<unsigned char>(buffer_[at_++]);
        last_ = next_;
        last_byte_ = c;
        if (c == '\n') {
            ++next_.line;
            next_.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++next_.column;
        }
        return c;
    }

    // Notes where a string, or a run of a number's or a literal's bytes,
    // begins. The parser's event for a value comes once it has read the
    // value, after its first byte.
    void follow_tokens(unsigned char c)
    {
        if (in_string_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                in_string_ = false;
            keep_token_byte(c);
            return;
        }
        switch (byte_classes[c]) {
        case ByteClass::quote:
            in_string_ = true;
            string_start_ = last_;
            in_bare_ = false;
            start_token();
            break;
        case ByteClass::bare:
            if (!in_bare_) {
                bare_start_ = last_;
                start_token();
            }
            in_bare_ = true;
            break;
        default:
            in_bare_ = false;
        }
        keep_token_byte(c);
    }

    // The bytes since the latest token began: the first token_bytes_kept
    // of them, and how many there are and how many are control bytes.
    static constexpr std::size_t token_bytes_kept = 256;

    void start_token()
    {
        token_kept_ = 0;
        token_size_ = 0;
        token_controls_ = 0;
    }

    void keep_token_byte(unsigned char c)
    {
        if (token_kept_ < token_bytes_kept)
            token_bytes_[token_kept_++] = static_cast<char>(c);
        ++token_size_;
        token_controls_ += c <= 0x1F ? 1 : 0;
    }

    // How the parser writes a byte of a token in its words.
    static std::string escaped_like_the_parser(unsigned char c)
    {
        if (c > 0x1F)
            return std::string(1, static_cast<char>(c));
        static constexpr char digits[] = "0123456789ABCDEF";
        return std::string("<U+00") + digits[c >> 4] + digits[c & 0x0F] + ">";
    }

    ByteSource &source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t max_bytes_;
    std::size_t at_ = 0;  // the next byte in the buffer
    std::size_t end_ = 0; // past the bytes read into it
    bool eof_ = false;

    TextPosition next_; // of the next byte
    TextPosition last_; // of the byte taken last
    int last_byte_ = -1;

    bool line_ends_input_ = false;
    std::string_view stand_in_;
    TextPosition parse_start_;
    std::size_t parse_taken_ = 0; // bytes given to the parser, the stand-in's too
    std::size_t entry_bytes_ = 0; // bytes of the input given to it
    bool end_seen_ = false;
    bool in_string_ = false;
    bool escaped_ = false;
    bool in_bare_ = false;
    TextPosition string_start_;
    TextPosition bare_start_;
    std::array<char, token_bytes_kept> token_bytes_{};
    std::size_t token_kept_ = 0;
    std::size_t token_size_ = 0;
    std::size_t token_controls_ = 0;
};

// The parser's view of the input: one byte at a time from the cursor. The
// default one is the end.
class ParseInput {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = char;

    ParseInput() = default;
    explicit ParseInput(Cursor &cursor) : cursor_(&cursor) {}

    char operator*() const { return cursor_->parse_byte(); }
    ParseInput &operator++()
    {
        cursor_->parse_take();
        return *this;
    }
    ParseInput operator++(int)
    {
        ParseInput before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ParseInput &other) const { return at_end() == other.at_end(); }

private:
    bool at_end() const { return cursor_ == nullptr || cursor_->parse_at_end(); }

    Cursor *cursor_ = nullptr;
};

// The parser's complaint about the value that it reads, placed where the
// cursor took the byte: its account of the fault, with the token that it
// read last quoted as every message quotes input. `stand_in_trace` is what
// a stand-in leaves at the start of the parser's last token.
JsonInputError parser_complaint(const Cursor &cursor, std::size_t chars_read, const std::string &last_token,
                                const json::exception &e, std::string_view stand_in_trace)
{
    const std::string_view token = std::string_view(last_token).substr(
        last_token.compare(0, stand_in_trace.size(), stand_in_trace) == 0 ? stand_in_trace.size() : 0);
    if (e.id == 406)
        // A number beyond the range of a double, which the parser has
        // just read: placed at its first digit.
        return JsonInputError(
            JsonFault::of(JsonFault::Kind::number_beyond_double, cursor.bare_start(), std::string(token)));
    return JsonInputError(
        JsonFault::syntax_error(cursor.place_of(chars_read), e.what(), last_token, cursor.quoted_token(token)));
}

// Takes the parser's events without keeping anything, to have its words
// for a fault in the text around the entries.
class Complainer {
public:
    Complainer(const Cursor &cursor, std::string_view stand_in_trace)
        : cursor_(cursor), stand_in_trace_(stand_in_trace)
    {
    }
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t &) { return true; }
    bool string(json::string_t &) { return true; }
    bool binary(json::binary_t &) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t &) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t chars_read, const std::string &last_token, const json::exception &e)
    {
        throw parser_complaint(cursor_, chars_read, last_token, e, stand_in_trace_);
    }

private:
    const Cursor &cursor_;
    std::string_view stand_in_trace_;
};

} // namespace

// Walks the input around the entries itself and has the parser read each
// entry, as the handler of its events: it builds the entry's value and
// notes where each value begins.
class JsonStream::Reader {
public:
    Reader(ByteSource &source, Options options)
        : cursor_(source, options.max_bytes), one_document_(options.one_document), max_bytes_(options.max_bytes)
    {
        if (options.lines_after && !one_document_) {
            cursor_.start_at_line(options.first_line);
            form_ = Form::lines;
            state_ = State::values;
            entries_ = options.values_before;
        }
    }

    bool next(JsonEntry &entry, Shortcut *shortcut)
    {
        shortcut_ = shortcut;
        while (state_ != State::finished) {
            try {
                if (step(entry))
                    return true;
            } catch (const JsonInputError &) {
                entry.clear(0);
                after_fault();
                throw;
            } catch (...) {
                entry.clear(0);
                state_ = State::finished;
                throw;
            }
        }
        return false;
    }

    bool can_continue() const { return state_ != State::finished; }
    Form form() const { return form_; }
    std::size_t values_read() const { return entries_; }

    // --- The parser's events for an entry --------------------------------
    bool null() { return scalar(nullptr, bare_start()); }
    bool boolean(bool value) { return scalar(value, bare_start()); }
    bool number_integer(json::number_integer_t value) { return scalar(value, bare_start(), true); }
    bool number_unsigned(json::number_unsigned_t value) { return scalar(value, bare_start(), true); }
    bool number_float(json::number_float_t value, const json::string_t &written)
    {
        scalar(value, bare_start(), true);
        JsonEntry::Node &node = entry_->nodes_[latest_];
        if (node.name_size == 0)
            node.text = static_cast<std::uint32_t>(entry_->text_.size());
        node.number_size = static_cast<std::uint32_t>(written.size());
        // The parser writes the locale's decimal point in place of '.'.
        const char point = *std::localeconv()->decimal_point;
        for (const char c : written)
            entry_->text_ += c == point ? '.' : c;
        return true;
    }
    bool string(json::string_t &value)
    {
        if (!quick_)
            return scalar(std::move(value), string_start());
        latest_ = node_of_value(quick_at_);
        json *slot = reused_slot();
        if (slot->is_string())
            slot->get_ref<json::string_t &>() = value;
        else
            *slot = value;
        return true;
    }
    bool binary(json::binary_t &) { return true; } // not in JSON text
    bool start_object(std::size_t) { return open(JsonEntry::Kind::object); }
    bool key(json::string_t &name)
    {
        const TextPosition at = string_start();
        JsonEntry &entry = *entry_;
        json::object_t &members = frames_.back().value->get_ref<json::object_t &>();
        json::object_t::iterator member;
        if (quick_) {
            // The member of the entry before, where it had one of this name.
            member = members.lower_bound(name);
            if (member == members.end() || member->first != name)
                member = members.emplace_hint(member, name, nullptr);
            ++frames_.back().placed;
        } else {
            bool added = false;
            std::tie(member, added) = members.emplace(std::move(name), nullptr);
            if (!added)
                throw JsonInputError(JsonFault::of(JsonFault::Kind::member_twice, at, member->first));
        }
        member_ = &member->second;
        member_node_ = add_node(at);
        JsonEntry::Node &node = entry.nodes_[member_node_];
        node.text = static_cast<std::uint32_t>(entry.text_.size());
        node.name_size = static_cast<std::uint32_t>(member->first.size());
        entry.text_ += member->first;
        pending_.push_back(member_node_);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonEntry::Kind::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t chars_read, const std::string &last_token, const json::exception &e)
    {
        throw parser_complaint(cursor_, chars_read, last_token, e, stand_in_trace_);
    }
    // The quick reader's word of where its next event's value begins.
    void begins_at(std::size_t lines, std::size_t columns)
    {
        quick_at_ = lines == 0 ? TextPosition{quick_start_.line, quick_start_.column + columns}
                               : TextPosition{quick_start_.line + lines, 1 + columns};
    }

private:
    enum class State { begin, first_item, after_item, after_array, values, skip_line, finished };

    // One open array or object of the entry.
    struct Frame {
        // cppcheck-suppress unusedStructMember ; it misreads the calls through frames_.back()
        json *value;
        std::uint32_t node;
        std::size_t pending; // where its values begin in pending_
        bool is_array;
        // Quick reading: the elements or the member names read so far.
        std::size_t placed = 0;
    };

    // Goes one step through the input; true once it has read an entry.
    bool step(JsonEntry &entry)
    {
        switch (state_) {
        case State::begin:
            cursor_.skip_bom();
            skip_blanks();
            if (one_document_) {
                // The whole input is the entry: what follows it is looked
                // at before the entry is given.
                form_ = Form::document;
                read_entry(entry);
                expect_end();
                state_ = State::finished;
                return true;
            }
            if (cursor_.peek() == '[') {
                cursor_.take();
                form_ = Form::array;
                depth_above_ = 1;
                state_ = State::first_item;
            } else {
                state_ = State::values;
            }
            return false;
        case State::first_item:
            skip_blanks();
            if (cursor_.peek() == ']') {
                cursor_.take();
                state_ = State::after_array;
                return false;
            }
            state_ = State::after_item;
            read_entry(entry);
            return true;
        case State::after_item:
            skip_blanks();
            if (cursor_.peek() == ',') {
                cursor_.take();
                skip_blanks();
                read_entry(entry);
                return true;
            }
            if (cursor_.peek() == ']') {
                cursor_.take();
                state_ = State::after_array;
                return false;
            }
            // The parser's words for what stands after an element, as it
            // would say them after a first element of its own.
            complain("[0 ", "0 ", false);
        case State::after_array:
            expect_end();
            state_ = State::finished;
            return false;
        case State::skip_line:
            cursor_.skip_line();
            state_ = State::values;
            return false;
        case State::values:
            skip_blanks();
            if (cursor_.peek() < 0) {
                // An input without any value: the parser says what it lacks.
                const bool empty = entries_ == 0;
                state_ = State::finished;
                if (empty)
                    read_entry(entry);
                return false;
            }
            read_entry(entry);
            return true;
        case State::finished:
            break;
        }
        return false;
    }

    // Only blanks may follow the top array or a document: the parser's
    // words for anything else, as it would say them after a value of its own.
    void expect_end()
    {
        skip_blanks();
        if (cursor_.peek() >= 0)
            complain("0 ", "0 ", true);
    }

    void skip_blanks()
    {
        while (is_blank(cursor_.peek()))
            cursor_.take();
    }

    TextPosition bare_start() const { return quick_ ? quick_at_ : cursor_.bare_start(); }
    TextPosition string_start() const { return quick_ ? quick_at_ : cursor_.string_start(); }

    void start_entry(JsonEntry &entry, bool keep_value = false)
    {
        entry.clear(entries_, keep_value);
        entry_ = &entry;
        frames_.clear();
        pending_.clear();
        root_is_number_ = false;
        parse_start_ = cursor_.next();
    }

    // Has the parser read one value, the next entry, from the next byte.
    void read_entry(JsonEntry &entry)
    {
        ++entries_;
        if (shortcut_ != nullptr && (form_ == Form::lines || form_ == Form::array) && take_shortcut())
            return;
        if (form_ != Form::unknown && read_quickly(entry))
            return;
        start_entry(entry);
        // Each parse starts afresh, where the parser would take a first
        // byte of 0xEF for a byte-order mark: a blank before it keeps it
        // for what it is.
        stand_in_trace_ = cursor_.peek() == 0xEF ? " " : "";
        cursor_.begin_parse(form_ == Form::lines, stand_in_trace_);
        json::sax_parse(ParseInput(cursor_), ParseInput(), this, json::input_format_t::json, false);
        if (root_is_number_ && !cursor_.end_seen())
            cursor_.unread();
        if (form_ == Form::unknown)
            form_ = past_first_line() ? Form::object : Form::lines;
    }

    // The quick way through the entries after the form is known: an object
    // that the bytes held take whole (in JSON Lines, up to the end of its
    // line) is read from them at once, and the entry is the same as the
    // parser's events would make it. False, with nothing taken, for any
    // other text: the parser reads it and says what is wrong, if anything.
    // An object cut off by the end of the bytes held is tried once more
    // after a read, so that the one at the end of the buffer goes the quick
    // way too; a source that gives bytes a few at a time leaves it to the
    // parser, which reads on as they come.
    bool read_quickly(JsonEntry &entry)
    {
        for (bool again = false;; again = true) {
            const std::string_view held = cursor_.held();
            if (held.empty() || held.front() != '{')
                return false;
            start_entry(entry, true);
            quick_start_ = cursor_.next();
            QuickJsonReader reader(held, form_ == Form::lines);
            QuickJsonReader::Verdict verdict = QuickJsonReader::Verdict::not_quick;
            quick_ = true;
            try {
                verdict = reader.read(*this);
            } catch (const JsonInputError &) {
                verdict = QuickJsonReader::Verdict::not_quick; // the parser says it where it stands
            } catch (...) {
                quick_ = false;
                throw;
            }
            quick_ = false;
            if (verdict == QuickJsonReader::Verdict::read) {
                cursor_.take_quickly(reader.taken(), reader.taken_lines(), reader.taken_columns());
                return true;
            }
            if (verdict == QuickJsonReader::Verdict::not_quick || again || !cursor_.hold_more())
                return false;
        }
    }

    // Offers the shortcut the entry's line from the next byte, held whole:
    // read once more where the bytes held end inside it.
    bool take_shortcut()
    {
        for (bool again = false;; again = true) {
            const std::string_view held = cursor_.held();
            if (held.empty() || held.front() != '{')
                return false;
            const void *feed = std::memchr(held.data(), '\n', held.size());
            if (feed == nullptr && !cursor_.input_ended()) {
                if (!again && (cursor_.hold_more() || cursor_.input_ended()))
                    continue;
                return false;
            }
            const std::size_t line =
                feed == nullptr ? held.size() : static_cast<std::size_t>(static_cast<const char *>(feed) - held.data());
            if (line > max_bytes_)
                return false;
            const std::size_t taken = shortcut_->take(held.substr(0, line), entries_);
            if (taken == 0 || taken > line)
                return false;
            cursor_.take_quickly(taken, 0, taken);
            return true;
        }
    }

    // Throws the parser's complaint about the text from the next byte on,
    // read after a stand-in for the text before it.
    [[noreturn]] void complain(std::string_view stand_in, std::string_view trace, bool strict)
    {
        cursor_.begin_parse(false, stand_in);
        Complainer complainer(cursor_, trace);
        json::sax_parse(ParseInput(cursor_), ParseInput(), &complainer, json::input_format_t::json, strict);
        throw JsonInputError(cursor_.next(), "malformed JSON"); // not reached: the next byte is a fault
    }

    // Whether the value being read went on past the line where it began.
    bool past_first_line() const { return cursor_.last().line > parse_start_.line; }

    // After a fault: lines go on at the next line; the rest of an array or
    // of an object has no place to start again.
    void after_fault()
    {
        if (state_ == State::finished)
            return;
        if (form_ == Form::unknown)
            form_ = past_first_line() ? Form::object : Form::lines;
        state_ = form_ == Form::lines ? State::skip_line : State::finished;
    }

    std::uint32_t add_node(TextPosition at)
    {
        JsonEntry::Node node;
        node.at = at;
        entry_->nodes_.push_back(node);
        return static_cast<std::uint32_t>(entry_->nodes_.size() - 1);
    }

    // The node of a value that begins at `at`: a new one, or in an object
    // the member's, made at its name.
    std::uint32_t node_of_value(TextPosition at)
    {
        if (!frames_.empty() && !frames_.back().is_array)
            return member_node_;
        const std::uint32_t node = add_node(at);
        if (!frames_.empty())
            pending_.push_back(node);
        return node;
    }

    // Where the next value goes in a quick reading, which keeps the values
    // of the entry before and writes over them, so that lines of the same
    // members cost no allocation: the root, the array's next element, or
    // the member whose name was read last. close() drops what is left over.
    json *reused_slot()
    {
        if (frames_.empty())
            return &entry_->value_;
        Frame &frame = frames_.back();
        if (!frame.is_array)
            return member_;
        json::array_t &array = frame.value->get_ref<json::array_t &>();
        if (frame.placed == array.size())
            array.emplace_back();
        return &array[frame.placed++];
    }

    // Puts a value where the entry has its next one.
    json *place(json &&value)
    {
        if (quick_) {
            json *slot = reused_slot();
            *slot = std::move(value);
            return slot;
        }
        if (frames_.empty()) {
            entry_->value_ = std::move(value);
            return &entry_->value_;
        }
        if (frames_.back().is_array) {
            json::array_t &array = frames_.back().value->get_ref<json::array_t &>();
            array.push_back(std::move(value));
            return &array.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    bool scalar(json &&value, TextPosition at, bool is_number = false)
    {
        if (frames_.empty())
            root_is_number_ = is_number;
        latest_ = node_of_value(at);
        place(std::move(value));
        return true;
    }

    bool open(JsonEntry::Kind kind)
    {
        // The bracket is the byte that the parser took last.
        const TextPosition at = quick_ ? quick_at_ : cursor_.last();
        if (depth_above_ + frames_.size() >= max_depth)
            throw JsonInputError(JsonFault::of(JsonFault::Kind::too_deep, at, {}, max_depth));
        const std::uint32_t node = node_of_value(at);
        entry_->nodes_[node].kind = kind;
        const bool is_array = kind == JsonEntry::Kind::array;
        json *value = nullptr;
        if (quick_) {
            value = reused_slot();
            if (is_array ? !value->is_array() : !value->is_object())
                *value = is_array ? json::array() : json::object();
        } else {
            value = place(is_array ? json::array() : json::object());
        }
        frames_.push_back(Frame{value, node, pending_.size(), is_array});
        return true;
    }

    // Files the values of the array or object that ends: an object's by
    // name, so that a member is found by halves.
    bool close()
    {
        const Frame frame = frames_.back();
        frames_.pop_back();
        JsonEntry &entry = *entry_;
        const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(frame.pending);
        if (!frame.is_array)
            sort_by_name(first);
        if (quick_)
            drop_left_over(frame, first);
        JsonEntry::Node &node = entry.nodes_[frame.node];
        node.items = static_cast<std::uint32_t>(entry.items_.size());
        node.count = static_cast<std::uint32_t>(pending_.size() - frame.pending);
        entry.items_.insert(entry.items_.end(), first, pending_.end());
        pending_.resize(frame.pending);
        return true;
    }

    // Sorts the members from `first` to the end of pending_ by name: by
    // their first eight bytes at once, the rest of the name where those
    // are alike.
    void sort_by_name(std::vector<std::uint32_t>::iterator first)
    {
        const JsonEntry &entry = *entry_;
        order_.clear();
        for (auto member = first; member != pending_.end(); ++member) {
            const std::string_view name = entry.name_of(entry.nodes_[*member]);
            std::uint64_t prefix = 0;
            for (std::size_t i = 0; i < 8; ++i)
                prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0U);
            order_.emplace_back(prefix, *member);
        }
        std::sort(order_.begin(), order_.end(), [&](const auto &a, const auto &b) {
            if (a.first != b.first)
                return a.first < b.first;
            return entry.name_of(entry.nodes_[a.second]) < entry.name_of(entry.nodes_[b.second]);
        });
        for (const auto &[prefix, member] : order_)
            *first++ = member;
    }

    // After a quick reading of an array or object: drops the values that
    // the entry before had beyond this one's. A member named twice leaves
    // the text to the parser, which says so where it stands.
    void drop_left_over(const Frame &frame, std::vector<std::uint32_t>::iterator first)
    {
        if (frame.is_array) {
            frame.value->get_ref<json::array_t &>().resize(frame.placed);
            return;
        }
        const JsonEntry &entry = *entry_;
        const auto names = [&](std::uint32_t a, std::uint32_t b) {
            return entry.name_of(entry.nodes_[a]) == entry.name_of(entry.nodes_[b]);
        };
        if (std::adjacent_find(first, pending_.end(), names) != pending_.end())
            throw JsonInputError(cursor_.next(), "a member named twice");
        json::object_t &members = frame.value->get_ref<json::object_t &>();
        if (members.size() == frame.placed)
            return;
        auto named = first;
        for (auto member = members.begin(); member != members.end();) {
            if (named != pending_.end() && entry.name_of(entry.nodes_[*named]) == member->first) {
                ++named;
                ++member;
            } else {
                member = members.erase(member);
            }
        }
    }

    Cursor cursor_;
    bool one_document_;
    std::size_t max_bytes_;
    Shortcut *shortcut_ = nullptr;
    State state_ = State::begin;
    Form form_ = Form::unknown;
    std::size_t entries_ = 0;
    TextPosition parse_start_;
    std::string_view stand_in_trace_;

    // The entry being read.
    JsonEntry *entry_ = nullptr;
    std::vector<Frame> frames_;
    std::vector<std::uint32_t> pending_; // the values of its open arrays and objects
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order_; // sort_by_name's
    json *member_ = nullptr;             // the member whose name was read last
    std::uint32_t member_node_ = 0;
    std::uint32_t latest_ = 0; // the node of the value read last
    bool root_is_number_ = false;
    // While the quick reader reads: where its value began, and where the
    // value of its next event begins.
    bool quick_ = false;
    TextPosition quick_start_;
    TextPosition quick_at_;
    // Levels above the entry: the top array's.
    std::size_t depth_above_ = 0;
};

JsonStream::JsonStream(ByteSource &source, const Options &options)
    : reader_(std::make_unique<Reader>(source, options))
{
}

JsonStream::~JsonStream() = default;

bool JsonStream::next(JsonEntry &entry)
{
    return reader_->next(entry, nullptr);
}

bool JsonStream::next(JsonEntry &entry, Shortcut &shortcut)
{
    return reader_->next(entry, &shortcut);
}

bool JsonStream::can_continue() const
{
    return reader_->can_continue();
}

JsonStream::Form JsonStream::form() const
{
    return reader_->form();
}

std::size_t JsonStream::values_read() const
{
    return reader_->values_read();
}

} // namespace exlog::codec
