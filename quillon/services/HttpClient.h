// A minimal blocking HTTP/1.1 client: one GET of an absolute address over a plain TCP connection,
// returning every byte the server sent (status line, headers and body) unparsed. It never follows
// redirections, never retries and decodes neither chunked transfer nor content encodings; its
// caller searches the raw bytes. Keeps no state between calls, so any thread may call it.
//
// Two bounds keep a misbehaving server from holding the calling thread or its memory: the reply
// is cut at `maxBytes` and the whole exchange at `totalTime`; either ends the exchange and returns
// what had arrived.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct HttpResponse {
  // nLength bytes as received, then one zero byte that nLength does not count, so the bytes can
  // be searched as a zero-terminated text.
  std::unique_ptr<char[]> pData;
  std::uint32_t nLength = 0;
};

struct HttpAddress {
  std::u16string host;  // without the port
  std::u16string path;  // after the host's '/', query included, possibly empty
  int port = 80;
};

struct HttpLimits {
  std::chrono::milliseconds receiveTimeout{6000};  // per receive call
  std::chrono::milliseconds totalTime{60000};      // resolution to last byte
  std::size_t maxBytes = 1u << 20;
};

constexpr std::size_t kHttpChunkBytes = 5120;
constexpr std::size_t kHttpMaxAddress = 5119;  // code units of an address, host or path

// Splits "scheme://host[:port]/path". Nothing for an address without "//", without a '/' after
// the host, or longer than kHttpMaxAddress. The port is the leading digits after the first ':'
// of the host (0 when there are none).
std::optional<HttpAddress> SplitHttpAddress(std::u16string_view address);

// The request bytes for `address`; nothing when they would not fit the 5120-byte request buffer.
std::optional<std::string> BuildHttpRequest(const HttpAddress& address);

// Fetches `address`. Nothing for a refused address, a failed resolution or connection, a failed
// send, or an exchange that brought no bytes; a partial reply (time-out, cap) is returned as is.
std::optional<HttpResponse> HttpGet(std::u16string_view address, const HttpLimits& limits = {});
