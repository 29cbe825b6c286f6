// The exchange runs on plain sockets (POSIX or Winsock, see Sockets.h). Every wait (connect, send,
// each receive) is bounded by what is left of the exchange's total time, so no step can outlast it.
#include "quillon/services/HttpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/utf.h"
#include "quillon/services/Sockets.h"

namespace {

namespace sockets = quillon::sockets;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRequestBuffer = 5120;

class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) sockets::Close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

std::chrono::milliseconds remaining(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

void setTimeout(int fd, int option, std::chrono::milliseconds timeout) {
  sockets::SetTimeout(fd, option, timeout);
}

std::optional<in_addr> resolveIpv4(const std::string& host) {
  if (!sockets::Ready()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  const in_addr addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return addr;
}

// Connects within the deadline. Whether it succeeded is not examined: a failed connection shows
// up as a failed send.
void connectBounded(int fd, const in_addr& addr, int port, Clock::time_point deadline) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr = addr;
  sockets::SetNonBlocking(fd, true);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 &&
      sockets::ConnectPending()) {
    pollfd p{};
    p.fd = fd;
    p.events = POLLOUT;
    sockets::Poll(&p, 1, static_cast<int>(remaining(deadline).count()));
  }
  sockets::SetNonBlocking(fd, false);
}

bool sendAll(int fd, const std::string& request, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < request.size()) {
    if (remaining(deadline).count() == 0) return false;
    setTimeout(fd, SO_SNDTIMEO, remaining(deadline));
    const long long n = sockets::Send(fd, request.data() + sent, request.size() - sent);
    if (n < 0 && sockets::Interrupted()) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<HttpAddress> SplitHttpAddress(std::u16string_view address) {
  if (address.size() > kHttpMaxAddress) return std::nullopt;
  const std::size_t slashes = address.find(u"//");
  if (slashes == std::u16string_view::npos) return std::nullopt;
  const std::size_t hostStart = slashes + 2;
  const std::size_t hostEnd = address.find(u'/', hostStart);
  if (hostEnd == std::u16string_view::npos) return std::nullopt;
  HttpAddress parts;
  parts.host = address.substr(hostStart, hostEnd - hostStart);
  parts.path = address.substr(hostEnd + 1);
  const std::size_t colon = parts.host.find(u':');
  if (colon != std::u16string::npos) {
    // Leading digits as an unsigned 32-bit number reads them; a value past 65535 wraps like the
    // port field it ends up in.
    std::uint32_t port = 0;
    for (std::size_t i = colon + 1; i < parts.host.size(); ++i) {
      const char16_t c = parts.host[i];
      if (c < u'0' || c > u'9') break;
      port = port * 10u + static_cast<std::uint32_t>(c - u'0');
    }
    parts.port = static_cast<int>(port & 0xFFFFu);
    parts.host.resize(colon);
  }
  return parts;
}

std::optional<std::string> BuildHttpRequest(const HttpAddress& address) {
  std::string request;
  request += "GET /" + platform::ToUtf8(address.path) + " HTTP/1.1\r\n";
  request += "Host: " + platform::ToUtf8(address.host) + "\r\n";
  request += "Connection: Keep-Alive\r\n";
  request +=
      "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; "
      ".NET CLR 2.0.50727)\r\n";
  request += "Accept: */*\r\n";
  request += "Accept-Encoding: gzip, deflate\r\n";
  request += "Accept-Language: en-us,en\r\n";
  request += "Accept-Charset: GBK,utf-8;q=0.7,*;q=0.3\r\n";
  request += "\r\n";
  // The request is formed in a fixed buffer of 5120 bytes; a longer one is refused rather than
  // cut, since a cut request would ask for a different page.
  if (request.size() >= kRequestBuffer) return std::nullopt;
  return request;
}

std::optional<HttpResponse> HttpGet(std::u16string_view address, const HttpLimits& limits) {
  const Clock::time_point deadline = Clock::now() + limits.totalTime;
  const auto parts = SplitHttpAddress(address);
  if (!parts) return std::nullopt;
  const auto request = BuildHttpRequest(*parts);
  if (!request) return std::nullopt;
  const auto ip = resolveIpv4(platform::ToUtf8(parts->host));
  if (!ip) return std::nullopt;

  Socket socket(sockets::OpenTcp());
  if (socket.fd() < 0) return std::nullopt;
  connectBounded(socket.fd(), *ip, parts->port, deadline);
  if (!sendAll(socket.fd(), *request, deadline)) return std::nullopt;

  std::vector<std::vector<char>> chunks;
  std::size_t total = 0;
  while (total < limits.maxBytes) {
    const auto left = remaining(deadline);
    if (left.count() == 0) break;
    setTimeout(socket.fd(), SO_RCVTIMEO, std::min(limits.receiveTimeout, left));
    std::vector<char> block(kHttpChunkBytes);
    const std::size_t want = std::min(kHttpChunkBytes, limits.maxBytes - total);
    const long long n = sockets::Receive(socket.fd(), block.data(), want);
    // A signal meant for another part of the program is no reason to end the exchange.
    if (n < 0 && sockets::Interrupted()) continue;
    if (n <= 0) break;
    block.resize(static_cast<std::size_t>(n));
    total += block.size();
    chunks.push_back(std::move(block));
  }
  if (total == 0) return std::nullopt;

  HttpResponse response;
  response.pData = std::make_unique<char[]>(total + 1);
  std::size_t at = 0;
  for (const auto& chunk : chunks) {
    std::memcpy(response.pData.get() + at, chunk.data(), chunk.size());
    at += chunk.size();
  }
  response.pData[total] = '\0';
  response.nLength = static_cast<std::uint32_t>(total);
  return response;
}
