// The Word library, libscriba.so, opened with dlopen by the first Word document made: a text or
// JPEG conversion never maps it nor what it pulls in (libzip, and through it libcrypto and
// libbz2), which cost each start of quillon-cli about a millisecond. The three entry points the
// Word convertor calls, with scriba's own meaning; a missing or broken library makes no document.
#pragma once

#include <cstdint>

#include "scriba/scriba.h"

namespace quillon::convert {

// Docx_Create, or zero when the library cannot be loaded.
int CreateDocx(vel_IDocx** docx, const char16_t* path);
// Docx_SetThreads; null is ignored.
void SetDocxThreads(vel_IDocx* docx, std::int32_t threads);
// Docx_Delete; null is ignored.
void DeleteDocx(vel_IDocx* docx);

}  // namespace quillon::convert
