// A component file whose class factory and class object lookup throw C++ exceptions instead of
// returning a status: std::bad_alloc for one class, std::runtime_error for every other.
#include <new>
#include <stdexcept>

#include "platform/com.h"

namespace com = platform::com;

namespace {

// {0BADC0DE-0000-0000-0000-000000000001}: the class whose creation runs out of memory.
constexpr com::Guid kOutOfMemoryClass = {0x0BADC0DE, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

class ThrowingFactory final : public com::IClassFactory {
 public:
  explicit ThrowingFactory(bool outOfMemory) : m_outOfMemory(outOfMemory) {}
  com::Status QueryInterface(const com::Guid&, void** out) override {
    *out = this;
    return com::kOk;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override { return --m_refs; }
  com::Status CreateInstance(com::IUnknown*, const com::Guid&, void**) override {
    if (m_outOfMemory) throw std::bad_alloc();
    throw std::runtime_error("the component failed");
  }
  com::Status LockServer(std::int32_t) override { return com::kOk; }
  std::uint32_t refs() const { return m_refs; }

 private:
  bool m_outOfMemory;
  std::uint32_t m_refs = 0;
};

ThrowingFactory g_outOfMemory(true);
ThrowingFactory g_failing(false);

}  // namespace

#ifdef _WIN32
#define MODULE_EXPORT extern "C" __attribute__((dllexport))
#else
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MODULE_EXPORT com::Status DllGetClassObject(const com::Guid* clsid, const com::Guid* iid,
                                            void** out) {
  ThrowingFactory& factory = *clsid == kOutOfMemoryClass ? g_outOfMemory : g_failing;
  return factory.QueryInterface(*iid, out) == com::kOk && factory.AddRef() ? com::kOk : com::kFail;
}

// Unloadable only when every factory reference the loader took has been given back.
MODULE_EXPORT com::Status DllCanUnloadNow() {
  return g_outOfMemory.refs() == 0 && g_failing.refs() == 0 ? com::kOk : com::kFalse;
}
