// The real test build of ferry (trusting the build folder's test key) against a real server on
// 127.0.0.1: an update is taken only when its MD5 and its signature both hold, and every refusal
// leaves the Update folder as it found it.
#include <gtest/gtest.h>

#include "ferry/FerryRequest.h"
#include "ferry/tests/UpdateTestSupport.h"
#include "quillon/services/tests/TestHttpServer.h"

using namespace updatetest;

namespace {

const std::string kFerry = std::string(QUILLON_TEST_DIR) + "/ferry";

int runFerry(const ScopedDataHome& home, const std::string& savePath, const std::string& url,
             const std::string& md5) {
  return RunProgram(kFerry, {"-sav" + savePath, "-url" + url, "-md5" + md5},
                    {{"XDG_DATA_HOME", home.dataHome().string()}});
}

}  // namespace

TEST(FerryRequest, ArgumentsDigestsAndSignatureAddresses) {
  const char* argv[] = {"ferry", "-sav/d/U/a.bin", "-urlhttp://h/a.bin", "-md5abc", "-savX"};
  const auto request = ParseFerryArguments(5, argv);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->savePath, u"/d/U/a.bin");
  EXPECT_EQ(request->url, "http://h/a.bin");
  EXPECT_EQ(request->md5, "abc");
  EXPECT_FALSE(ParseFerryArguments(3, argv));

  EXPECT_TRUE(IsLowerHexDigest("0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(IsLowerHexDigest("0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(IsLowerHexDigest("0123456789abcdef0123456789abcde"));
  EXPECT_FALSE(IsLowerHexDigest("0123456789abcdef0123456789abcdeg"));

  EXPECT_TRUE(IsSavePathInside(u"/d/U/a.bin", u"/d/U/"));
  for (const auto* outside : {u"/d/U/", u"/d/U/..", u"/d/U/sub/a", u"/d/X/a", u"/d/U/update.ini",
                              u"/d/U/a\nmd5=x", u""}) {
    EXPECT_FALSE(IsSavePathInside(outside, u"/d/U/"));
  }

  const std::pair<std::string, std::string> addresses[] = {
      {"http://h/d/a.bin", "http://h/d/a.bin.sig"},
      {"https://h:8443/get?f=a&v=2", "https://h:8443/get.sig?f=a&v=2"},
      {"http://h/a.bin#part", "http://h/a.bin.sig"},
  };
  for (const auto& [url, sig] : addresses) EXPECT_EQ(SignatureAddress(url), sig) << url;
  EXPECT_FALSE(SignatureAddress("file:///etc/passwd"));
  EXPECT_FALSE(SignatureAddress("ftp://h/a.bin"));
}

TEST(Ferry, TakesAnUpdateWhoseDigestAndSignatureHold) {
  ScopedDataHome home;
  const std::string payload = "update program bytes\n" + std::string(100000, 'u');
  TestHttpServer server(TestHttpServer::Files({
      {"d/Quillon-1.2.bin", payload},
      {"d/Quillon-1.2.bin.sig", Sign(payload)},
      {"get?f=1", payload},
      {"get.sig?f=1", Sign(payload)},
  }));
  struct Case {
    std::string path, name;
  };
#ifdef _WIN32  // '?' is no letter of a Windows file name
  for (const Case& c : {Case{"d/Quillon-1.2.bin", "Quillon-1.2.bin"}}) {
#else
  for (const Case& c : {Case{"d/Quillon-1.2.bin", "Quillon-1.2.bin"}, Case{"get?f=1", "get?f=1"}}) {
#endif
    const std::string savePath = (home.updateFolder() / c.name).generic_string();
    ASSERT_EQ(runFerry(home, savePath, server.url(c.path), Md5Hex(payload)), 0) << c.path;
    EXPECT_EQ(ReadBytes(savePath), payload);
    EXPECT_EQ(ReadBytes(savePath + ".sig"), Sign(payload));
    EXPECT_EQ(ReadBytes(home.updateFolder() / "update.ini"),
              "[update]\nfile=\"" + savePath + "\"\nmd5=" + Md5Hex(payload) + "\n");
  }
  // Nothing temporary is left behind.
#ifdef _WIN32
  EXPECT_EQ(Names(home.updateFolder()),
            (std::vector<std::string>{"Quillon-1.2.bin", "Quillon-1.2.bin.sig", "update.ini"}));
#else
  EXPECT_EQ(Names(home.updateFolder()),
            (std::vector<std::string>{"Quillon-1.2.bin", "Quillon-1.2.bin.sig", "get?f=1",
                                      "get?f=1.sig", "update.ini"}));
#endif
}

TEST(Ferry, RefusalsLeaveNoUpdateBehind) {
  const std::string payload = "the real update";
  const std::string tampered = "a tampered update";
  UpdatePublicKey otherPub{};
  UpdateSecretKey otherSecret{};
  ASSERT_TRUE(GenerateUpdateKeyPair(otherPub, otherSecret));
  TestHttpServer server(TestHttpServer::Files({
      {"good.bin", payload},
      {"good.bin.sig", Sign(payload)},
      {"badsig.bin", payload},
      {"badsig.bin.sig", Sign(tampered)},
      {"otherkey.bin", payload},
      {"otherkey.bin.sig", Sign(payload, otherSecret)},
      {"shortsig.bin", payload},
      {"shortsig.bin.sig", Sign(payload).substr(0, 63)},
      {"nosig.bin", payload},
      {"big.bin", std::string(5u << 20, 'b')},
  }));
  const std::string md5 = Md5Hex(payload);
  std::string upper = md5;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    const char* name;
    std::string saveName, path, md5;
    int exitCode;
  };
  const Case cases[] = {
      {"wrong md5", "good.bin", "good.bin", Md5Hex(tampered), 4},
      {"capital md5", "good.bin", "good.bin", upper, 2},
      {"signature of other bytes", "badsig.bin", "badsig.bin", md5, 5},
      {"signature by another key", "otherkey.bin", "otherkey.bin", md5, 5},
      {"cut signature", "shortsig.bin", "shortsig.bin", md5, 5},
      {"missing signature", "nosig.bin", "nosig.bin", md5, 5},
      {"missing file", "gone.bin", "gone.bin", md5, 3},
      {"beyond the size cap", "big.bin", "big.bin", Md5Hex(std::string(5u << 20, 'b')), 3},
      {"save name ..", "..", "good.bin", md5, 2},
      {"save name update.ini", "update.ini", "good.bin", md5, 2},
      {"empty save path", "", "good.bin", md5, 2},
  };
  for (const Case& c : cases) {
    ScopedDataHome home;
    // An earlier note stays exactly as it was.
    const std::string oldNote = "[update]\nfile=/old\nmd5=" + std::string(32, '0') + "\n";
    WriteBytes(home.updateFolder() / "update.ini", oldNote);
    const std::string savePath =
        c.saveName.empty() ? "" : (home.updateFolder() / c.saveName).generic_string();
    EXPECT_EQ(runFerry(home, savePath, server.url(c.path), c.md5), c.exitCode) << c.name;
    EXPECT_EQ(Names(home.updateFolder()), std::vector<std::string>{"update.ini"}) << c.name;
    EXPECT_EQ(ReadBytes(home.updateFolder() / "update.ini"), oldNote) << c.name;
  }
  // The shipped ferry trusts only the release key: the tests' signature does not pass it.
  {
    ScopedDataHome home;
    const std::string savePath = (home.updateFolder() / "good.bin").generic_string();
    EXPECT_EQ(RunProgram(std::string(QUILLON_BIN_DIR) + "/ferry",
                         {"-sav" + savePath, "-url" + server.url("good.bin"), "-md5" + md5},
                         {{"XDG_DATA_HOME", home.dataHome().string()}}),
              5);
    EXPECT_TRUE(Names(home.updateFolder()).empty());
  }
  // A save path outside the Update folder is refused before anything is fetched.
  ScopedDataHome home;
  const std::size_t before = server.requests().size();
  EXPECT_EQ(runFerry(home, (home.dataHome() / "elsewhere.bin").generic_string(),
                     server.url("good.bin"), md5),
            2);
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_FALSE(fs::exists(home.dataHome() / "elsewhere.bin"));
}

TEST(Ferry, FirstRunWithAFreshHomeAndNoXdgVariables) {
#ifdef _WIN32
  GTEST_SKIP() << "follows HOME and the XDG folders; Windows asks the shell";
#else
  TempFolder home("home");
  const std::string payload = "first update";
  TestHttpServer server(TestHttpServer::Files({{"a.bin", payload}, {"a.bin.sig", Sign(payload)}}));
  const fs::path update = home.path() / ".local" / "share" / "Wrenfield" / "Quillon" / "Update";
  const std::string savePath = (update / "a.bin").generic_string();
  EXPECT_EQ(RunProgram(kFerry,
                       {"-sav" + savePath, "-url" + server.url("a.bin"), "-md5" + Md5Hex(payload)},
                       {{"HOME", home.path().string()}},
                       {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}),
            0);
  EXPECT_EQ(ReadBytes(update / "a.bin"), payload);
  EXPECT_EQ(ReadBytes(update / "update.ini"),
            "[update]\nfile=\"" + savePath + "\"\nmd5=" + Md5Hex(payload) + "\n");
#endif
}
