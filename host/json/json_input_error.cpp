#include "json/json_input_error.h"

namespace exlog::codec {

JsonInputError::JsonInputError(TextPosition where_, const std::string &message_)
    : std::runtime_error(std::to_string(where_.line) + ":" + std::to_string(where_.column) + ": " + message_),
      where(where_), message(message_)
{
}

} // namespace exlog::codec
