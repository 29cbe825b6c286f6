// tessel.dat through its real path: the built component file in the bin folder, registered with
// Kestrel, objects created through its class factories and called through their interfaces.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrel/Kestrel.h"
#include "platform/bitmap.h"
#include "platform/known_folders.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "tessel/ResourceTables.h"
#include "tessel/TesselLib.h"

namespace com = platform::com;
using com::Ref;

namespace {

const std::string kComponent = std::string(QUILLON_BIN_DIR) + "/tessel.dat";
const std::string kArtDir = std::string(QUILLON_SOURCE_DIR) + "/tessel/art/bmp";

struct Box {
  std::u16string text;
  std::u16string caption;
  unsigned flags;
};

// Registers both classes with Kestrel, records every message box, and checks that each test
// returns every bitmap it was handed.
class Component : public ::testing::Test {
 protected:
  // Kestrel is started before the classes are registered, and the live bitmap count is taken last
  // as the baseline for TearDown. A failed ASSERT here skips the test body.
  void SetUp() override {
    ComMgrInit();
    const std::u16string path = platform::ToUtf16(kComponent);
    ASSERT_EQ(ComRegSvr(path.c_str(), tessel::CLSID_ResMgr), com::kOk);
    ASSERT_EQ(ComRegSvr(path.c_str(), tessel::CLSID_KernelData), com::kOk);
    // The hook stores each box and answers it with OK, so no test waits for a user. It captures
    // this, so it must not outlive the fixture.
    m_previousHook = platform::SetMessageBoxHook(
        [this](const std::u16string& text, const std::u16string& caption, unsigned flags) {
          m_boxes.push_back({text, caption, flags});
          return platform::mb::kIdOk;
        });
    m_bitmapsBefore = platform::LiveBitmapCount();
  }
  // Runs after the test body's own Refs have been released, so a count above the baseline means a
  // bitmap was not freed. The hook is put back before the fixture is destroyed, and the classes
  // are unregistered while Kestrel is still up.
  void TearDown() override {
    EXPECT_EQ(platform::LiveBitmapCount(), m_bitmapsBefore) << "a bitmap was not returned";
    platform::SetMessageBoxHook(m_previousHook);
    ComUnregSvr(tessel::CLSID_ResMgr);
    ComUnregSvr(tessel::CLSID_KernelData);
    ComMgrUninit();
  }

  // loadType -1 skips Init, leaving the object as its factory made it. A failed creation is only
  // recorded here and gives an empty Ref, so tests assert on the result before calling through it.
  Ref<vel_IResMgr> resMgr(std::int32_t loadType = tessel::kLoadFromComponent,
                          const char16_t* base = nullptr) {
    Ref<vel_IResMgr> r;
    EXPECT_EQ(ComCreateInst(tessel::CLSID_ResMgr, nullptr, com::kContextInProcess,
                            tessel::IID_vel_IResMgr, r.put()),
              com::kOk);
    if (r && loadType != -1) r->Init(loadType, base);
    return r;
  }

  std::vector<Box> m_boxes;
  platform::MessageBoxHook m_previousHook;
  std::size_t m_bitmapsBefore = 0;
};

std::u16string queryText(vel_IResMgr* r, std::int32_t id, std::int32_t capacity,
                         com::Status* status) {
  std::vector<char16_t> buf(static_cast<std::size_t>(capacity) + 8, u'#');
  char16_t* p = buf.data();
  std::int32_t cap = capacity;
  *status = r->QueryTxt(id, &p, &cap);
  // Nothing may be written past the capacity.
  for (std::size_t i = static_cast<std::size_t>(capacity); i < buf.size(); ++i) {
    EXPECT_EQ(buf[i], u'#') << "QueryTxt wrote past the capacity at " << i;
  }
  if (buf[0] == u'#') return u"<untouched>";
  return std::u16string(buf.data());
}

// The component module as the loader mapped it: dlopen of the same path returns the same handle.
struct ComponentModule {
#ifdef _WIN32
  // Windows unloads a component at once when the loader lets it go, so the test holds a
  // reference of its own (the same module: one image per path in a process).
  ComponentModule()
      : handle(reinterpret_cast<void*>(
            LoadLibraryExW(std::filesystem::path(kComponent).make_preferred().c_str(), nullptr,
                           LOAD_WITH_ALTERED_SEARCH_PATH))) {}
  ~ComponentModule() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
  }
  static void* symbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  }
