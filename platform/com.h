// The component model shared by the resource pack, the component loader and the main program:
// 128-bit identifiers, signed 32-bit status codes, the base interface every component interface
// starts with, and the class-factory interface a component file hands out. Interfaces are
// abstract classes without data whose virtual operations occupy their table slots in declaration
// order, so a component built as a separate shared library and its host agree on every call.
// Objects are destroyed by their own Release, never by `delete` through an interface pointer.
#pragma once

#include <cstdint>
#include <new>

namespace platform::com {

// A 128-bit identifier in the usual 8-4-4-4-12 grouping.
struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};

constexpr bool operator==(const Guid& a, const Guid& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.data4[i] != b.data4[i]) return false;
  }
  return true;
}

// Status of every component call: 0 or positive succeeds, negative fails.
using Status = std::int32_t;

constexpr Status kOk = 0;
constexpr Status kFalse = 1;  // success with a "no" answer (the unload check's "still in use")
constexpr Status kNotImplemented = static_cast<Status>(0x80004001u);
constexpr Status kNoInterface = static_cast<Status>(0x80004002u);
constexpr Status kInvalidPointer = static_cast<Status>(0x80004003u);
constexpr Status kFail = static_cast<Status>(0x80004005u);
constexpr Status kOutOfMemory = static_cast<Status>(0x8007000Eu);
constexpr Status kInvalidArgument = static_cast<Status>(0x80070057u);
constexpr Status kBufferTooSmall = static_cast<Status>(0x8007007Au);
constexpr Status kModuleNotFound =
    static_cast<Status>(0x8007007Eu);  // file missing or not loadable
constexpr Status kProcedureNotFound = static_cast<Status>(0x8007007Fu);  // export missing
constexpr Status kNoAggregation = static_cast<Status>(0x80040110u);
constexpr Status kClassNotAvailable = static_cast<Status>(0x80040111u);
constexpr Status kClassNotRegistered = static_cast<Status>(0x80040154u);

constexpr bool Succeeded(Status s) { return s >= 0; }
constexpr bool Failed(Status s) { return s < 0; }

// Runs the body of an entry point that promises no exception: std::bad_alloc becomes
// kOutOfMemory, any other exception kFail. Component files and the loader are separate binaries
// called through plain tables; nothing may unwind into a caller across them.
template <class Body>
Status GuardStatus(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kFail;
  }
}

// Creation context of an object: the only one this system uses is in-process.
constexpr std::uint32_t kContextInProcess = 1;

// The base interface. QueryInterface clears *out and fails with kNoInterface when the object
// does not offer the interface; on success *out holds one new reference.
class IUnknown {
 public:
  virtual Status QueryInterface(const Guid& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Creates objects of one class. CreateInstance: `outer` is the controlling object when the new
// object is aggregated, else null. LockServer(nonzero) keeps the component file loaded until a
// matching LockServer(0).
class IClassFactory : public IUnknown {
 public:
  virtual Status CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  virtual Status LockServer(std::int32_t lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// {00000000-0000-0000-C000-000000000046}: the base interface's identifier.
inline constexpr Guid kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-000000000046}: the class factory's identifier.
inline constexpr Guid kIidClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Entry points a component file exports, by these exact names, with C linkage.
using GetClassObjectFn = Status (*)(const Guid* clsid, const Guid* iid, void** out);
using CanUnloadNowFn = Status (*)();
constexpr const char* kGetClassObjectName = "DllGetClassObject";
constexpr const char* kCanUnloadNowName = "DllCanUnloadNow";

// Holds one reference to an interface and releases it when it goes out of scope.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* adopted) : m_ptr(adopted) {}
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      m_ptr = other.m_ptr;
      other.m_ptr = nullptr;
    }
    return *this;
  }
  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  // Address for an out parameter; any reference held is released first.
  void** put() {
    reset();
    return reinterpret_cast<void**>(&m_ptr);
  }
  void reset() {
    if (m_ptr) m_ptr->Release();
    m_ptr = nullptr;
  }
  T* detach() {
    T* p = m_ptr;
    m_ptr = nullptr;
    return p;
  }

 private:
  T* m_ptr = nullptr;
};

}  // namespace platform::com
