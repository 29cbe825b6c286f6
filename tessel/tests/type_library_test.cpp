// tessel.idl and TesselLib.h describe the same type library: identifiers, help strings and the
// slot order of every operation.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tessel/TesselLib.h"

namespace {

// A file that cannot be opened inserts nothing into the stream, so the result is then an empty
// string and not an error. IdentifiersAgree tests for that before it looks anything up.
std::string idl() {
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tessel/tessel.idl");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string format(const platform::com::Guid& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

// The uuid attribute that precedes `declaration` in the IDL text.
std::string uuidBefore(const std::string& text, const std::string& declaration) {
  const std::size_t at = text.find(declaration);
  // This text can never equal a formatted Guid, so the caller's EXPECT_EQ fails and prints which
  // declaration was not found.
  if (at == std::string::npos) return "missing " + declaration;
  // Searching backwards finds the nearest attribute above the declaration. The 5 skips "uuid("
  // itself.
  const std::size_t u = text.rfind("uuid(", at);
  return text.substr(u + 5, 36);
}

std::vector<std::string> methods(const std::string& text, const std::string& interfaceName) {
  const std::size_t start = text.find("interface " + interfaceName + " : IUnknown");
  const std::size_t end = text.find("};", start);
  const std::string body = text.substr(start, end - start);
  std::vector<std::string> names;
  const std::regex re(R"re(\[helpstring\("method (\w+)"\)\] HRESULT (\w+)\()re");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), re); it != std::sregex_iterator();
       ++it) {
    EXPECT_EQ((*it)[1], (*it)[2]) << "help string names its own operation";
    names.push_back((*it)[2]);
  }
  return names;
}

template <class F>
std::size_t slotOf(F member) {
  static_assert(sizeof(F) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t raw[2];
  // A member pointer cannot be cast to an integer, so its bytes are copied out.
  std::memcpy(raw, &member, sizeof(raw));
  EXPECT_EQ(raw[0] % sizeof(void*), 1u) << "not a virtual member";
  // With 8-byte pointers, slot 3 is at offset 24 and is stored as 25: 25 % 8 is 1, and (25 - 1) /
  // 8 gives 3.
  return (raw[0] - 1) / sizeof(void*);
}

}  // namespace

TEST(TypeLibrary, IdentifiersAgree) {
  const std::string text = idl();
  ASSERT_FALSE(text.empty());
  // The leading newline accepts the name only at the start of a line.
  EXPECT_EQ(uuidBefore(text, "\nlibrary TesselLib"), format(tessel::LIBID_TesselLib));
  EXPECT_EQ(uuidBefore(text, "coclass ResMgr"), format(tessel::CLSID_ResMgr));
  EXPECT_EQ(uuidBefore(text, "coclass KernelData"), format(tessel::CLSID_KernelData));
  EXPECT_EQ(uuidBefore(text, "interface vel_IResMgr :"), format(tessel::IID_vel_IResMgr));
  EXPECT_EQ(uuidBefore(text, "interface vel_IKernelData :"), format(tessel::IID_vel_IKernelData));
  EXPECT_NE(text.find("version(1.0)"), std::string::npos);
  EXPECT_NE(text.find("lcid(0x409)"), std::string::npos);
  for (const char* help : {"Tessel 1.0 Type Library", "ResMgr Class", "KernelData Class",
                           "vel_IResMgr Interface", "vel_IKernelData Interface"}) {
    EXPECT_NE(text.find(std::string("helpstring(\"") + help + "\")"), std::string::npos) << help;
  }
}

TEST(TypeLibrary, OperationsInSlotOrder) {
  const std::string text = idl();
  // Comparing whole vectors catches a missing, extra or reordered operation.
  EXPECT_EQ(methods(text, "vel_IResMgr"),
            (std::vector<std::string>{"Init", "QueryTxt", "QueryTxtInfo", "QueryResById",
                                      "QueryResPathById", "LoadRes", "FreeRes", "GetBmpSizeById",
                                      "GetBmpSize"}));
  EXPECT_EQ(methods(text, "vel_IKernelData"),
            (std::vector<std::string>{"QueryKernelData", "QueryDataSize"}));
  // The C++ classes put the same operations in the same slots, after the three base slots.
  // (Itanium C++ ABI: a pointer to a virtual member holds 1 + the slot's byte offset.)
  EXPECT_EQ(slotOf(&vel_IResMgr::QueryInterface), 0u);
  EXPECT_EQ(slotOf(&vel_IResMgr::Release), 2u);
  // An operation's slot is 3 plus its index in the list above: GetBmpSize has index 8, hence slot
  // 11.
  EXPECT_EQ(slotOf(&vel_IResMgr::Init), 3u);
  EXPECT_EQ(slotOf(&vel_IResMgr::QueryTxt), 4u);
  EXPECT_EQ(slotOf(&vel_IResMgr::QueryTxtInfo), 5u);
  EXPECT_EQ(slotOf(&vel_IResMgr::QueryResById), 6u);
  EXPECT_EQ(slotOf(&vel_IResMgr::QueryResPathById), 7u);
  EXPECT_EQ(slotOf(&vel_IResMgr::LoadRes), 8u);
  EXPECT_EQ(slotOf(&vel_IResMgr::FreeRes), 9u);
  EXPECT_EQ(slotOf(&vel_IResMgr::GetBmpSizeById), 10u);
  EXPECT_EQ(slotOf(&vel_IResMgr::GetBmpSize), 11u);
  EXPECT_EQ(slotOf(&vel_IKernelData::QueryKernelData), 3u);
  EXPECT_EQ(slotOf(&vel_IKernelData::QueryDataSize), 4u);
}
