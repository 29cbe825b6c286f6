// The exported entry points. They turn the UTF-16 path into the file system's UTF-8, check that
// the folder can take the file before any work is done, and keep every exception inside.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "scriba/DocxDocument.h"
#include "scriba/scriba.h"

namespace {

std::atomic<int> g_initCount{0};

std::string PathToUtf8(const char16_t* p) {
  std::string out;
  for (std::size_t i = 0; p[i] != 0; ++i) {
    char32_t c = p[i];
    if (c >= 0xD800 && c <= 0xDBFF && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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
    std::string path = PathToUtf8(pszPath);
    const auto slash = path.rfind('/');
    if (slash + 1 == path.size()) return 0;  // a folder, not a file name
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        access(folder.c_str(), W_OK | X_OK) != 0) {
      return 0;
    }
    auto doc = std::make_unique<scriba::DocxDocument>();
    if (!doc->create(std::move(path), folder)) return 0;
    *ppDocx = doc.release();
    return 1;
  } catch (...) {
    return 0;
  }
}

SCRIBA_API void Docx_Delete(vel_IDocx* pDocx) {
  delete static_cast<scriba::DocxDocument*>(pDocx);
}

}  // extern "C"
