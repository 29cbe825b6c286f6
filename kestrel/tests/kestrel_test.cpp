// Kestrel against real files: the built tessel.dat, a shared library that is not a component,
// files that are no shared library at all, a damaged copy of the component and missing files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrel/Kestrel.h"
#include "platform/utf.h"
#include "tessel/TesselLib.h"

namespace com = platform::com;

namespace {

const std::string kComponent = std::string(QUILLON_BIN_DIR) + "/tessel.dat";

// The process id in the name keeps test processes that run at the same time out of each other's
// files. An existing directory is accepted, so a repeated call returns the same path; the caller
// removes it.
std::filesystem::path scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("kestrel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Fixes the outer object to null and the context to in-process. Tests of a bad context or a null
// result pointer call ComCreateInst directly.
com::Status create(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return ComCreateInst(clsid, nullptr, com::kContextInProcess, iid, out);
}

// The loader's registry is shared by the whole process, so each test holds exactly one counted
// init and TearDown gives it back. A test that shuts the loader down itself must call ComMgrInit
// again before it ends.
class Loader : public ::testing::Test {
 protected:
  void SetUp() override { ComMgrInit(); }
  // Unregistering a class that is already gone merely returns kFalse, so this also works after a
  // test has emptied the registry.
  void TearDown() override {
    ComUnregSvr(tessel::CLSID_ResMgr);
    ComUnregSvr(tessel::CLSID_KernelData);
    ComMgrUninit();
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void reg(const std::string& path, const com::Guid& clsid) {
    ASSERT_EQ(ComRegSvr(platform::ToUtf16(path).c_str(), clsid), com::kOk);
  }
};

}  // namespace

TEST(LoaderLifecycle, CallsBeforeInitAndBadArgumentsFail) {
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ComRegSvr(u"/x/tessel.dat", tessel::CLSID_ResMgr), com::kFail);
  EXPECT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, &out), com::kFail);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ComMgrUninit(), com::kFalse) << "an unmatched uninit changes nothing";
  ComMgrInit();
  EXPECT_EQ(ComRegSvr(nullptr, tessel::CLSID_ResMgr), com::kInvalidArgument);
  EXPECT_EQ(ComRegSvr(u"", tessel::CLSID_ResMgr), com::kInvalidArgument);
  EXPECT_EQ(ComCreateInst(tessel::CLSID_ResMgr, nullptr, 1, tessel::IID_vel_IResMgr, nullptr),
            com::kInvalidPointer);
  EXPECT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, &out), com::kClassNotRegistered);
  ASSERT_EQ(ComRegSvr(platform::ToUtf16(kComponent).c_str(), tessel::CLSID_ResMgr), com::kOk);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ComCreateInst(tessel::CLSID_ResMgr, nullptr, 4, tessel::IID_vel_IResMgr, &out),
            com::kInvalidArgument)
      << "only in-process creation exists";
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ComUnregSvr(tessel::CLSID_ResMgr), com::kOk);
  EXPECT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, &out), com::kClassNotRegistered);
  EXPECT_EQ(ComMgrUninit(), com::kOk);
}

TEST_F(Loader, LoadsTheFileOnceAndUnloadsWhenAllowed) {
  reg(kComponent, tessel::CLSID_ResMgr);
  reg(kComponent, tessel::CLSID_KernelData);
  EXPECT_EQ(ComLoadedModuleCount(), 0) << "registration alone loads nothing";
  com::Ref<vel_IResMgr> a, b;
  com::Ref<vel_IKernelData> kd;
  ASSERT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, a.put()), com::kOk);
  ASSERT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, b.put()), com::kOk);
  ASSERT_EQ(create(tessel::CLSID_KernelData, tessel::IID_vel_IKernelData, kd.put()), com::kOk);
  EXPECT_NE(a.get(), b.get());
  // Modules are keyed by path: two classes and three objects from one file still count as one.
  EXPECT_EQ(ComLoadedModuleCount(), 1);
  // The references go first, since the shutdown below asks the module whether it may unload.
  a.reset();
  b.reset();
  kd.reset();
  ComUnregSvr(tessel::CLSID_ResMgr);
  ComUnregSvr(tessel::CLSID_KernelData);
  EXPECT_EQ(ComMgrUninit(), com::kOk);
  EXPECT_EQ(ComLoadedModuleCount(), 0) << "no live objects: the file is unloaded";
  ComMgrInit();  // for TearDown
}

