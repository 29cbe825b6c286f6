// The entry points of the component file tessel.dat and the component's lock count. Only these
// five functions are exported (the library is built with hidden visibility); no exception leaves
// them.
#include <atomic>

#include "tessel/ComObjects.h"
#include "tessel/KernelData.h"
#include "tessel/ResMgr.h"

#ifdef _WIN32
#define TESSEL_EXPORT extern "C" __attribute__((dllexport))
#else
#define TESSEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tessel {
namespace {

std::atomic<std::int32_t> g_lockCount{0};

}  // namespace

void LockModule() { g_lockCount.fetch_add(1, std::memory_order_acq_rel); }

void UnlockModule() {
  // An unmatched LockServer(false) must not drive the count below zero.
  std::int32_t current = g_lockCount.load(std::memory_order_acquire);
  while (current > 0 &&
         !g_lockCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
  }
}

std::int32_t ModuleLockCount() { return g_lockCount.load(std::memory_order_acquire); }

}  // namespace tessel

using platform::com::Guid;
using platform::com::Status;

TESSEL_EXPORT Status DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
  if (out == nullptr) return platform::com::kInvalidPointer;
  *out = nullptr;
  if (clsid == nullptr || iid == nullptr) return platform::com::kInvalidPointer;
  // Function-local statics: created on first request (thread-safe), kept until unload.
  if (*clsid == tessel::CLSID_ResMgr) {
    static tessel::ClassFactory<tessel::CResMgr> factory;
    return factory.QueryInterface(*iid, out);
  }
  if (*clsid == tessel::CLSID_KernelData) {
    static tessel::ClassFactory<tessel::CKernelData> factory;
    return factory.QueryInterface(*iid, out);
  }
  return platform::com::kClassNotAvailable;
}

TESSEL_EXPORT Status DllCanUnloadNow() {
  return tessel::ModuleLockCount() == 0 ? platform::com::kOk : platform::com::kFalse;
}

// Self-registration: the main program registers the file through Kestrel, so these record nothing.
TESSEL_EXPORT Status DllRegisterServer() { return platform::com::kOk; }
TESSEL_EXPORT Status DllUnregisterServer() { return platform::com::kOk; }
TESSEL_EXPORT Status DllInstall(std::int32_t /*bInstall*/, const char16_t* /*pszCmdLine*/) {
  return platform::com::kOk;
}
