#include "option_reader.h"

#include <string>

#include "quoted_text.h"

namespace exlog::host {

OptionReader::OptionReader(int argc, const char *const argv[]) : argc_(argc), argv_(argv) {}

bool OptionReader::next()
{
    if (++index_ >= argc_)
        return false;
    argument_ = argv_[index_];
    name_ = argument_;
    inline_value_.reset();
    if (const std::size_t equals = name_.find('='); name_.starts_with("--") && equals != std::string_view::npos) {
        inline_value_ = name_.substr(equals + 1);
        name_ = name_.substr(0, equals);
    }
    return true;
}

std::string_view OptionReader::value()
{
    if (inline_value_)
        return *inline_value_;
    if (index_ + 1 >= argc_)
        throw OptionError("option " + codec::quote(name_) + " needs a value");
    return argv_[++index_];
}

void OptionReader::no_value() const
{
    if (inline_value_)
        throw OptionError("option " + codec::quote(name_) + " takes no value");
}

void OptionReader::once(std::string_view what, std::string_view names)
{
    if (!given_.emplace(what).second)
        throw OptionError("the " + std::string(what) + " is given twice (" + std::string(names) + ")");
}

void OptionReader::unknown() const
{
    throw OptionError("unknown option " + codec::quote(argument_));
}

} // namespace exlog::host
