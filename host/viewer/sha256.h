// SHA-256 and Base64, for the hashes of the page's own style and script
// that its Content-Security-Policy allows ("'sha256-BASE64'").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace exlog::view {

std::array<std::uint8_t, 32> sha256(std::string_view data);

// RFC 4648 Base64, with padding.
std::string base64(const std::uint8_t *data, std::size_t size);

// "'sha256-...'" of the text, as a CSP source.
std::string csp_hash(std::string_view text);

} // namespace exlog::view
