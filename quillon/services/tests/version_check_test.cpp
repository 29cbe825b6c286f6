// The version page's tagged values, the decision a server version leads to, and the hand-off's
// save path and arguments; the check itself against a real server on 127.0.0.1.
#include <atomic>
#include <cstring>
#include <future>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "platform/utf.h"
#include "quillon/services/TaggedValue.h"
#include "quillon/services/UpdateDecision.h"
#include "quillon/services/UpdateDownload.h"
#include "quillon/services/VersionChecker.h"
#include "quillon/services/tests/TestHttpServer.h"

namespace {

// Checks the version code from the inside out: the wildcard search, the extraction of one tagged
// value, the reading of a whole reply into a VersionChecker, and then complete checks over a
// socket that report through a sink. The decision and hand-off functions are tested last as plain
// input and output tables. The checker keeps texts in fixed arrays beside their lengths, so
// field() compares by length and does not depend on a terminator.
std::string field(const char* text, int length) { return std::string(text, length); }

// Starts from a new checker each time, so a value missing from the reply shows its initial state
// and not one left by an earlier case.
VersionChecker readReply(const std::string& reply) {
  VersionChecker checker;
  ReadVersionReply(checker, reply);
  return checker;
}

// Good for a single check: a second set_value on the same promise throws, so each test makes its
// own sink.
class RecordingSink : public vel_IVerSink {
 public:
  void OnVersionChecked(std::int32_t version) override {
    // Counted before the promise is fulfilled, so a test woken by the future already sees this
    // call.
    ++calls;
    promise.set_value(version);
  }
  std::atomic<int> calls{0};
  std::promise<std::int32_t> promise;
};

}  // namespace

TEST(WildcardFind, SegmentsInOrderIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* text;
    std::optional<std::size_t> at;
    std::size_t end;
  };
  const Case cases[] = {
      {"<ver>*", "xx<VER>1</ver>", 2, 7},
      {"<ver>*</ver>*", "<ver>1</VER>", 0, 12},
      {"a*c*", "xxcxaxxc", 4, 8},           // the second segment is searched after the first
      {"a*c*", "cxa", std::nullopt, 0},     // ... and never before it
      {"<ver>", "<ver>", std::nullopt, 0},  // no '*': no segment, no match
      {"<ver>*tail", "<ver>", 0, 5},        // text after the last '*' is ignored
      {"*", "abc", 0, 0},                   // one empty segment matches at once
      {"<md5>*", "", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::size_t end = 0;
    EXPECT_EQ(WildcardFind(c.pattern, c.text, &end), c.at) << c.pattern << " in " << c.text;
    if (c.at) {
      EXPECT_EQ(end, c.end) << c.pattern << " in " << c.text;
    }
  }
}

TEST(ExtractTagged, ValueBetweenTheFirstOpeningAndTheNextClosingTag) {
  struct Case {
    const char* reply;
    std::size_t capacity;
    std::string value;
  };
  const Case cases[] = {
      {"<dwn>http://h/u.bin</dwn>", 5120, "http://h/u.bin"},
      {"<DWN>a</Dwn><dwn>b</dwn>", 5120, "a"},
      {"<dwn></dwn>", 5120, ""},   // empty counts as absent
      {"<dwn>abc", 5120, ""},      // no closing tag
      {"</dwn><dwn>x", 5120, ""},  // the closing tag must follow the opening one
      {"<dwn>abcd</dwn>", 4, "abcd"},
      {"<dwn>abcde</dwn>", 4, ""},  // longer than the destination
  };
  for (const Case& c : cases) {
    char dest[8] = {};
    std::vector<char> big(5120, '\0');
    char* out = c.capacity <= sizeof dest ? dest : big.data();
    const int n = ExtractTagged(DownloadPattern(), c.reply, out, c.capacity);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.value) << c.reply;
  }
  TaggedPattern disabled = DownloadPattern();
  disabled.bDisabled = 1;
  char dest[16];
  EXPECT_EQ(ExtractTagged(disabled, "<dwn>x</dwn>", dest, sizeof dest), 0);
}

