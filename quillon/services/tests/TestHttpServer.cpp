// A thread per connection keeps slow or endless replies (the tests' time-outs) from holding up the
// next request; the destructor stops accepting and joins every connection's thread, so none
// outlives the test.
#include "quillon/services/tests/TestHttpServer.h"

#include <algorithm>
#include <stdexcept>

#include "quillon/services/Sockets.h"

namespace sockets = quillon::sockets;

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler)) {
  m_listen = sockets::OpenTcp();
  int one = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      ::listen(m_listen, 16) != 0) {
    throw std::runtime_error("test server: cannot listen");
  }
  socklen_t len = sizeof sa;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
  m_port = ntohs(sa.sin_port);
  m_acceptor = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_acceptor.join();
  sockets::Close(m_listen);
  for (std::thread& t : m_threads) t.join();
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

std::vector<std::string> TestHttpServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

bool TestHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  // The predicate is tested before sleeping, so requests that came in earlier count at once.
  return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void TestHttpServer::waitUntilStopped() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_stop.load(); });
}

void TestHttpServer::acceptLoop() {
  while (!m_stop) {
    pollfd p{};
    p.fd = m_listen;
    p.events = POLLIN;
    if (sockets::Poll(&p, 1, 50) <= 0) continue;
    const int fd = sockets::Accept(m_listen);
    if (fd < 0) continue;
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back([this, fd] { serve(fd); });
  }
}

void TestHttpServer::serve(int fd) {
  // A client that stops reading must not hold a writing handler (and the destructor) for ever.
  sockets::SetTimeout(fd, SO_SNDTIMEO, std::chrono::milliseconds(500));
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    if (sockets::Poll(&p, 1, 50) <= 0) continue;
    const long long n = sockets::Receive(fd, buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
  }
  m_changed.notify_all();
  if (m_handler(*this, fd, request) == After::KeepOpen) waitUntilStopped();
  sockets::Close(fd);
}

bool TestHttpServer::WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long long n = sockets::Send(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TestHttpServer::Handler TestHttpServer::Reply(std::string bytes, After after) {
  return [bytes = std::move(bytes), after](TestHttpServer&, int fd, const std::string&) {
    WriteAll(fd, bytes);
    return after;
  };
}

TestHttpServer::Handler TestHttpServer::Files(std::map<std::string, std::string> files) {
  return [files = std::move(files)](TestHttpServer&, int fd, const std::string& request) {
    // For "GET /a/b HTTP/1.1" start is 3 and end is 8, so the path is the 3 characters from
    // position 5, "a/b".
    const std::size_t start = request.find(" /");
    const std::size_t end = request.find(' ', start + 2);
    const std::string path =
        start == std::string::npos ? "" : request.substr(start + 2, end - start - 2);
    const auto it = files.find(path);
    const std::string body = it == files.end() ? "missing" : it->second;
    const std::string status = it == files.end() ? "404 Not Found" : "200 OK";
    WriteAll(fd, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
    return After::Close;
  };
}

TestHttpServer::Handler TestHttpServer::Trickle(std::string bytes, std::size_t piece,
                                                std::chrono::milliseconds pause) {
  return
      [bytes = std::move(bytes), piece, pause](TestHttpServer& server, int fd, const std::string&) {
        for (std::size_t at = 0; at < bytes.size() && !server.stopped(); at += piece) {
          if (!WriteAll(fd, std::string_view(bytes).substr(at, piece))) break;
          std::this_thread::sleep_for(pause);
        }
        return After::Close;
      };
}

TestHttpServer::Handler TestHttpServer::Endless() {
  return [](TestHttpServer& server, int fd, const std::string&) {
    const std::string block(64 * 1024, 'x');
    // A peer that stays connected without reading ends this too, through the send time-out set in
    // serve.
    while (!server.stopped() && WriteAll(fd, block)) {
    }
    return After::Close;
  };
}
