// The body reaches a file descriptor or memory through one write callback; answering short of what
// libcurl handed over is how the transfer is stopped (the size cap, a full disk).
#include "ferry/Transfer.h"

#include <curl/curl.h>
#include <unistd.h>

#include <memory>

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Sink {
  int fd = -1;
  std::string* memory = nullptr;
  std::uint64_t written = 0;
  std::uint64_t cap = 0;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  // A server that sends more than announced (or announces nothing) is stopped at the cap too.
  if (sink->written + bytes > sink->cap) return 0;
  if (sink->memory) {
    sink->memory->append(data, bytes);
  } else {
    size_t done = 0;
    while (done < bytes) {
      const ssize_t n = ::write(sink->fd, data + done, bytes - done);
      if (n <= 0) return 0;
      done += static_cast<size_t>(n);
    }
  }
  sink->written += bytes;
  return bytes;
}

bool transfer(const std::string& url, Sink& sink, const TransferLimits& limits) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return false;
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return false;
  sink.cap = limits.maxBytes;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  return curl_easy_perform(c) == CURLE_OK;
}

}  // namespace

bool DownloadToFile(const std::string& url, int fd, const TransferLimits& limits) {
  Sink sink;
  sink.fd = fd;
  return transfer(url, sink, limits);
}

bool DownloadToMemory(const std::string& url, std::string& body, const TransferLimits& limits) {
  Sink sink;
  sink.memory = &body;
  body.clear();
  return transfer(url, sink, limits);
}