TEST(VersionReply, TaggedValues) {
  struct Case {
    std::string reply;
    std::int32_t version;
    std::string download, md5;
  };
  const std::string digest = "0123456789abcdef0123456789abcdef";
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\n<VER>10002</VER><dwn>http://h/u.bin</dwn><md5>" + digest + "</md5>",
       0x10002, "http://h/u.bin", digest},
      {"<md5>" + digest + "</md5><ver>20000</ver>", 0x20000, "", digest},
      {"<ver>1.5</ver>", 1, "", ""},
      {"<ver></ver>", 0, "", ""},
      {"<ver>  0x1F</ver>", 0x1F, "", ""},
      {"<ver>zz</ver>", 0, "", ""},
      {"<ver>-1</ver>", -1, "", ""},
      {"<ver>FFFFFFFF</ver>", 0x7FFFFFFF, "", ""},  // beyond the range: the nearest limit
      {"<ver>-80000001</ver>", static_cast<std::int32_t>(0x80000000u), "", ""},
      {"<ver>0xg</ver>", 0, "", ""},
      {"<ver>7</ver><md5>" + std::string(kTaggedFieldBytes + 1, 'a') + "</md5>", 7, "", ""},
      {"<md5>" + std::string(kTaggedFieldBytes, 'a') + "</md5>", 0, "",
       std::string(kTaggedFieldBytes, 'a')},
      {"<dwn>" + std::string(5121, 'd') + "</dwn>", 0, "", ""},
      {"no tags at all", 0, "", ""},
  };
  for (const Case& c : cases) {
    const VersionChecker checker = readReply(c.reply);
    EXPECT_EQ(checker.nVersion, c.version) << c.reply.substr(0, 80);
    EXPECT_EQ(field(checker.szDownload, checker.nDownloadLen), c.download);
    EXPECT_EQ(field(checker.szMd5, checker.nMd5Len), c.md5) << c.reply.substr(0, 80);
  }
}

TEST(VersionReply, AbsentValuesKeepEarlierOnesTheVersionDoesNot) {
  VersionChecker checker;
  ReadVersionReply(checker, "<ver>3</ver><dwn>http://h/a</dwn><md5>abc</md5>");
  // This reply has only a download address, so the version falls back to 0 while the md5 from the
  // first reply stays.
  ReadVersionReply(checker, "<dwn>http://h/bb</dwn>");
  EXPECT_EQ(checker.nVersion, 0);
  EXPECT_EQ(field(checker.szDownload, checker.nDownloadLen), "http://h/bb");
  EXPECT_EQ(std::strlen(checker.szDownload), 11u);  // the longer old value was cleared
  EXPECT_EQ(field(checker.szMd5, checker.nMd5Len), "abc");
}

TEST(VersionCheck, AgainstARealServer) {
  const std::string page =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><Ver>10002</Ver>"
      "<dwn>http://h/Quillon-1.2.bin</dwn><md5>00112233445566778899aabbccddeeff</md5></html>";
  TestHttpServer server(TestHttpServer::Reply(page));
  VersionChecker checker;
  RecordingSink sink;
  // The checker and the sink are passed by pointer and used while the check runs, so both must
  // outlive it.
  StartVersionCheck(&checker, platform::ToUtf16(server.url("gover.html?sid=1&src=0")), &sink);
  auto result = sink.promise.get_future();
  // ASSERT leaves the test on a time-out; going on to get() would block for as long as no result
  // arrives.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(result.get(), 0x10002);
  // Read only after the future is ready, when the checker's fields must already be filled in.
  EXPECT_EQ(checker.nVersion, 0x10002);
  EXPECT_EQ(field(checker.szDownload, checker.nDownloadLen), "http://h/Quillon-1.2.bin");
  EXPECT_EQ(field(checker.szMd5, checker.nMd5Len), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(sink.calls, 1);
}

TEST(VersionCheck, UnreachableServerReportsZeroOnce) {
  VersionChecker checker;
  RecordingSink sink;
  // RunVersionCheck is called directly here, so the test fills in the sink and address that
  // StartVersionCheck takes as arguments.
  checker.pSink = &sink;
  // A stale version, so that the reported 0 must come from the failed check.
  checker.nVersion = 5;
  const std::u16string address = u"http://127.0.0.1:1/gover.html";
  // std::copy adds no terminator, so the test relies on the rest of szAddress being zero in a new
  // checker.
  std::copy(address.begin(), address.end(), checker.szAddress);
  RunVersionCheck(checker);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.promise.get_future().get(), 0);
}

