// The resource client through the real path: tessel.dat next to the program (the test folder
// links the built component), registered with Kestrel, both objects created and used. The base
// addresses point at 127.0.0.1 through the environment.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "kestrel/Kestrel.h"
#include "platform/bitmap.h"
#include "platform/utf.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/services/TextList.h"

namespace com = platform::com;

namespace {

// The component reads its base addresses when its text table is first used in the process:
// point them at this machine before any test runs.
const bool kLocalAddresses = [] {
  ::setenv("QUILLON_WEB_BASE_URL", "http://127.0.0.1:18080", 1);
  ::setenv("QUILLON_UPDATE_BASE_URL", "http://127.0.0.1:18081/", 1);
  return true;
}();

std::u16string programFolder() {
  char16_t folder[kMaxPath] = {};
  GetProgramFolder(folder);
  return folder;
}

std::u16string tempFile(const std::string& name, const std::string& content) {
  const auto dir = std::filesystem::temp_directory_path() / ("rc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name) << content;
  return platform::ToUtf16((dir / name).string());
}

class Client : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ResourceClient::StartUp(), 1); }
  void TearDown() override {
    ResourceClient::ShutDown();
    EXPECT_EQ(ComLoadedModuleCount(), 0) << "shutdown releases everything, so the file unloads";
  }
};

}  // namespace

TEST_F(Client, StartUpCreatesBothObjects) {
  const ComponentTable* table = ResourceClient::Components();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->count, 2);
  EXPECT_EQ(std::u16string(table->rows[0].szFileName), u"tessel.dat");
  EXPECT_TRUE(*table->rows[0].clsid == tessel::CLSID_ResMgr);
  EXPECT_TRUE(*table->rows[1].clsid == tessel::CLSID_KernelData);
  EXPECT_EQ(ResourceClient::PubIniPath(), programFolder() + u"pub.ini");

  ASSERT_NE(ResourceClient::ResMgr(), nullptr);
  const _stKernelHead* kd = ResourceClient::KernelData();
  ASSERT_NE(kd, nullptr);
  EXPECT_EQ(kd->dwDataSize, 256u);
  EXPECT_EQ(kd->stVerInfo.nAppId, 4004);
  EXPECT_EQ(kd->stVerInfo.nAppVer, 0x00010001);

  // The resource manager was initialised for embedded bitmaps.
  std::int32_t w = 0, h = 0;
  ResourceClient::ResMgr()->GetBmpSizeById(0x10000001, &w, &h);
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 450);
}

TEST_F(Client, TextLookupAndLists) {
  char16_t buf[1024];
  std::memset(buf, 0x7F, sizeof(buf));
  ASSERT_EQ(ResourceClient::QueryText(0x1000000d, buf, 1024), 1);
  TextList list;
  EXPECT_EQ(SplitTextList(buf, list), 3);
  char16_t name[512];
  EXPECT_EQ(GetTextListItem(list, 1, name, sizeof(name)), 1);
  EXPECT_EQ(std::u16string(name), u"文本文件(.txt)");
  EXPECT_EQ(GetTextListItem(list, 3, name, sizeof(name)), 0);

  // A failed lookup leaves the whole buffer empty.
  std::memset(buf, 0x7F, sizeof(buf));
  EXPECT_EQ(ResourceClient::QueryText(0x10000012, buf, 1024), 0);
  for (char16_t c : buf) ASSERT_EQ(c, 0);
  // A buffer too small for the text stays empty too.
  char16_t small[4];
  std::memset(small, 0x7F, sizeof(small));
  EXPECT_EQ(ResourceClient::QueryText(0x0000000c, small, 4), 0);
  for (char16_t c : small) EXPECT_EQ(c, 0);
}

TEST_F(Client, WebAddressesWithAndWithoutPubIni) {
  // No pub.ini next to the test program: the source number is 0.
  ASSERT_FALSE(std::filesystem::exists(platform::ToUtf8(ResourceClient::PubIniPath())));
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000008),
            u"http://127.0.0.1:18080/gosvc.html?sid=4004&src=0");
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000003),
            u"http://127.0.0.1:18080/gohlp.html?sid=4004");
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000002),
            u"http://127.0.0.1:18081/gover.html?sid=4004&src=0");

  ResourceClient::SetPubIniPath(tempFile("pub.ini", "[PubInfo]\nsrc=1207\n").c_str());
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000007),
            u"http://127.0.0.1:18080/gonav.html?sid=4004&src=1207");
  // Read anew each time.
  tempFile("pub.ini", "[PubInfo]\nsrc=9\n");
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000008),
            u"http://127.0.0.1:18080/gosvc.html?sid=4004&src=9");
  // Section present, key missing.
  ResourceClient::SetPubIniPath(tempFile("nokey.ini", "[PubInfo]\nsource=4\n").c_str());
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000008),
            u"http://127.0.0.1:18080/gosvc.html?sid=4004&src=0");
  // A row the table lacks gives no address.
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000005), u"");
}