#else
  ComponentModule() : handle(::dlopen(kComponent.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
  ~ComponentModule() {
    if (handle) ::dlclose(handle);
  }
  static void* symbol(void* module, const char* name) { return ::dlsym(module, name); }
#endif
  com::Status canUnloadNow() const {
    auto fn = reinterpret_cast<com::CanUnloadNowFn>(symbol(handle, "DllCanUnloadNow"));
    return fn();
  }
  Ref<com::IClassFactory> factory(const com::Guid& clsid, com::Status* status = nullptr) const {
    auto fn = reinterpret_cast<com::GetClassObjectFn>(symbol(handle, "DllGetClassObject"));
    Ref<com::IClassFactory> f;
    const com::Status s = fn(&clsid, &com::kIidClassFactory, f.put());
    if (status) *status = s;
    return f;
  }
  void* handle;
};

// An outer object for aggregation: counts its own references and keeps the inner part's base
// interface, as a controlling object does.
class Outer final : public com::IUnknown {
 public:
  // Only the base interface is answered with the outer object itself; other requests go to the
  // inner part, or give kNoInterface while inner is null.
  com::Status QueryInterface(const com::Guid& iid, void** out) override {
    *out = nullptr;
    if (iid == com::kIidUnknown) {
      *out = this;
      AddRef();
      return com::kOk;
    }
    return inner ? inner->QueryInterface(iid, out) : com::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++refs; }
  // Release deletes nothing, since the test keeps this object on the stack; the count exists only
  // to be checked.
  std::uint32_t Release() override { return --refs; }
  // Starts at 1 for the test itself, so 2 means exactly one reference taken through the aggregate.
  std::uint32_t refs = 1;
  // Not owned by this class: the test releases it by hand.
  com::IUnknown* inner = nullptr;
};

}  // namespace

TEST_F(Component, KernelDataBlockIsTheProductData) {
  Ref<vel_IKernelData> kd;
  ASSERT_EQ(ComCreateInst(tessel::CLSID_KernelData, nullptr, com::kContextInProcess,
                          tessel::IID_vel_IKernelData, kd.put()),
            com::kOk);
  std::int32_t size = -1;
  ASSERT_EQ(kd->QueryDataSize(&size), com::kOk);
  EXPECT_EQ(size, 256);

  // The buffer is larger than the block and filled with 0xCC, so that both a zero the component
  // fails to write and a write past byte 255 show up.
  std::vector<std::uint8_t> block(300, 0xCC);
  ASSERT_EQ(kd->QueryKernelData(reinterpret_cast<_stKernelHead*>(block.data())), com::kOk);
  for (int i = 44; i < 256; ++i) EXPECT_EQ(block[i], 0) << "byte " << i;
  for (int i = 256; i < 300; ++i) EXPECT_EQ(block[i], 0xCC) << "written past 256 at " << i;
  _stKernelHead head;
  // Copies the bytes out instead of reading fields through the cast pointer, since the vector
  // holds plain bytes.
  std::memcpy(&head, block.data(), sizeof(head));
  EXPECT_EQ(head.dwDataSize, 256u);
  EXPECT_EQ(head.stVerInfo.nAppId, 4004);
  EXPECT_EQ(head.stVerInfo.nAppType, 1);
  EXPECT_EQ(head.stVerInfo.nAppNo, 1);
  EXPECT_EQ(head.stVerInfo.nAppSrc, 0);
  // nAppVer holds two 16-bit halves, here 1 and 1, which makes 0x00010001.
  EXPECT_EQ(head.stVerInfo.nAppVer >> 16, 1);
  EXPECT_EQ(head.stVerInfo.nAppVer & 0xFFFF, 1);
  EXPECT_EQ(head.stVerInfo.nBuyMethod, 1);
  EXPECT_EQ(kd->QueryDataSize(nullptr), com::kInvalidPointer);
}

