/*
 * Makes a text fit for HTML in two passes: ill-formed UTF-8 is replaced first, then the result is
 * escaped byte by byte. The bytes of a multibyte character are all 0x80 or above, so the second
 * pass never splits one.
 */
#include "viewer/html_text.h"

#include "text/utf8_text.h"

namespace exlog::view {

void append_html(std::string &out, std::string_view text)
{
    std::string whole;
    codec::append_replacing_ill_formed(whole, text);
    out.reserve(out.size() + whole.size());
    for (const char c : whole) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\t':
        case '\n':
            out += c;
            break;
        default:
            // Without the cast, a signed char would make bytes from 0x80 up negative, and they
            // would be replaced as controls.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
}

std::string html(std::string_view text)
{
    std::string out;
    append_html(out, text);
    return out;
}

} // namespace exlog::view