TEST_F(Client, APubIniPathThatDoesNotFitIsRefusedNotShortened) {
#ifdef _WIN32
  GTEST_SKIP() << "a 259-character file path passes Windows' MAX_PATH before the client sees it";
#else
  // The first 259 units name a real pub.ini: a shortened path would read its number.
  const std::u16string real = tempFile("pub.ini", "[PubInfo]\nsrc=77\n");
  std::u16string longer = real.substr(0, real.rfind(u'/') + 1);
  longer += std::u16string(kMaxPath - 1 - longer.size(), u'p');
  std::filesystem::rename(platform::ToUtf8(real), platform::ToUtf8(longer));
  ASSERT_EQ(ResourceClient::SetPubIniPath(longer.c_str()), 1);
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000008),
            u"http://127.0.0.1:18080/gosvc.html?sid=4004&src=77");
  EXPECT_EQ(ResourceClient::SetPubIniPath((longer + u".ini").c_str()), 0);
  EXPECT_EQ(ResourceClient::PubIniPath(), u"");
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000008),
            u"http://127.0.0.1:18080/gosvc.html?sid=4004&src=0");
  std::filesystem::remove(platform::ToUtf8(longer));
#endif
}

TEST(AddressRow, PlaceholdersAreFilledInOrder) {
  using ResourceClient::FormatAddressRow;
  EXPECT_EQ(FormatAddressRow(u"/a?sid=%d&src=%d", 4004, 7), u"/a?sid=4004&src=7");
  EXPECT_EQ(FormatAddressRow(u"/a?sid=%d", 4004, 7), u"/a?sid=4004");  // extra argument ignored
  EXPECT_EQ(FormatAddressRow(u"/a?%d&%d&pos=%d", 1, -2), u"/a?1&-2&pos=0");
  EXPECT_EQ(FormatAddressRow(u"100%% %s %n %", 1, 2), u"100% %s %n %");  // never a directive
}

TEST(ClientFailures, MissingComponentLeavesTheCellsEmpty) {
  ResourceClient::CreateComponentTable();
  ResourceClient::RegisterComponents();
  ResourceClient::SetPubIniPath(nullptr);
  // Point both classes at a file that does not exist, as when tessel.dat is missing.
  ComRegSvr(u"/nonexistent/tessel.dat", tessel::CLSID_ResMgr);
  ComRegSvr(u"/nonexistent/tessel.dat", tessel::CLSID_KernelData);
  EXPECT_EQ(ResourceClient::CreateResourceManager(), 0);
  EXPECT_EQ(ResourceClient::ResMgr(), nullptr);
  EXPECT_EQ(ResourceClient::LoadKernelData(), 0);
  EXPECT_EQ(ResourceClient::KernelData(), nullptr);
  char16_t buf[16];
  std::memset(buf, 0x7F, sizeof(buf));
  EXPECT_EQ(ResourceClient::QueryText(0x0000000c, buf, 16), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(ResourceClient::BuildWebAddress(0x00000008), u"");
  ResourceClient::ShutDown();
  EXPECT_EQ(ResourceClient::Components(), nullptr);
}

TEST(ClientFailures, DamagedComponentFailsAndTheProgramGoesOn) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("rc_damaged_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ifstream in(std::string(QUILLON_BIN_DIR) + "/tessel.dat", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir / "tessel.dat", std::ios::binary).write(bytes.data(), bytes.size() / 3);
  }
  ASSERT_EQ(ResourceClient::StartUp(), 1);
  const std::u16string damaged = platform::ToUtf16((dir / "tessel.dat").string());
  ComRegSvr(damaged.c_str(), tessel::CLSID_ResMgr);
  ResourceClient::FreeResourceManager();
  EXPECT_EQ(ResourceClient::CreateResourceManager(), 0);
  EXPECT_EQ(ResourceClient::ResMgr(), nullptr);
  // The kernel data object from the good file is unaffected.
  ASSERT_NE(ResourceClient::KernelData(), nullptr);
  EXPECT_EQ(ResourceClient::KernelData()->stVerInfo.nAppId, 4004);
  ResourceClient::ShutDown();
  std::filesystem::remove_all(dir);
}
