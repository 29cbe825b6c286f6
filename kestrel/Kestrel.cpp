// The loader's state is one mutex-guarded registry: class -> file path, and file path -> loaded
// module. A module is loaded the first time an object of one of its classes is created.
#include "kestrel/Kestrel.h"

#include <cstring>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kestrel/NativeModule.h"
#include "platform/utf.h"

using platform::com::Guid;
using platform::com::Status;
namespace com = platform::com;

namespace {

struct GuidLess {
  bool operator()(const Guid& a, const Guid& b) const {
    if (a.data1 != b.data1) return a.data1 < b.data1;
    if (a.data2 != b.data2) return a.data2 < b.data2;
    if (a.data3 != b.data3) return a.data3 < b.data3;
    for (int i = 0; i < 8; ++i) {
      if (a.data4[i] != b.data4[i]) return a.data4[i] < b.data4[i];
    }
    return false;
  }
};

struct Module {
  void* handle = nullptr;
  com::GetClassObjectFn getClassObject = nullptr;
  com::CanUnloadNowFn canUnloadNow = nullptr;
};

struct Registry {
  std::mutex mutex;
  int initCount = 0;
  std::map<Guid, std::string, GuidLess> classes;  // class -> UTF-8 path
  std::map<std::string, Module> modules;          // path -> loaded module
};

Registry& registry() {
  static Registry r;
  return r;
}

// Loads the file once; kOk with *module set, or a failure status.
Status loadModule(Registry& r, const std::string& path, Module** module) {
  auto it = r.modules.find(path);
  if (it != r.modules.end()) {
    *module = &it->second;
    return com::kOk;
  }
  if (!kestrel::LooksLoadable(path)) return com::kModuleNotFound;
  void* handle = kestrel::OpenModule(path);
  if (handle == nullptr) return com::kModuleNotFound;
  Module m;
  m.handle = handle;
  m.getClassObject = reinterpret_cast<com::GetClassObjectFn>(
      kestrel::FindSymbol(handle, com::kGetClassObjectName));
  m.canUnloadNow =
      reinterpret_cast<com::CanUnloadNowFn>(kestrel::FindSymbol(handle, com::kCanUnloadNowName));
  if (m.getClassObject == nullptr) {
    kestrel::CloseModule(handle);
    return com::kProcedureNotFound;
  }
  *module = &r.modules.emplace(path, m).first->second;
  return com::kOk;
}

// The body of ComCreateInst. A component's own exception ends up in GuardStatus; the factory's
// reference is given back however the call ends.
Status createInstance(const Guid& clsid, com::IUnknown* outer, const Guid& iid, void** out) {
  com::IClassFactory* factory = nullptr;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.initCount == 0) return com::kFail;
    const auto reg = r.classes.find(clsid);
    if (reg == r.classes.end()) return com::kClassNotRegistered;
    Module* module = nullptr;
    const Status loaded = loadModule(r, reg->second, &module);
    if (com::Failed(loaded)) return loaded;
    void* object = nullptr;
    const Status got = module->getClassObject(&clsid, &com::kIidClassFactory, &object);
    if (com::Failed(got)) return got;
    if (object == nullptr) return com::kFail;
    factory = static_cast<com::IClassFactory*>(object);
  }
  // The factory call runs outside the lock: a component may itself create objects through us.
  const com::Ref<com::IClassFactory> hold(factory);
  return factory->CreateInstance(outer, iid, out);
}

}  // namespace

// Each entry point runs inside GuardStatus: the header promises that none throws, and an
// allocation or a component can.
Status ComMgrInit() {
  return com::GuardStatus([] {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ++r.initCount;
    return com::kOk;
  });
}

Status ComRegSvr(const char16_t* path, const Guid& clsid) {
  if (path == nullptr || path[0] == 0) return com::kInvalidArgument;
  return com::GuardStatus([&] {
    const std::string bytes = platform::ToUtf8(std::u16string_view(path));
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.initCount == 0) return com::kFail;
    r.classes[clsid] = bytes;
    return com::kOk;
  });
}

Status ComCreateInst(const Guid& clsid, com::IUnknown* outer, std::uint32_t context,
                     const Guid& iid, void** out) {
  if (out == nullptr) return com::kInvalidPointer;
  *out = nullptr;
  if (context != com::kContextInProcess) return com::kInvalidArgument;
  const Status status = com::GuardStatus([&] { return createInstance(clsid, outer, iid, out); });
  if (com::Failed(status)) *out = nullptr;
  return status;
}

Status ComUnregSvr(const Guid& clsid) {
  return com::GuardStatus([&] {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.classes.erase(clsid) != 0 ? com::kOk : com::kFalse;
  });
}

Status ComMgrUninit() {
  return com::GuardStatus([] {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.initCount == 0) return com::kFalse;
    if (--r.initCount > 0) return com::kOk;
    r.classes.clear();
    for (auto it = r.modules.begin(); it != r.modules.end();) {
      const Module& m = it->second;
      // A module without the unload check, or one that still has objects, stays mapped: closing
      // it would leave live objects pointing into unmapped code.
      if (m.canUnloadNow != nullptr && m.canUnloadNow() == com::kOk) {
        kestrel::CloseModule(m.handle);
        it = r.modules.erase(it);
      } else {
        ++it;
      }
    }
    return com::kOk;
  });
}

int ComLoadedModuleCount() {
  try {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.modules.size());
  } catch (...) {
    return 0;
  }
}
