// A real HTTP server on 127.0.0.1 for tests, on a port the system picks. Each connection runs on
// its own thread: the server reads the request head (up to the empty line), records it, and hands
// the socket to the handler, which writes whatever the test wants and returns; the server then
// closes the connection unless the handler asked to keep it open. The destructor ends every
// waiting handler and joins all threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHttpServer {
 public:
  enum class After { Close, KeepOpen };
  // Writes the reply to `fd`; the request head is passed in full.
  using Handler = std::function<After(TestHttpServer& server, int fd, const std::string& request)>;

  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return m_port; }
  std::string url(const std::string& path) const;  // "http://127.0.0.1:<port>/<path>"
  std::vector<std::string> requests() const;
  // Blocks until `count` requests have arrived or the timeout passes; true when they arrived.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Blocks a handler until the server is destroyed (a server that never answers).
  void waitUntilStopped();
  bool stopped() const { return m_stop; }

  // Handlers for the common cases.
  static Handler Reply(std::string bytes, After after = After::Close);
  // Sends `body` as a 200 reply for a known path (request line "GET /<path> "), 404 otherwise.
  static Handler Files(std::map<std::string, std::string> files);
  // Writes the bytes in pieces with a pause between them, until done or stopped.
  static Handler Trickle(std::string bytes, std::size_t piece, std::chrono::milliseconds pause);
  // Writes without end until the peer goes away or the server stops.
  static Handler Endless();

  static bool WriteAll(int fd, std::string_view bytes);

 private:
  void acceptLoop();
  void serve(int fd);

  Handler m_handler;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<std::string> m_requests;
  std::vector<int> m_openSockets;
  std::vector<std::thread> m_threads;
  std::thread m_acceptor;
};
