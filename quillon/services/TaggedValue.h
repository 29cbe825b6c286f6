// Finding tagged values in a raw reply: the wildcard matcher and the tag-pair extraction the
// version check uses on the version page ("<ver>10002</ver>" and its siblings). Texts are 8-bit
// and end at their first zero byte (or at the end of the view), like the zero-terminated reply
// they are cut from.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Bytes of a tag pattern's field and of the digest field of the version reply's record
// (VersionChecker::szMd5): the record layout the version check shares with its callers.
constexpr int kTaggedFieldBytes = 260;

// An opening and a closing pattern, each a wildcard pattern ("<ver>*").
struct TaggedPattern {
  int bDisabled = 0;
  char szOpen[kTaggedFieldBytes] = {};
  char szClose[kTaggedFieldBytes] = {};
};

// Fills a pattern pair; each pattern keeps at most 259 bytes.
TaggedPattern MakeTaggedPattern(std::string_view open, std::string_view close);

// The pattern is cut into segments, each the text before a '*' (text after the last '*' is
// ignored; a pattern without '*' never matches; the pattern keeps at most 2047 bytes). The
// segments are searched in order, ignoring ASCII letter case, each from the end of the previous
// match. Returns where the first segment matched, and in *end where the last one ended; nothing
// when a segment is absent.
std::optional<std::size_t> WildcardFind(std::string_view pattern, std::string_view text,
                                        std::size_t* end = nullptr);

// The bytes between the first match of the opening pattern and the first match of the closing
// pattern after it, copied into dest without a terminating zero. Returns their count; 0 when the
// pair is disabled, either pattern is absent, the value is empty or longer than `capacity` (dest
// is then left untouched).
int ExtractTagged(const TaggedPattern& pair, std::string_view response, char* dest,
                  std::size_t capacity);
