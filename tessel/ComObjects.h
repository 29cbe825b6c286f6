// The server frame both component classes share: the component's lock count, the standalone
// object wrapper and the aggregation wrappers, and the class factory.
//
// A class T implements one interface (T::Interface, identified by T::kInterfaceId) but leaves the
// base interface's three operations to a wrapper:
//   - ComObject<T>: a standalone object with its own reference count;
//   - AggregateObject<T>: the inner part of an aggregate. Its own base interface answers for the
//     inner object; the T it contains (ContainedObject<T>) forwards reference counting and
//     queries to the outer object.
// Every live object holds one count on the component's lock, so the unload check sees it.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "tessel/TesselLib.h"

namespace tessel {

using platform::com::IUnknown;

// The component's lock count: live objects plus outstanding LockServer(true) calls.
void LockModule();
void UnlockModule();
std::int32_t ModuleLockCount();

template <class T>
class ComObject final : public T {
 public:
  template <class... Args>
  explicit ComObject(Args&&... args) : T(static_cast<Args&&>(args)...) {
    LockModule();
  }
  ~ComObject() { UnlockModule(); }

  Status QueryInterface(const Guid& iid, void** out) override {
    if (out == nullptr) return platform::com::kInvalidPointer;
    *out = nullptr;
    if (iid == platform::com::kIidUnknown || iid == T::kInterfaceId) {
      *out = static_cast<typename T::Interface*>(this);
      AddRef();
      return platform::com::kOk;
    }
    return platform::com::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override {
    const std::uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::uint32_t m_refs = 0;  // single-threaded objects: a plain count
};

template <class T>
class ContainedObject final : public T {
 public:
  explicit ContainedObject(IUnknown* outer) : m_outer(outer) {}
  Status QueryInterface(const Guid& iid, void** out) override {
    return m_outer->QueryInterface(iid, out);
  }
  std::uint32_t AddRef() override { return m_outer->AddRef(); }
  std::uint32_t Release() override { return m_outer->Release(); }

 private:
  IUnknown* m_outer;  // borrowed: the outer object owns the aggregate
};

template <class T>
class AggregateObject final : public IUnknown {
 public:
  explicit AggregateObject(IUnknown* outer) : m_contained(outer) { LockModule(); }
  ~AggregateObject() { UnlockModule(); }

  Status QueryInterface(const Guid& iid, void** out) override {
    if (out == nullptr) return platform::com::kInvalidPointer;
    *out = nullptr;
    if (iid == platform::com::kIidUnknown) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return platform::com::kOk;
    }
    if (iid == T::kInterfaceId) {
      *out = static_cast<typename T::Interface*>(&m_contained);
      m_contained.AddRef();  // counts on the outer object, which owns the aggregate
      return platform::com::kOk;
    }
    return platform::com::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override {
    const std::uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::uint32_t m_refs = 0;
  ContainedObject<T> m_contained;
};

// One class factory per class; it lives in static storage until the component unloads, so its
// own reference count neither deletes it nor holds the lock.
template <class T>
class ClassFactory final : public platform::com::IClassFactory {
 public:
  Status QueryInterface(const Guid& iid, void** out) override {
    if (out == nullptr) return platform::com::kInvalidPointer;
    *out = nullptr;
    if (iid == platform::com::kIidUnknown || iid == platform::com::kIidClassFactory) {
      *out = static_cast<platform::com::IClassFactory*>(this);
      AddRef();
      return platform::com::kOk;
    }
    return platform::com::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override { return --m_refs; }

  // T's constructor may throw; that becomes a status like any other failure.
  Status CreateInstance(IUnknown* outer, const Guid& iid, void** out) override {
    if (out == nullptr) return platform::com::kInvalidPointer;
    *out = nullptr;
    if (outer != nullptr && !(iid == platform::com::kIidUnknown)) {
      return platform::com::kNoAggregation;
    }
    return platform::com::GuardStatus([&] { return create(outer, iid, out); });
  }

  Status LockServer(std::int32_t lock) override {
    if (lock != 0) {
      LockModule();
    } else {
      UnlockModule();
    }
    return platform::com::kOk;
  }

 private:
  Status create(IUnknown* outer, const Guid& iid, void** out) {
    IUnknown* created = nullptr;
    if (outer == nullptr) {
      auto* object = new (std::nothrow) ComObject<T>();
      if (object == nullptr) return platform::com::kOutOfMemory;
      created = object;  // through T::Interface's base
    } else {
      auto* object = new (std::nothrow) AggregateObject<T>(outer);
      if (object == nullptr) return platform::com::kOutOfMemory;
      created = object;
    }
    // Hold a reference across the query so a failed query destroys the object.
    created->AddRef();
    const Status status = created->QueryInterface(iid, out);
    created->Release();
    return status;
  }

  std::atomic<std::uint32_t> m_refs{0};
};

}  // namespace tessel
