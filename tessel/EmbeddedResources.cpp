// Links the skin BMP files into the component file with the assembler's .incbin, so the
// component carries its bitmaps the way a resource section would, without a generated source.
// TESSEL_ART_DIR (set by the build) is the folder of the committed BMP files.
#include "tessel/EmbeddedResources.h"

#ifndef TESSEL_ART_DIR
#error "TESSEL_ART_DIR must name the folder of the skin bitmaps"
#endif

// ELF hides the symbols inside the component; PE exports nothing it is not told to, and has
// neither .hidden nor .previous.
#ifdef _WIN32
#define TESSEL_SECTION ".section .rdata$tessel_res,\"dr\"\n"
#define TESSEL_HIDDEN(name) ""
#define TESSEL_BACK ".text\n"
#else
#define TESSEL_SECTION ".section .rodata.tessel_res,\"a\"\n"
#define TESSEL_HIDDEN(name) ".hidden " name "\n"
#define TESSEL_BACK ".previous\n"
#endif

#define TESSEL_EMBED(num, file)                                                          \
  __asm__(TESSEL_SECTION                                                                 \
          ".balign 16\n"                                                                 \
          ".globl tessel_res_" #num "\n" TESSEL_HIDDEN(                                  \
              "tessel_res_" #num) "tessel_res_" #num                                     \
                                  ":\n"                                                  \
                                  ".incbin \"" TESSEL_ART_DIR "/" file                   \
                                  "\"\n"                                                 \
                                  ".globl tessel_res_" #num "_end\n" TESSEL_HIDDEN(      \
                                      "tessel_res_" #num "_end") "tessel_res_" #num      \
                                                                 "_end:\n" TESSEL_BACK); \
  extern "C" const std::uint8_t tessel_res_##num[];                                      \
  extern "C" const std::uint8_t tessel_res_##num##_end[];

// Each number here also needs a TESSEL_ROW in kResources, or its bytes are linked in but cannot be
// found.
TESSEL_EMBED(422, "mwnd.bmp")
TESSEL_EMBED(424, "sbtn_help.bmp")
TESSEL_EMBED(425, "sbtn_min.bmp")
TESSEL_EMBED(426, "sbtn_close.bmp")
TESSEL_EMBED(450, "ibtn_load.bmp")
TESSEL_EMBED(451, "ibtn_conv.bmp")
TESSEL_EMBED(452, "ibtn_del.bmp")
TESSEL_EMBED(453, "ibtn_empty.bmp")
TESSEL_EMBED(454, "ibtn_setting.bmp")
TESSEL_EMBED(455, "ibtn_mansv.bmp")
TESSEL_EMBED(465, "ibtn_openfolder.bmp")
TESSEL_EMBED(460, "ndlg_w500h230.bmp")
TESSEL_EMBED(462, "ndlg_w500h350.bmp")
TESSEL_EMBED(463, "btn_ok.bmp")
TESSEL_EMBED(464, "btn_cancel.bmp")

namespace tessel {
namespace {

struct Resource {
  std::uint16_t number;
  const std::uint8_t* begin;
  const std::uint8_t* end;
};

#define TESSEL_ROW(num) \
  { num, tessel_res_##num, tessel_res_##num##_end }
const Resource kResources[] = {
    TESSEL_ROW(422), TESSEL_ROW(424), TESSEL_ROW(425), TESSEL_ROW(426), TESSEL_ROW(450),
    TESSEL_ROW(451), TESSEL_ROW(452), TESSEL_ROW(453), TESSEL_ROW(454), TESSEL_ROW(455),
    TESSEL_ROW(465), TESSEL_ROW(460), TESSEL_ROW(462), TESSEL_ROW(463), TESSEL_ROW(464),
};
#undef TESSEL_ROW

}  // namespace

std::span<const std::uint8_t> FindBitmapResource(std::int32_t number) {
  // The mask makes 65958 (0x101A6) find the same bitmap as 422 (0x1A6).
  const auto wanted = static_cast<std::uint16_t>(number & 0xFFFF);
  for (const Resource& r : kResources) {
    // The span points straight into the component's read-only data; nothing is copied, so it must
    // not be used after the component is unloaded.
    if (r.number == wanted) return {r.begin, static_cast<std::size_t>(r.end - r.begin)};
  }
  return {};
}

}  // namespace tessel
