/*
 * Walks argv one option or operand at a time and builds the option list for help from the same
 * kind of table. A caller loops on next(), looks at option(), and calls value() for an option that
 * takes one before moving on. The two share index_, so a value taken from the following argument
 * is not met again as an operand. Bundled short options are held in bundle_ and handed out one per
 * call.
 */
#include "common/option_reader.h"

#include <algorithm>
#include <string>

#include "text/quoted_text.h"

namespace exlog::host {

OptionReader::OptionReader(int argc, const char *const argv[], std::span<const OptionSpec> table)
    : argc_(argc), argv_(argv), table_(table)
{
}

bool OptionReader::next()
{
    option_.reset();
    inline_value_.reset();
    // While a bundle has letters left, index_ stays where it is, so value() still looks at the
    // argument after the bundle.
    if (!bundle_.empty()) {
        short_option();
        return true;
    }
    if (++index_ >= argc_)
        return false;
    argument_ = argv_[index_];
    name_ = argument_;
    if (only_operands_ || argument_ == "-" || !argument_.starts_with("-"))
        return true;
    if (argument_ == "--") {
        only_operands_ = true;
        // Recurses once at most: with only_operands_ set, the next argument returns as an operand
        // even if it is another "--".
        return next();
    }
    if (!argument_.starts_with("--")) {
        bundle_ = argument_.substr(1);
        short_option();
        return true;
    }
    // Splits at the first '=', so "--name=a=b" gives the value "a=b", and "--name=" gives an empty
    // value that still counts as given.
    if (const std::size_t equals = name_.find('='); equals != std::string_view::npos) {
        inline_value_ = name_.substr(equals + 1);
        name_ = name_.substr(0, equals);
    }
    const auto row = std::ranges::find(table_, name_, &OptionSpec::long_name);
    if (row == table_.end())
        unknown();
    option_ = static_cast<std::size_t>(row - table_.begin());
    if (inline_value_ && row->metavar.empty())
        throw OptionError("option " + codec::quote(name_) + " takes no value");
    return true;
}

// The next option of a bundle: one that takes a value takes the rest of
// the argument, if any, as that value.
void OptionReader::short_option()
{
    // True only for the first letter: for "-ab" the bundle "ab" has 2 + 1 = 3 characters, the
    // argument's size, but the later "b" gives 2.
    const bool first = bundle_.size() + 1 == argument_.size();
    const char c = bundle_.front();
    bundle_.remove_prefix(1);
    // name_ is a view, so the text it shows needs storage in the reader; the next short option
    // overwrites it.
    short_name_ = std::string{'-', c};
    name_ = short_name_;
    const auto row = std::ranges::find(table_, c, &OptionSpec::short_name);
    if (row == table_.end()) {
        // Drops the remaining letters before throwing, so a later next() would go on to the
        // following argument.
        bundle_ = {};
        if (first)
            unknown();
        throw OptionError("unknown option " + codec::quote(short_name_) + " in " + codec::quote(argument_));
    }
    option_ = static_cast<std::size_t>(row - table_.begin());
    if (!row->metavar.empty() && !bundle_.empty()) {
        inline_value_ = bundle_;
        bundle_ = {};
    }
}

// Call it once for an option: without an inline value, a second call would use up another
// argument.
std::string_view OptionReader::value()
{
    std::string_view value;
    if (inline_value_)
        value = *inline_value_;
    else if (index_ + 1 >= argc_)
        throw OptionError("option " + codec::quote(name_) + " needs a value");
    else
        value = argv_[++index_];
    if (value.empty() && option_) {
        if (table_[*option_].completes == Completes::files)
            throw OptionError("option " + codec::quote(name_) + " needs a file");
        if (table_[*option_].completes == Completes::zones)
            throw OptionError("option " + codec::quote(name_) + " needs the name of a time zone");
    }
    return value;
}

void OptionReader::once(std::string_view what, std::string_view names)
{
    // The key is what is being set, not the option's name, so two different options that set the
    // same thing also clash.
    if (!given_.emplace(what).second)
        throw OptionError("the " + std::string(what) + " is given twice (" + std::string(names) + ")");
}

void OptionReader::unknown() const
{
    throw OptionError("unknown option " + codec::quote(argument_));
}

void unknown_word(std::string_view option, std::string_view what, std::string_view value, std::string_view words)
{
    throw OptionError(std::string(option) + ": unknown " + std::string(what) + " " + codec::quote(value) + " (" +
                      std::string(words) + ")");
}

namespace {

constexpr std::size_t help_width = 80;

// "  -t, --type TYPE" or "      --usec N".
std::string option_column(const OptionSpec &o)
{
    // The six blanks match the width of "  -t, ", which keeps the long names aligned.
    std::string text = o.short_name != '\0' ? std::string("  -") + o.short_name + ", " : std::string(6, ' ');
    text += o.long_name;
    if (!o.metavar.empty())
        text.append(" ").append(o.metavar);
    return text;
}

} // namespace

std::string option_help(std::span<const OptionSpec> table)
{
    std::size_t column = 0;
    for (const OptionSpec &o : table)
        column = std::max(column, option_column(o).size() + 2);
    std::string help;
    for (const OptionSpec &o : table) {
        std::string line = option_column(o);
        line.resize(column, ' ');
        std::string_view text = o.help;
        // Wrapped at the last blank that keeps the line within the width.
        if (column + text.size() > help_width) {
            // With a column of 30, the search starts at index 50 and goes back, so the first line
            // holds at most 30 + 50 = 80 characters.
            const std::size_t blank = text.rfind(' ', help_width - column);
            help += line;
            help += text.substr(0, blank);
            help += '\n';
            line.assign(column, ' ');
            // Skips the blank itself, so the second line starts with a word directly under the
            // help column.
            text.remove_prefix(blank + 1);
        }
        help += line;
        help += text;
        help += '\n';
    }
    return help;
}

} // namespace exlog::host
