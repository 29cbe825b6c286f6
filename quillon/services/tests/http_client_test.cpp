// HttpGet against a real server on 127.0.0.1: the request bytes, the raw reply, how an exchange
// ends, and the two caps.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/utf.h"
#include "quillon/services/HttpClient.h"
#include "quillon/services/Sockets.h"
#include "quillon/services/tests/TestHttpServer.h"

namespace {

// Each test sets up its own TestHttpServer, fetches from it with HttpGet over a real socket, then
// compares the returned bytes with what the server was told to send and, where it matters, with
// the requests the server recorded. SplitHttpAddress is checked alone, without a connection.
// kRequestTail is the fixed text expected after the Host line, up to the blank line that ends a
// request.
const std::string kRequestTail =
    "Connection: Keep-Alive\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; .NET "
    "CLR 2.0.50727)\r\n"
    "Accept: */*\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "Accept-Language: en-us,en\r\n"
    "Accept-Charset: GBK,utf-8;q=0.7,*;q=0.3\r\n"
    "\r\n";

// Goes by nLength, not by a terminator, because a reply may contain zero bytes.
std::string bytesOf(const HttpResponse& r) { return std::string(r.pData.get(), r.nLength); }

std::optional<HttpResponse> get(const std::string& url, const HttpLimits& limits = {}) {
  return HttpGet(platform::ToUtf16(url), limits);
}

int closedPort() {
  const int fd = quillon::sockets::OpenTcp();
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  quillon::sockets::Close(fd);
  return ntohs(sa.sin_port);
}

}  // namespace

TEST(HttpClient, SplitsAddresses) {
  struct Case {
    std::u16string address;
    bool ok;
    std::u16string host, path;
    int port;
  };
  const Case cases[] = {
      {u"http://update.example/gover.html?sid=1&src=0", true, u"update.example",
       u"gover.html?sid=1&src=0", 80},
      {u"http://h:8080/a/b", true, u"h", u"a/b", 8080},
      {u"http://h:/x", true, u"h", u"x", 0},
      {u"http://h:12ab/", true, u"h", u"", 12},
      {u"http://h/", true, u"h", u"", 80},
      {u"//h/p", true, u"h", u"p", 80},
      {u"http://h", false, u"", u"", 0},
      {u"h/p", false, u"", u"", 0},
      {u"http:/h/p", false, u"", u"", 0},
      {u"http://h/" + std::u16string(kHttpMaxAddress, u'a'), false, u"", u"", 0},
  };
  for (const Case& c : cases) {
    const auto parts = SplitHttpAddress(c.address);
    ASSERT_EQ(parts.has_value(), c.ok) << platform::ToUtf8(c.address);
    if (!c.ok) continue;
    EXPECT_EQ(parts->host, c.host) << platform::ToUtf8(c.address);
    EXPECT_EQ(parts->path, c.path) << platform::ToUtf8(c.address);
    EXPECT_EQ(parts->port, c.port) << platform::ToUtf8(c.address);
  }
}

TEST(HttpClient, SendsTheRequestByteForByteAndReturnsTheRawReply) {
  // Chunked framing and gzip bytes (zero bytes included) come back exactly as sent.
  const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x48\xcd\xc9\xc9\x07\x00",
                         17);
  const std::string reply =
      "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n" +
      gzip + "\r\n0\r\n\r\n";
  TestHttpServer server(TestHttpServer::Reply(reply));
  const std::string port = std::to_string(server.port());

  struct Case {
    std::string url, requestLine;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + port + "/gover.html?sid=3&src=7",
       "GET /gover.html?sid=3&src=7 HTTP/1.1\r\n"},
      {"http://127.0.0.1:" + port + "/", "GET / HTTP/1.1\r\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto response = get(cases[i].url);
    ASSERT_TRUE(response) << cases[i].url;
    EXPECT_EQ(bytesOf(*response), reply);
    EXPECT_EQ(response->pData[response->nLength], '\0');
    ASSERT_EQ(server.requests().size(), i + 1);
    // The Host line carries the host without the port.
    EXPECT_EQ(server.requests()[i], cases[i].requestLine + "Host: 127.0.0.1\r\n" + kRequestTail);
  }
}

TEST(HttpClient, KeptOpenConnectionEndsAtTheReceiveTimeOutWithTheSameBytes) {
  // The 17 is exact (5 + 5 + 6 characters and a line feed), yet it does not end the read on the
  // connection kept open.
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n<ver>10002</ver>\n";
  TestHttpServer closing(TestHttpServer::Reply(reply, TestHttpServer::After::Close));
  TestHttpServer keeping(TestHttpServer::Reply(reply, TestHttpServer::After::KeepOpen));
  const auto closed = get(closing.url("v"));
  const auto kept = get(keeping.url("v"));  // the real 6000 ms time-out ends this one
  ASSERT_TRUE(closed);
  ASSERT_TRUE(kept);
  EXPECT_EQ(bytesOf(*closed), reply);
  EXPECT_EQ(bytesOf(*kept), reply);
}

TEST(HttpClient, NothingForRefusedAddressesUnreachableServersAndEmptyReplies) {
  TestHttpServer silent(TestHttpServer::Reply(""));
  EXPECT_FALSE(get("http://127.0.0.1:" + std::to_string(closedPort()) + "/gover.html"));
  EXPECT_FALSE(get(silent.url("x")));  // closed without a byte
  EXPECT_TRUE(silent.waitForRequests(1, std::chrono::seconds(5)));
  const std::string hostOnly = "http://127.0.0.1:" + std::to_string(silent.port());
  EXPECT_FALSE(get(hostOnly));
  EXPECT_FALSE(get("127.0.0.1:" + std::to_string(silent.port()) + "/x"));
  // A request that would not fit its 5120-byte buffer is not sent cut short.
  EXPECT_FALSE(get(silent.url(std::string(5000, 'p'))));
  // Still only the request for x: two addresses fail to split, and 5000 path characters plus the
  // headers exceed 5120 bytes.
  EXPECT_EQ(silent.requests().size(), 1u);
}

TEST(HttpClient, ReplyIsCutAtTheSizeCap) {
  TestHttpServer endless(TestHttpServer::Endless());
  const auto response = get(endless.url("big"));
  ASSERT_TRUE(response);
  // A reply that reaches the cap is returned shortened, not dropped.
  EXPECT_EQ(response->nLength, 1u << 20);
  EXPECT_EQ(response->pData[response->nLength], '\0');

  HttpLimits small;
  small.maxBytes = 7000;  // not a multiple of the 5120-byte chunk
  const auto cut = get(endless.url("big"), small);
  ASSERT_TRUE(cut);
  // 7000 is 5120 + 1880, so the cap falls inside the second chunk.
  EXPECT_EQ(cut->nLength, 7000u);
}

TEST(HttpClient, ExchangeIsCutAtTheTotalTime) {
  // Bytes keep coming well inside every receive time-out; only the total time ends the exchange.
  const std::string body(4000, 'a');
  // 4000 bytes at 10 every 20 ms need about 8000 ms, well past the 1500 ms allowed.
  TestHttpServer trickle(TestHttpServer::Trickle(body, 10, std::chrono::milliseconds(20)));
  HttpLimits limits;
  limits.totalTime = std::chrono::milliseconds(1500);
  const auto response = get(trickle.url("slow"), limits);
  ASSERT_TRUE(response);
  EXPECT_GT(response->nLength, 0u);
  EXPECT_LT(response->nLength, body.size());
  // How much arrives depends on timing, so only a proper, non-empty prefix is required.
  EXPECT_EQ(bytesOf(*response), body.substr(0, response->nLength));
}