TEST_F(Loader, KeepsTheFileWhileObjectsLive) {
  reg(kComponent, tessel::CLSID_KernelData);
  com::Ref<vel_IKernelData> kd;
  ASSERT_EQ(create(tessel::CLSID_KernelData, tessel::IID_vel_IKernelData, kd.put()), com::kOk);
  EXPECT_EQ(ComMgrUninit(), com::kOk);
  EXPECT_EQ(ComLoadedModuleCount(), 1) << "a live object keeps its code mapped";
  std::int32_t size = 0;
  // Calling into the object after shutdown works only if its code is still mapped.
  EXPECT_EQ(kd->QueryDataSize(&size), com::kOk);
  EXPECT_EQ(size, 256);
  // Releasing the last object does not unload the file by itself; only a shutdown that brings the
  // count to 0 asks the module again.
  kd.reset();
  // The next full shutdown finds it unloadable.
  ComMgrInit();
  EXPECT_EQ(ComMgrUninit(), com::kOk);
  EXPECT_EQ(ComLoadedModuleCount(), 0);
  ComMgrInit();
}

TEST_F(Loader, BadComponentFilesFailCleanly) {
  const auto dir = scratch();
  {
    std::ofstream(dir / "text.dat") << "this is not a shared library\n";
    std::ofstream(dir / "empty.dat");
    std::ifstream in(kComponent, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4096u);
    std::ofstream(dir / "truncated.dat", std::ios::binary).write(bytes.data(), 3000);
    // Damaged: the ELF header survives, the program headers are overwritten.
    std::vector<char> damaged = bytes;
    for (std::size_t i = 64; i < 64 + 56 * 4 && i < damaged.size(); ++i) damaged[i] = '\xFF';
    std::ofstream(dir / "damaged.dat", std::ios::binary).write(damaged.data(), damaged.size());
  }
  struct Case {
    std::string path;
    com::Status expected;
  };
  const std::vector<Case> cases = {
      {(dir / "missing.dat").string(), com::kModuleNotFound},
      {(dir / "text.dat").string(), com::kModuleNotFound},
      {(dir / "empty.dat").string(), com::kModuleNotFound},
      {(dir / "truncated.dat").string(), com::kModuleNotFound},
      {(dir / "damaged.dat").string(), com::kModuleNotFound},
      {dir.string(), com::kModuleNotFound},  // a folder
      {std::string(QUILLON_TEST_DIR_FOR_KESTREL) + "/kestrel_no_export.dat",
       com::kProcedureNotFound},
  };
  for (const Case& c : cases) {
    reg(c.path, tessel::CLSID_ResMgr);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, &out), c.expected) << c.path;
    EXPECT_EQ(out, nullptr) << c.path;
    EXPECT_EQ(ComLoadedModuleCount(), 0) << c.path;
  }
  // A real component that does not implement the class answers class-not-available.
  const com::Guid stranger = {0xCAFEF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  reg(kComponent, stranger);
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(create(stranger, tessel::IID_vel_IResMgr, &out), com::kClassNotAvailable);
  EXPECT_EQ(out, nullptr);
  ComUnregSvr(stranger);
  // After the failures the good file still works.
  reg(kComponent, tessel::CLSID_ResMgr);
  com::Ref<vel_IResMgr> r;
  EXPECT_EQ(create(tessel::CLSID_ResMgr, tessel::IID_vel_IResMgr, r.put()), com::kOk);
  std::filesystem::remove_all(dir);
}

// A component that throws out of its factory: the exception stops at Kestrel, the loader is not
// left locked, the factory's reference is given back, and the file unloads as usual.
TEST_F(Loader, AComponentThatThrowsFailsTheCallOnly) {
  const std::string path = std::string(QUILLON_TEST_DIR_FOR_KESTREL) + "/kestrel_throwing.dat";
  const com::Guid outOfMemory = {0x0BADC0DE, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  const com::Guid failing = {0x0BADC0DE, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
  reg(path, outOfMemory);
  reg(path, failing);
  struct Case {
    com::Guid clsid;
    com::Status expected;
  };
  // The second pass also shows that the first exception left the mutex free: a held lock would
  // block it.
  for (const Case& c : {Case{outOfMemory, com::kOutOfMemory}, Case{failing, com::kFail}}) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(create(c.clsid, tessel::IID_vel_IResMgr, &out), c.expected);
    EXPECT_EQ(out, nullptr);
  }
  // The exception comes after loading, so the module stays registered, once for both classes.
  EXPECT_EQ(ComLoadedModuleCount(), 1);
  ComUnregSvr(outOfMemory);
  ComUnregSvr(failing);
  ComMgrUninit();
  EXPECT_EQ(ComLoadedModuleCount(), 0);
  ComMgrInit();
}
