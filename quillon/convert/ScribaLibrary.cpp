// Loaded once, by whichever page thread makes the first document, and never closed: documents
// made from it may still be alive when the process ends. A program that links scriba itself (the
// window) gets the library already mapped back from dlopen.
#include "quillon/convert/ScribaLibrary.h"

#include <mutex>

#ifndef _WIN32
#include "platform/library_path.h"
#endif

namespace quillon::convert {
namespace {

struct Entries {
  decltype(&Docx_Create) create = nullptr;
  decltype(&Docx_SetThreads) setThreads = nullptr;
  decltype(&Docx_Delete) destroy = nullptr;
};

#ifdef _WIN32
// The Windows build links the DLL, which its loader maps at start.
Entries load() { return Entries{&Docx_Create, &Docx_SetThreads, &Docx_Delete}; }
#else
Entries load() {
  void* library = platform::OpenShippedLibrary("libscriba.so");
  if (library == nullptr) return {};
  Entries e;
  e.create =
      reinterpret_cast<decltype(&Docx_Create)>(platform::LibrarySymbol(library, "Docx_Create"));
  e.setThreads = reinterpret_cast<decltype(&Docx_SetThreads)>(
      platform::LibrarySymbol(library, "Docx_SetThreads"));
  e.destroy =
      reinterpret_cast<decltype(&Docx_Delete)>(platform::LibrarySymbol(library, "Docx_Delete"));
  if (e.create == nullptr || e.setThreads == nullptr || e.destroy == nullptr) {
    platform::CloseLibrary(library);
    return {};
  }
  return e;
}
#endif

const Entries& entries() {
  static std::once_flag once;
  static Entries loaded;
  std::call_once(once, [] { loaded = load(); });
  return loaded;
}

}  // namespace

int CreateDocx(vel_IDocx** docx, const char16_t* path) {
  if (docx != nullptr) *docx = nullptr;
  const Entries& e = entries();
  return e.create != nullptr ? e.create(docx, path) : 0;
}

// A document exists only when the library was loaded.
void SetDocxThreads(vel_IDocx* docx, std::int32_t threads) {
  if (docx != nullptr) entries().setThreads(docx, threads);
}

void DeleteDocx(vel_IDocx* docx) {
  if (docx != nullptr) entries().destroy(docx);
}

}  // namespace quillon::convert
