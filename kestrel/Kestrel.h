// Kestrel: the component loader. It maps registered class identifiers to component files, loads
// each file once (dlopen), obtains objects through the file's exported DllGetClassObject and the
// class factory it returns, and unloads files whose DllCanUnloadNow allows it at ComMgrUninit.
// Every call returns a signed 32-bit status, negative meaning failure; none throws. Thread-safe.
#pragma once

#include <cstdint>

#include "platform/com.h"

// Windows exports what is marked, as the hidden default visibility does on Linux.
#if defined(KESTREL_BUILDING) && defined(_WIN32)
#define KESTREL_API __attribute__((dllexport))
#elif defined(KESTREL_BUILDING)
#define KESTREL_API __attribute__((visibility("default")))
#else
#define KESTREL_API
#endif

// Prepares the loader. Further calls are counted; each needs its ComMgrUninit.
KESTREL_API platform::com::Status ComMgrInit();

// Registers `path` (UTF-16, zero-terminated) as the component file of class `clsid`, replacing an
// earlier registration of the class. The file is not opened until ComCreateInst needs it.
// kInvalidArgument for a missing or empty path; kFail before ComMgrInit.
KESTREL_API platform::com::Status ComRegSvr(const char16_t* path, const platform::com::Guid& clsid);

// Creates an object of class `clsid` and returns interface `iid` in *out with one reference owned
// by the caller. Failures clear *out: kClassNotRegistered (no registration), kModuleNotFound (the
// file is missing or is not a loadable shared library), kProcedureNotFound (no DllGetClassObject),
// kInvalidArgument (context other than in-process), or the component's own status.
KESTREL_API platform::com::Status ComCreateInst(const platform::com::Guid& clsid,
                                                platform::com::IUnknown* outer,
                                                std::uint32_t context,
                                                const platform::com::Guid& iid, void** out);

// Forgets the class's registration; a loaded file stays loaded until ComMgrUninit.
KESTREL_API platform::com::Status ComUnregSvr(const platform::com::Guid& clsid);

// Releases the loader. The last matching call forgets every registration and unloads each file
// whose DllCanUnloadNow answers 0 (files that still have live objects stay mapped).
KESTREL_API platform::com::Status ComMgrUninit();

// Number of component files currently loaded (for tests and diagnostics).
KESTREL_API int ComLoadedModuleCount();
