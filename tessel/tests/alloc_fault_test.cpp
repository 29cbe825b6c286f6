// tessel.dat when allocations fail: the program's operator new (cmake/failing_new.cpp, which the
// component's allocations reach too) fails the n-th allocation of a call, for every n the call
// makes. Each call must come back with a status, never with an exception, and hand out no bitmap
// it does not report.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "cmake/FailingNew.h"
#include "kestrel/Kestrel.h"
#include "platform/bitmap.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "tessel/TesselLib.h"

namespace com = platform::com;

namespace {

constexpr std::int32_t kBitmapId = 0x10000001;

// Runs `call` once to count its allocations, then once failing each of them in turn. `call`
// returns the status and the bitmap handle it was given (0 for none), which is freed here.
// `Reports::OutOfMemory`: some failure must come back as kOutOfMemory (a call whose status is
// fixed at kOk only has to come back).
enum class Reports { OutOfMemory, AlwaysOk };
void sweep(const char* name, const std::function<com::Status(std::uint32_t*)>& call, vel_IResMgr* r,
           Reports reports = Reports::OutOfMemory) {
  SCOPED_TRACE(name);
  std::uint32_t handle = 0;
  const long before = failing_new::Count();
  ASSERT_EQ(call(&handle), com::kOk);
  const long perCall = failing_new::Count() - before;
  if (handle != 0) r->FreeRes(handle);
  ASSERT_GT(perCall, 0);
  const std::size_t bitmaps = platform::LiveBitmapCount();
  int outOfMemory = 0;
  for (long n = 0; n < perCall; ++n) {
    handle = 0;
    failing_new::FailAfter(n);
    com::Status status = com::kFail;
    EXPECT_NO_THROW(status = call(&handle)) << "allocation " << n;
    failing_new::FailAfter(-1);
    if (status == com::kOutOfMemory) {
      ++outOfMemory;
      EXPECT_EQ(handle, 0u);
    } else {
      EXPECT_EQ(status, com::kOk) << "allocation " << n;
    }
    if (handle != 0) r->FreeRes(handle);
    EXPECT_EQ(platform::LiveBitmapCount(), bitmaps) << "allocation " << n;
  }
  if (reports == Reports::OutOfMemory) EXPECT_GT(outOfMemory, 0);
  if (reports == Reports::AlwaysOk) EXPECT_EQ(outOfMemory, 0);
}

}  // namespace

TEST(TesselAllocationFault, EveryCallThatAllocatesAnswersWithAStatus) {
#ifdef _WIN32
  GTEST_SKIP()
      << "a program's operator new does not replace a DLL's on Windows (each module links its own)";
#else
  ComMgrInit();
  const std::u16string path = platform::ToUtf16(std::string(QUILLON_BIN_DIR) + "/tessel.dat");
  ASSERT_EQ(ComRegSvr(path.c_str(), tessel::CLSID_ResMgr), com::kOk);
  const auto previous = platform::SetMessageBoxHook(
      [](const std::u16string&, const std::u16string&, unsigned) { return platform::mb::kIdOk; });

  com::Ref<vel_IResMgr> r;
  ASSERT_EQ(ComCreateInst(tessel::CLSID_ResMgr, nullptr, com::kContextInProcess,
                          tessel::IID_vel_IResMgr, r.put()),
            com::kOk);
  r->Init(tessel::kLoadFromComponent, nullptr);
  sweep(
      "LoadRes from the component", [&](std::uint32_t* h) { return r->LoadRes(kBitmapId, 1, h); },
      r.get());
  sweep(
      "GetBmpSizeById",
      [&](std::uint32_t*) {
        std::int32_t w = 0, h = 0;
        return r->GetBmpSizeById(kBitmapId, &w, &h);
      },
      r.get(), Reports::AlwaysOk);
  r->Init(tessel::kLoadFromFiles, platform::ToUtf16(QUILLON_SOURCE_DIR "/tessel/art/bmp").c_str());
  sweep(
      "LoadRes from files", [&](std::uint32_t* h) { return r->LoadRes(kBitmapId, 1, h); }, r.get());
  sweep(
      "QueryResPathById",
      [&](std::uint32_t*) {
        char16_t buffer[tessel::kResPathUnits];
        char16_t* p = buffer;
        std::int32_t capacity = tessel::kResPathUnits;
        return r->QueryResPathById(kBitmapId, &p, &capacity);
      },
      r.get());
  // Creating an object through the factory.
  sweep(
      "CreateInstance",
      [&](std::uint32_t*) {
        com::Ref<vel_IResMgr> other;
        return ComCreateInst(tessel::CLSID_ResMgr, nullptr, com::kContextInProcess,
                             tessel::IID_vel_IResMgr, other.put());
      },
      r.get());
  r.reset();
  platform::SetMessageBoxHook(previous);
  ComUnregSvr(tessel::CLSID_ResMgr);
  ComMgrUninit();
#endif
}
