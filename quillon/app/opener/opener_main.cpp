// quillon-opener: the window's helper that opens PDF files for the queue. It reads requests on
// its standard input (a socket the window holds), opens each file with folium and answers with
// the status and the page count on its standard output. It runs apart from the window because
// opening a damaged file can take minutes and MuPDF cannot be stopped midway: the window never
// waits for it and ends it (SIGKILL, TerminateProcess) when the answer is no longer wanted. It
// also ends when the window's process does, even one killed without warning.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "folium/folium.h"
#include "platform/process_env.h"
#include "platform/utf.h"
#include "quillon/app/opener/OpenMessages.h"

namespace {

bool readFull(int fd, std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeFull(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

opener::OpenReply open(const opener::OpenRequest& request) {
  opener::OpenReply reply;
  reply.id = request.id;
  const std::u16string path = platform::ToUtf16(request.path);
  vel_IPdfDoc* doc = nullptr;
  std::int32_t status = kFoliumOk;
  const char* password = request.password ? request.password->c_str() : nullptr;
  if (LoadDocEx(path.c_str(), password, &doc, &status) == 0 || doc == nullptr) {
    reply.status = status == kFoliumOk ? kFoliumDamaged : status;
    return reply;
  }
  reply.pageCount = doc->GetPageCount();
  FreeDoc(doc);
  // A document without pages cannot be queued: it counts as damaged.
  if (reply.pageCount <= 0) reply.status = kFoliumDamaged;
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  // The window names its process id: should it be gone already, there is nobody to answer.
  if (argc < 2 || !platform::BecomeHelperOf(std::strtol(argv[1], nullptr, 10))) return 0;
  std::vector<std::uint8_t> body;
  for (;;) {
    std::uint8_t head[4];
    if (!readFull(0, head, sizeof head)) return 0;
    const std::uint32_t size =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    if (size > opener::kMaxRequestBytes) return 1;
    body.assign(size, 0);
    if (!readFull(0, body.data(), size)) return 0;
    std::optional<opener::OpenRequest> request = opener::DecodeRequest(body.data(), body.size());
    std::fill(body.begin(), body.end(), 0);
    if (!request) return 1;
    const opener::OpenReply reply = open(*request);
    if (request->password) wipe(*request->password);
    const std::vector<std::uint8_t> bytes = opener::EncodeReply(reply);
    if (!writeFull(1, bytes.data(), bytes.size())) return 0;
  }
}