TEST_F(Component, ObjectsAnswerOnlyTheirInterfaces) {
  Ref<vel_IResMgr> r = resMgr();
  ASSERT_TRUE(r);
  // A non-null dummy, so that the null check below proves the failed query cleared the pointer.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(r->QueryInterface(tessel::IID_vel_IKernelData, &out), com::kNoInterface);
  EXPECT_EQ(out, nullptr);
  Ref<com::IUnknown> base;
  EXPECT_EQ(r->QueryInterface(com::kIidUnknown, base.put()), com::kOk);
  EXPECT_TRUE(base);

  // Asking a class for an interface it lacks destroys the half-made object again.
  ComponentModule module;
  ASSERT_NE(module.handle, nullptr);
  Ref<vel_IKernelData> wrong;
  EXPECT_EQ(ComCreateInst(tessel::CLSID_ResMgr, nullptr, com::kContextInProcess,
                          tessel::IID_vel_IKernelData, wrong.put()),
            com::kNoInterface);
  EXPECT_FALSE(wrong);
}

TEST_F(Component, UnloadCheckFollowsLiveObjectsAndServerLocks) {
  ComponentModule module;
  {
    Ref<vel_IResMgr> r = resMgr();
    ASSERT_NE(module.handle, nullptr);
    EXPECT_EQ(module.canUnloadNow(), com::kFalse);
    Ref<vel_IKernelData> kd;
    ASSERT_EQ(
        ComCreateInst(tessel::CLSID_KernelData, nullptr, 1, tessel::IID_vel_IKernelData, kd.put()),
        com::kOk);
    EXPECT_EQ(module.canUnloadNow(), com::kFalse);
    r.reset();
    EXPECT_EQ(module.canUnloadNow(), com::kFalse) << "the kernel data object is still alive";
  }
  EXPECT_EQ(module.canUnloadNow(), com::kOk);

  Ref<com::IClassFactory> factory = module.factory(tessel::CLSID_KernelData);
  ASSERT_TRUE(factory);
  factory->LockServer(1);
  EXPECT_EQ(module.canUnloadNow(), com::kFalse);
  factory->LockServer(0);
  EXPECT_EQ(module.canUnloadNow(), com::kOk);
  factory->LockServer(0);  // unmatched: the count stays at zero instead of going negative
  factory->LockServer(1);
  EXPECT_EQ(module.canUnloadNow(), com::kFalse);
  factory->LockServer(0);
  EXPECT_EQ(module.canUnloadNow(), com::kOk);
}

TEST_F(Component, ClassFactoryCreationRules) {
  ComponentModule module;
  { Ref<vel_IResMgr> warm = resMgr(); }  // make sure the loader mapped the file
  ASSERT_NE(module.handle, nullptr);

  com::Status status = 0;
  const com::Guid unknownClass = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_FALSE(module.factory(unknownClass, &status));
  EXPECT_EQ(status, com::kClassNotAvailable);

  Ref<com::IClassFactory> factory = module.factory(tessel::CLSID_KernelData);
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->CreateInstance(nullptr, tessel::IID_vel_IKernelData, nullptr),
            com::kInvalidPointer);

  // Aggregation may only ask for the base interface.
  Outer outer;
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->CreateInstance(&outer, tessel::IID_vel_IKernelData, &out),
            com::kNoAggregation);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ComCreateInst(tessel::CLSID_KernelData, &outer, 1, tessel::IID_vel_IKernelData, &out),
            com::kNoAggregation);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module.canUnloadNow(), com::kOk);

  // With the base interface the inner part is handed out; its other interfaces count on the outer.
  ASSERT_EQ(factory->CreateInstance(&outer, com::kIidUnknown, &out), com::kOk);
  outer.inner = static_cast<com::IUnknown*>(out);
  EXPECT_EQ(module.canUnloadNow(), com::kFalse);
  void* kdRaw = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(tessel::IID_vel_IKernelData, &kdRaw), com::kOk);
  auto* kd = static_cast<vel_IKernelData*>(kdRaw);
  EXPECT_EQ(outer.refs, 2u) << "the aggregated interface must count on the outer object";
  std::int32_t size = 0;
  EXPECT_EQ(kd->QueryDataSize(&size), com::kOk);
  EXPECT_EQ(size, 256);
  void* again = nullptr;
  ASSERT_EQ(kd->QueryInterface(com::kIidUnknown, &again), com::kOk);
  EXPECT_EQ(again, static_cast<com::IUnknown*>(&outer)) << "queries go to the outer object";
  static_cast<com::IUnknown*>(again)->Release();
  kd->Release();
  EXPECT_EQ(outer.refs, 1u);
  outer.inner->Release();  // the outer object drops the aggregate
  EXPECT_EQ(module.canUnloadNow(), com::kOk);
}

