// The hand-over frame, the same on every system: both ends check every count and length before
// trusting it, so a foreign or truncated frame is refused rather than read past its end.
#include <algorithm>
#include <cstring>

#include "platform/folders.h"
#include "platform/utf.h"
#include "quillon/services/InstanceChannel.h"

namespace quillon {

namespace {

constexpr char kMagic[4] = {'Q', 'L', 'H', '1'};

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getU32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Absolute as the system reads it: "/…" on Linux, "C:/…" (either separator) on Windows.
bool validPath(std::string_view p) {
  return !p.empty() && p.size() <= kMaxHandoverPathBytes &&
         platform::RootLength(platform::ToUtf16(p.substr(0, 3))) > 0 &&
         p.find('\0') == std::string_view::npos;
}

}  // namespace

std::vector<std::uint8_t> EncodeHandover(const std::vector<std::string>& paths) {
  if (paths.size() > kMaxHandoverPaths) return {};
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  putU32(out, static_cast<std::uint32_t>(paths.size()));
  for (const std::string& p : paths) {
    if (!validPath(p)) return {};
    putU32(out, static_cast<std::uint32_t>(p.size()));
    out.insert(out.end(), p.begin(), p.end());
    if (out.size() > kMaxHandoverBytes) return {};
  }
  return out;
}

FrameState DecodeHandover(const std::uint8_t* data, std::size_t size,
                          std::vector<std::string>& paths) {
  paths.clear();
  if (size > kMaxHandoverBytes) return FrameState::Invalid;
  const std::size_t magic = std::min<std::size_t>(size, 4);
  if (magic > 0 && std::memcmp(data, kMagic, magic) != 0) return FrameState::Invalid;
  if (size < 8) return FrameState::Incomplete;
  const std::uint32_t count = getU32(data + 4);
  if (count > kMaxHandoverPaths) return FrameState::Invalid;
  std::size_t at = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (size - at < 4) return FrameState::Incomplete;
    const std::uint32_t length = getU32(data + at);
    at += 4;
    if (length == 0 || length > kMaxHandoverPathBytes) return FrameState::Invalid;
    if (size - at < length) return FrameState::Incomplete;
    std::string path(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if (!validPath(path)) return FrameState::Invalid;
    paths.push_back(std::move(path));
  }
  if (at != size) {
    paths.clear();
    return FrameState::Invalid;  // bytes after the list: not our peer
  }
  return FrameState::Complete;
}

}  // namespace quillon