TEST(VersionCheck, OnlyTagsInsideTheReplyCapCount) {
  const std::string filler(HttpLimits{}.maxBytes, ' ');
  TestHttpServer late(
      TestHttpServer::Reply("HTTP/1.1 200 OK\r\n\r\n" + filler + "<ver>20000</ver>"));
  TestHttpServer early(
      TestHttpServer::Reply("HTTP/1.1 200 OK\r\n\r\n<ver>20000</ver>" + filler + "<ver>1</ver>"));
  for (auto [server, expected] : {std::pair{&late, 0}, std::pair{&early, 0x20000}}) {
    VersionChecker checker;
    const std::u16string address = platform::ToUtf16(server->url("v"));
    std::copy(address.begin(), address.end(), checker.szAddress);
    RunVersionCheck(checker);
    EXPECT_EQ(checker.nVersion, expected);
  }
}

TEST(UpdateDecision, MajorDownloadsMinorAsksElseNothing) {
  struct Case {
    std::int32_t local, server;
    UpdateDecision decision;
  };
  // The upper 16 bits are compared first, then the lower. Against local 1.1, server 2.0 downloads
  // although its lower half is smaller, 1.2 asks, and 0.5 does nothing although its lower half is
  // larger.
  const Case cases[] = {
      {0x00010001, 0x00010002, UpdateDecision::Ask},
      {0x00010001, 0x00020000, UpdateDecision::Download},
      {0x00010001, 0x00010001, UpdateDecision::None},
      {0x00010001, 0x00000005, UpdateDecision::None},
      {0x00010001, 0x00000002, UpdateDecision::None},
      {0x00010001, 0, UpdateDecision::None},
      // The halves compare as unsigned 16-bit numbers.
      {0x00010001, static_cast<std::int32_t>(0xFFFF0000u), UpdateDecision::Download},
      {0x00010001, 0x0001FFFF, UpdateDecision::Ask},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideUpdate(c.local, c.server), c.decision) << std::hex << c.server;
  }
}

TEST(UpdateDownload, SavePathStaysInsideTheUpdateFolder) {
  const std::u16string folder = u"/home/u/.local/share/Wrenfield/Quillon/Update/";
  struct Case {
    std::string address;
    std::u16string name;  // empty: no save path
  };
  const Case cases[] = {
      {"http://h/d/Quillon-1.2.bin", u"Quillon-1.2.bin"},
      {"http://h/get?f=a&v=2", u"get?f=a&v=2"},  // the query belongs to the name
      {"http://h/d/", u""},
      {"http://h/d/..", u""},
      {"http://h/d/.", u""},
      {"noseparator", u""},
      {"c:\\updates\\new.bin", u"new.bin"},
      {"http://h/a\\b.bin", u"a\\b.bin"},
      {"http://h/%E6%9B%B4.bin", u"%E6%9B%B4.bin"},
      {"http://h/\xE6\x9B\xB4\xE6\x96\xB0.bin", u"\u66F4\u65B0.bin"},
      {"http://h/" + std::string(kMaxPath - 1 - folder.size(), 'n'),
       std::u16string(kMaxPath - 1 - folder.size(), u'n')},
      {"http://h/" + std::string(kMaxPath - folder.size(), 'n'), u""},
  };
  for (const Case& c : cases) {
    const std::u16string expected = c.name.empty() ? u"" : folder + c.name;
    EXPECT_EQ(UpdateSavePath(c.address, folder), expected) << c.address;
  }
}

TEST(UpdateDownload, ArgumentsJoinEachOptionWithItsValue) {
  EXPECT_EQ(
      FerryArguments(u"/d/Update/a b.bin", "http://h/a b.bin", "0123"),
      (std::vector<std::string>{"-sav/d/Update/a b.bin", "-urlhttp://h/a b.bin", "-md50123"}));
  EXPECT_EQ(FerryArguments(u"", "http://h/d/", ""),
            (std::vector<std::string>{"-sav", "-urlhttp://h/d/", "-md5"}));
}