TEST_F(Component, TextsByIdWithCapacities) {
  Ref<vel_IResMgr> r = resMgr();
  ASSERT_TRUE(r);
  com::Status s = 0;
  EXPECT_EQ(queryText(r.get(), 0x1000000d, 1024, &s),
            u"Word文件(.docx)\n文本文件(.txt)\n图片文件(.jpg)\n");
  EXPECT_EQ(s, com::kOk);
  EXPECT_EQ(queryText(r.get(), 0x12345678, 1024, &s), u"<untouched>");
  EXPECT_EQ(s, com::kFail);

  // The Chinese texts exactly; "开始转换" is 4 units: capacity 5 fits, 4 is refused untouched.
  struct Case {
    std::int32_t id;
    const char16_t* text;
  };
  const Case cases[] = {
      {0x0000000c, u"BrennockPDF转换成WORD转换器"},
      {0x10000001, u"文件名\n文件大小\n页数\n转换范围\n转换状态\n"},
      {0x10000003, u"分析文件%s已完成(%4.2f)\n转换文件%s已完成(%4.2f)\n已完成转换\n"},
      {0x10000007, u"转换已完成, 您是否要打开存放转换结果的文件夹?\n转换过程被终止!\n"},
      {0x10000011, u"请先在列表中选中一个PDF文件然后再执行该操作"},
      {0x20000009,
       u"转换效果差的,转不了的PDF可交由我们的专业人员帮您转换,同时可提供Pdf解密码,Word解密码,"
       u"Word转Pdf等服务."},
      {0x20000007, u"开始转换"},
      {0x30000003, u"正在转换..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(queryText(r.get(), c.id, 1024, &s), c.text) << std::hex << c.id;
    const auto len = static_cast<std::int32_t>(std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(queryText(r.get(), c.id, len + 1, &s), c.text) << std::hex << c.id;
    EXPECT_EQ(queryText(r.get(), c.id, len, &s), u"<untouched>") << std::hex << c.id;
    EXPECT_EQ(s, com::kBufferTooSmall);
  }
  EXPECT_EQ(queryText(r.get(), 0x20000007, 0, &s), u"<untouched>");
  EXPECT_EQ(queryText(r.get(), 0x20000007, -5, &s), u"<untouched>");
  EXPECT_EQ(r->QueryTxt(0x20000007, nullptr, nullptr), com::kInvalidPointer);
}

TEST_F(Component, TextTableImageAndAddressRows) {
  Ref<vel_IResMgr> r = resMgr();
  ASSERT_TRUE(r);
  const std::uint8_t* rows = nullptr;
  std::int32_t bytes = 0;
  ASSERT_EQ(r->QueryTxtInfo(&rows, &bytes), com::kOk);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(bytes % 2052, 0);
  const int count = bytes / 2052;
  EXPECT_EQ(count, 51);
  // The 32-bit count precedes the first row.
  std::uint32_t storedCount = 0;
  std::memcpy(&storedCount, rows - 4, 4);
  EXPECT_EQ(storedCount, static_cast<std::uint32_t>(count));
  std::uint32_t previous = 0;
  for (int i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    std::memcpy(&id, rows + i * 2052, 4);
    EXPECT_GT(id, previous) << "rows keep table order";
    previous = id;
    const auto* text = reinterpret_cast<const char16_t*>(rows + i * 2052 + 4);
    EXPECT_LT(platform::BoundedLength(text, 1024), 1024u);
  }

  // Address rows: a base address followed by the fixed path, placeholders intact.
  com::Status s = 0;
  const std::u16string update = queryText(r.get(), 0x00000002, 1024, &s);
  const std::u16string help = queryText(r.get(), 0x00000003, 1024, &s);
  EXPECT_TRUE(update.ends_with(u"/gover.html?sid=%d&src=%d")) << platform::ToUtf8(update);
  EXPECT_TRUE(update.starts_with(u"http")) << platform::ToUtf8(update);
  EXPECT_TRUE(help.ends_with(u"/gohlp.html?sid=%d")) << platform::ToUtf8(help);
  EXPECT_EQ(queryText(r.get(), 0x00000006, 1024, &s).substr(help.size() - 18),
            u"/gosad.html?sid=%d&src=%d&pos=%d");
}

TEST(BaseAddress, OnlyPlainHttpAddressesReplaceTheDefault) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // A refused value falls back to the whole default instead of being repaired. The one adjustment
  // to an accepted value is the trailing slash, which the fixed paths bring themselves.
  const Case cases[] = {
      {nullptr, "http://def"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://example.org/base/", "https://example.org/base"},
      {"ftp://example.org", "http://def"},
      {"http://", "http://def"},
      {"http://a b", "http://def"},
      {"http://a/%s%n", "http://def"},  // would turn into format directives
      {"http://a/\"x", "http://def"},
      {"http://a/\x7f", "http://def"},
      {"", "http://def"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tessel::AcceptBaseAddress(c.value, "http://def"), c.expected)
        << (c.value ? c.value : "(null)");
  }
  // An address of 207 characters is refused for its length, though it is otherwise well formed.
  EXPECT_EQ(tessel::AcceptBaseAddress(("http://" + std::string(200, 'a')).c_str(), "http://def"),
            "http://def");
}

TEST_F(Component, BitmapsFromTheComponent) {
  Ref<vel_IResMgr> r = resMgr();
  ASSERT_TRUE(r);
  std::int32_t w = -1, h = -1;
  const std::size_t before = platform::LiveBitmapCount();
  EXPECT_EQ(r->GetBmpSizeById(0x10000001, &w, &h), com::kOk);
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 450);
  EXPECT_EQ(platform::LiveBitmapCount(), before) << "GetBmpSizeById must leave no bitmap behind";
  EXPECT_TRUE(m_boxes.empty());

  // Walks the component's own table, so a row added there is covered without a change here.
  for (std::uint32_t i = 0; i < tessel::BitmapRowCount(); ++i) {
    const stResInfo& row = tessel::BitmapRows()[i];
    std::uint32_t handle = 0;
    ASSERT_EQ(r->LoadRes(row.nResId, 1, &handle), com::kOk);
    ASSERT_NE(handle, 0u) << std::hex << row.nResId;
    const auto bmp = platform::BitmapObject(handle);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->bitsPerPixel, 24);
    std::int32_t bw = 0, bh = 0;
    r->GetBmpSize(handle, &bw, &bh);
    EXPECT_EQ(bw, bmp->width);
    EXPECT_EQ(bh, bmp->height);
    EXPECT_EQ(r->FreeRes(handle), com::kOk);
    EXPECT_FALSE(platform::BitmapObject(handle));
  }
  EXPECT_TRUE(m_boxes.empty());

  // Handle 0 and unknown handles.
  w = h = 77;
  // Two different answers: handle 0 leaves the outputs alone at 77, while an unknown non-zero
  // handle sets both to 0.
  EXPECT_EQ(r->GetBmpSize(0, &w, &h), com::kOk);
  EXPECT_EQ(w, 77);
  EXPECT_EQ(h, 77);
  EXPECT_EQ(r->GetBmpSize(0xFFFFFF00u, &w, &h), com::kOk);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(r->FreeRes(0), com::kOk);
}

