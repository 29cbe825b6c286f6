// JSON string literals for the files quillon-cli writes by hand (layout dumps, run reports).
#pragma once

#include <string>
#include <string_view>

// `utf8` as a quoted JSON string (RFC 8259 §7): quotes, backslashes and control characters
// escaped. File names are bytes, not always UTF-8: an invalid sequence becomes U+FFFD, so the
// line stays valid JSON for every reader.
std::string JsonString(std::string_view utf8);
