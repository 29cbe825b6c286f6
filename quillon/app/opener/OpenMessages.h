// What the window and its opening helper (quillon-opener) say to each other over their socket:
// a request names one file (and a password when the user gave one) under a number the window
// chose; the reply gives that number back with folium's status and the page count. Both frames
// carry their own length and every length is checked before it is trusted, so a truncated or
// foreign frame is refused instead of read past its end. Qt-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opener {

struct OpenRequest {
  std::uint64_t id = 0;
  std::string path;                     // UTF-8
  std::optional<std::string> password;  // none: open without one
};

struct OpenReply {
  std::uint64_t id = 0;
  std::int32_t status = 0;  // folium's kFolium* status; 0 when the file opened
  std::int32_t pageCount = 0;
};

// A request frame never exceeds this (a path of 4096 bytes and a password of 1024 with room).
inline constexpr std::size_t kMaxRequestBytes = 8192;
inline constexpr std::size_t kReplyBytes = 16;

// The frame: u32 length of what follows, then id (u64), path length (u32), path, password flag
// (u8), password length (u32), password; all little-endian. Empty when a field is too long.
std::vector<std::uint8_t> EncodeRequest(const OpenRequest& request);
// Reads the bytes after the leading length field. Nothing when the lengths do not add up.
std::optional<OpenRequest> DecodeRequest(const std::uint8_t* body, std::size_t size);

std::vector<std::uint8_t> EncodeReply(const OpenReply& reply);
std::optional<OpenReply> DecodeReply(const std::uint8_t* bytes, std::size_t size);

}  // namespace opener