TEST_F(Component, FailureMessagesOfTheComponentLoadType) {
  Ref<vel_IResMgr> r = resMgr();
  ASSERT_TRUE(r);
  struct Case {
    std::int32_t id;
    const char16_t* text;
  };
  // The text is the ID as a signed decimal: 0x10000014 is 268435476, and 0x80000001 turns into
  // -2147483647.
  const Case cases[] = {
      {0x10000014, u"268435476"},
      {0x20000001, u"536870913"},
      {static_cast<std::int32_t>(0x80000001u), u"-2147483647"},
      {0x70000001, u"1879048193"},  // template family: no template row matches
      {0x0000000b, u"11"},          // a text ID, no bitmap
  };
  for (const Case& c : cases) {
    m_boxes.clear();
    std::uint32_t handle = 0xABCD;
    // LoadRes answers kOk even when nothing was loaded; the failure shows only as handle 0 and the
    // message box. Starting from 0xABCD proves that the 0 was written.
    EXPECT_EQ(r->LoadRes(c.id, 1, &handle), com::kOk);
    EXPECT_EQ(handle, 0u);
    ASSERT_EQ(m_boxes.size(), 1u) << std::hex << c.id;
    EXPECT_EQ(m_boxes[0].text, c.text);
    EXPECT_EQ(m_boxes[0].caption, u"Load resource failed!");
    // Icon and buttons are separate bit groups in flags, so each is masked out before it is
    // compared.
    EXPECT_EQ(m_boxes[0].flags & platform::mb::kIconMask, platform::mb::kIconError);
    EXPECT_EQ(m_boxes[0].flags & platform::mb::kButtonMask, platform::mb::kOk);
  }
  // The sizes stay untouched when the bitmap cannot be loaded.
  m_boxes.clear();
  std::int32_t w = 5, h = 6;
  r->GetBmpSizeById(0x10000014, &w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(Component, OtherLoadTypesLoadNothingSilently) {
  // Load types 0 and 3 load nothing and, unlike type 2, raise no box, even for 0x10000014, which
  // has no bitmap.
  Ref<vel_IResMgr> r = resMgr(0);
  ASSERT_TRUE(r);
  for (std::int32_t id : {0x10000001, 0x20000001, 0x10000014}) {
    std::uint32_t handle = 0xABCD;
    EXPECT_EQ(r->LoadRes(id, 1, &handle), com::kOk);
    EXPECT_EQ(handle, 0u);
  }
  r->Init(3, nullptr);
  std::uint32_t handle = 0xABCD;
  r->LoadRes(0x10000001, 1, &handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(r->LoadRes(0x10000001, 1, nullptr), com::kInvalidPointer);
}

TEST_F(Component, ResourceRowsAndPaths) {
  // A new object reads files from the program's folder until Init says otherwise.
  Ref<vel_IResMgr> r = resMgr(-1);
  ASSERT_TRUE(r);
  stResInfo info;
  std::memset(&info, 0x5A, sizeof(info));
  EXPECT_EQ(r->QueryResById(0x1000000c, &info), com::kOk);
  EXPECT_EQ(info.nResId, 0x1000000c);
  EXPECT_EQ(info.nResource, 465);
  EXPECT_EQ(std::u16string(info.szResPathName), u"ibtn_openfolder.bmp");
  std::memset(&info, 0x5A, sizeof(info));
  EXPECT_EQ(r->QueryResById(0x1000000b, &info), com::kOk);  // the one gap in the numbering
  const stResInfo zero{};
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);

  std::u16string folder = platform::ExecutablePath();
  folder.resize(folder.rfind(u'/') + 1);
  char16_t buf[300];
  std::fill(std::begin(buf), std::end(buf), u'#');
  char16_t* p = buf;
  std::int32_t cap = tessel::kResPathUnits;
  EXPECT_EQ(r->QueryResPathById(0x10000004, &p, &cap), com::kOk);
  EXPECT_EQ(std::u16string(buf), folder + u"/sbtn_close.bmp");

  // Unknown IDs leave the buffer alone; so does a capacity one short of the path.
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(r->QueryResPathById(0x20000001, &p, &cap), com::kOk);
  EXPECT_EQ(buf[0], u'#');
  const std::u16string expected = folder + u"/sbtn_close.bmp";
  cap = static_cast<std::int32_t>(expected.size());
  EXPECT_EQ(r->QueryResPathById(0x10000004, &p, &cap), com::kBufferTooSmall);
  EXPECT_EQ(buf[0], u'#');
  cap = static_cast<std::int32_t>(expected.size()) + 1;
  EXPECT_EQ(r->QueryResPathById(0x10000004, &p, &cap), com::kOk);
  EXPECT_EQ(std::u16string(buf), expected);
  EXPECT_EQ(buf[expected.size() + 1], u'#');

  // A base folder given with load type 1 is used as it is, with the added separator.
  r->Init(1, u"/opt/skin/");
  cap = tessel::kResPathUnits;
  EXPECT_EQ(r->QueryResPathById(0x10000001, &p, &cap), com::kOk);
  EXPECT_EQ(std::u16string(buf), u"/opt/skin//mwnd.bmp");
  // Another load type keeps the base folder.
  r->Init(2, u"/elsewhere");
  EXPECT_EQ(r->QueryResPathById(0x10000001, &p, &cap), com::kOk);
  EXPECT_EQ(std::u16string(buf), u"/opt/skin//mwnd.bmp");
  // A base folder is cut to 259 units; the path then exceeds 259 and is refused.
  const std::u16string longBase(300, u'd');
  r->Init(1, longBase.c_str());
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(r->QueryResPathById(0x10000001, &p, &cap), com::kBufferTooSmall);
  EXPECT_EQ(buf[0], u'#');
}

// Bitmap files next to the program (load type 1): the right files load, bad ones are refused
// with the path as the message text.
TEST_F(Component, BitmapsFromFiles) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tessel_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(kArtDir + "/btn_ok.bmp", dir / "btn_ok.bmp",
                             std::filesystem::copy_options::overwrite_existing);
  // Truncated: the header promises more rows than the file has.
  {
    std::ifstream in(kArtDir + "/btn_cancel.bmp", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir / "btn_cancel.bmp", std::ios::binary).write(bytes.data(), bytes.size() / 2);
    // Lying: a complete file whose header claims a far larger height.
    bytes[22] = 0;
    bytes[23] = 0x40;  // height 16384
    std::ofstream(dir / "ibtn_openfolder.bmp", std::ios::binary).write(bytes.data(), bytes.size());
  }
  std::ofstream(dir / "mwnd.bmp") << "not a bitmap";
  std::filesystem::create_directories(dir / "sbtn_help.bmp");  // a folder where the file should be

  const std::u16string base = platform::ToUtf16(dir.string());
  Ref<vel_IResMgr> r = resMgr(1, base.c_str());
  ASSERT_TRUE(r);
  std::uint32_t handle = 0;
  EXPECT_EQ(r->LoadRes(0x1000000f, 1, &handle), com::kOk);
  ASSERT_NE(handle, 0u);
  std::int32_t w = 0, h = 0;
  r->GetBmpSize(handle, &w, &h);
  EXPECT_EQ(w, 425);
  EXPECT_EQ(h, 25);
  r->FreeRes(handle);
  EXPECT_TRUE(m_boxes.empty());

  for (std::int32_t id : {0x10000010, 0x1000000c, 0x10000001, 0x10000002, 0x10000005}) {
    m_boxes.clear();
    handle = 0xABCD;
    EXPECT_EQ(r->LoadRes(id, 1, &handle), com::kOk);
    EXPECT_EQ(handle, 0u) << std::hex << id;
    ASSERT_EQ(m_boxes.size(), 1u) << std::hex << id;
    const stResInfo* row = tessel::FindBitmap(id);
    EXPECT_EQ(m_boxes[0].text, base + u"/" + row->szResPathName);
    EXPECT_EQ(m_boxes[0].caption, u"Load resource failed!");
  }
  // A text-only ID builds no path: the message text is empty.
  m_boxes.clear();
  r->LoadRes(0x20000001, 1, &handle);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, u"");
  std::filesystem::remove_all(dir);
}
