// Little-endian fields written and read one byte at a time, so the frames mean the same on any
// machine and no read leaves the buffer it was given.
#include "quillon/app/opener/OpenMessages.h"

namespace opener {

namespace {

constexpr std::size_t kMaxPathBytes = 4096;
constexpr std::size_t kMaxPasswordBytes = 1024;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n) : m_p(p), m_n(n) {}
  bool u8(std::uint8_t& v) {
    if (m_n - m_at < 1) return false;
    v = m_p[m_at++];
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (m_n - m_at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m_p[m_at++]) << (8 * i);
    return true;
  }
  bool u64(std::uint64_t& v) {
    if (m_n - m_at < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(m_p[m_at++]) << (8 * i);
    return true;
  }
  bool bytes(std::size_t count, std::string& out) {
    if (m_n - m_at < count) return false;
    out.assign(reinterpret_cast<const char*>(m_p + m_at), count);
    m_at += count;
    return true;
  }
  bool atEnd() const { return m_at == m_n; }

 private:
  const std::uint8_t* m_p;
  std::size_t m_n;
  std::size_t m_at = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeRequest(const OpenRequest& request) {
  if (request.path.empty() || request.path.size() > kMaxPathBytes) return {};
  if (request.password && request.password->size() > kMaxPasswordBytes) return {};
  std::vector<std::uint8_t> body;
  putU64(body, request.id);
  putU32(body, static_cast<std::uint32_t>(request.path.size()));
  body.insert(body.end(), request.path.begin(), request.path.end());
  body.push_back(request.password ? 1 : 0);
  const std::string& password = request.password ? *request.password : std::string();
  putU32(body, static_cast<std::uint32_t>(password.size()));
  body.insert(body.end(), password.begin(), password.end());
  std::vector<std::uint8_t> frame;
  putU32(frame, static_cast<std::uint32_t>(body.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

std::optional<OpenRequest> DecodeRequest(const std::uint8_t* body, std::size_t size) {
  if (body == nullptr || size > kMaxRequestBytes) return std::nullopt;
  Reader r(body, size);
  OpenRequest request;
  std::uint32_t pathBytes = 0, passwordBytes = 0;
  std::uint8_t hasPassword = 0;
  if (!r.u64(request.id) || !r.u32(pathBytes) || pathBytes == 0 || pathBytes > kMaxPathBytes ||
      !r.bytes(pathBytes, request.path) || !r.u8(hasPassword) || hasPassword > 1 ||
      !r.u32(passwordBytes) || passwordBytes > kMaxPasswordBytes) {
    return std::nullopt;
  }
  std::string password;
  if (!r.bytes(passwordBytes, password) || !r.atEnd()) return std::nullopt;
  if (request.path.find('\0') != std::string::npos) return std::nullopt;
  if (hasPassword != 0)
    request.password = std::move(password);
  else if (!password.empty())
    return std::nullopt;
  return request;
}

std::vector<std::uint8_t> EncodeReply(const OpenReply& reply) {
  std::vector<std::uint8_t> out;
  putU64(out, reply.id);
  putU32(out, static_cast<std::uint32_t>(reply.status));
  putU32(out, static_cast<std::uint32_t>(reply.pageCount));
  return out;
}

std::optional<OpenReply> DecodeReply(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size != kReplyBytes) return std::nullopt;
  Reader r(bytes, size);
  OpenReply reply;
  std::uint32_t status = 0, pages = 0;
  if (!r.u64(reply.id) || !r.u32(status) || !r.u32(pages)) return std::nullopt;
  reply.status = static_cast<std::int32_t>(status);
  reply.pageCount = static_cast<std::int32_t>(pages);
  if (reply.pageCount < 0) return std::nullopt;
  return reply;
}

}  // namespace opener
