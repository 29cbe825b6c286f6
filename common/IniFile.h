// Reads values from INI files the way the desktop's private-profile functions do: sections
// "[name]" and "key=value" lines, section and key names compared without regard to ASCII case
// and trimmed of spaces and tabs, the first matching section and within it the first matching key,
// values trimmed and stripped of one pair of enclosing quotes. Files in UTF-8 (with or without a
// byte-order mark) and UTF-16LE with a byte-order mark are understood. Files are read anew on
// every call and never written; only their first 1 MiB is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace IniFile {

// The lookup on text already decoded: what ReadString does once the file is read.
std::optional<std::u16string> FindValue(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key);

// Decodes a file's bytes as ReadString does (UTF-16LE after its byte-order mark, else UTF-8 with
// or without one).
std::u16string DecodeText(std::string_view bytes);

// The value, or nothing when the file, the section or the key is missing.
std::optional<std::u16string> ReadString(const std::u16string& path, std::u16string_view section,
                                         std::u16string_view key);

// The value's leading decimal integer (after optional blanks and one sign; wraps like a 32-bit
// integer), 0 when the value has no leading digits, `fallback` when the file, section or key is
// missing.
int ReadInt(const std::u16string& path, std::u16string_view section, std::u16string_view key,
            int fallback);

}  // namespace IniFile
