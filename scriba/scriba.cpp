// The exported entry points. They turn the UTF-16 path into the file system's UTF-8, check that
// the folder can take the file before any work is done, and keep every exception inside.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/folders.h"
#include "platform/utf.h"
#include "scriba/DocxDocument.h"
#include "scriba/scriba.h"

namespace {

std::atomic<int> g_initCount{0};

}  // namespace

extern "C" {

SCRIBA_API int Docx_Init() {
  ++g_initCount;
  return 1;
}

SCRIBA_API void Docx_Fini() {
  if (g_initCount > 0) --g_initCount;
}

SCRIBA_API int Docx_Create(vel_IDocx** ppDocx, const char16_t* pszPath) {
  if (!ppDocx) return 0;
  *ppDocx = nullptr;
  if (!pszPath || !*pszPath) return 0;
  try {
    std::string path = platform::ToUtf8(pszPath);
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.rfind('/');
#endif
    if (slash + 1 == path.size()) return 0;  // a folder, not a file name
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
#ifdef _WIN32
    // Windows grants writing through access lists that access() does not read: creating the
    // document's spool tells.
    if (platform::KindOf(platform::ToUtf16(folder)) != platform::NodeKind::Folder) return 0;
#else
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        access(folder.c_str(), W_OK | X_OK) != 0) {
      return 0;
    }
#endif
    auto doc = std::make_unique<scriba::DocxDocument>();
    if (!doc->create(std::move(path), folder)) return 0;
    *ppDocx = doc.release();
    return 1;
  } catch (...) {
    return 0;
  }
}

SCRIBA_API void Docx_SetThreads(vel_IDocx* pDocx, std::int32_t nThreads) {
  if (pDocx != nullptr) static_cast<scriba::DocxDocument*>(pDocx)->useThreads(nThreads);
}

SCRIBA_API void Docx_Delete(vel_IDocx* pDocx) { delete static_cast<scriba::DocxDocument*>(pDocx); }

}  // extern "C"
