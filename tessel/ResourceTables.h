// The resource pack's constant tables: TextTable (every interface text, address row and title),
// BitmapTable (the fifteen skin bitmaps) and TemplateTable. Their binary layout is the one
// QueryTxtInfo hands out: a 32-bit row count followed by the rows.
//
// The address rows are built once, on first use, from a base address and a fixed path. The two
// bases (update server, web site) are settings: compiled-in defaults that the environment
// variables QUILLON_UPDATE_BASE_URL and QUILLON_WEB_BASE_URL replace when they hold an acceptable
// http(s) address (see AcceptBaseAddress). After that the tables never change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tessel/TesselLib.h"

namespace tessel {

struct TextRow {
  std::uint32_t id;
  char16_t text[kTextUnits];  // zero-terminated, at most 1023 units, zero-padded
};
static_assert(sizeof(TextRow) == 2052);

// Family of an ID: its upper four bits, shifted arithmetically (IDs with the top bit set give a
// negative family).
constexpr std::int32_t FamilyOf(std::int32_t id) { return id >> 28; }
// The families LoadRes tells apart. (Texts are 0x0…, tooltips 0x2… and dialog titles 0x3…; the
// text table holds them all alike.)
constexpr std::int32_t kFamilyBitmap = 1;    // skin bitmaps, 0x1…
constexpr std::int32_t kFamilyTemplate = 7;  // dialog templates, 0x7…

constexpr char kUpdateBaseVariable[] = "QUILLON_UPDATE_BASE_URL";
constexpr char kWebBaseVariable[] = "QUILLON_WEB_BASE_URL";
constexpr char kDefaultUpdateBase[] = "http://update.wrenfield.com";
constexpr char kDefaultWebBase[] = "http://www.wrenfield.com";

// A base address is used when it starts with http:// or https://, is at most 200 characters of
// printable ASCII, and has no space, quote, backslash or '%' (the rows are format texts: a '%'
// would become a placeholder). One trailing '/' is dropped. Otherwise the default stays.
std::string AcceptBaseAddress(const char* candidate, std::string_view fallback);

// The tables. Rows are found by scanning from the first row; the first row with the ID wins.
std::uint32_t TextRowCount();
const TextRow* TextRows();
const TextRow* FindText(std::int32_t id);

std::uint32_t BitmapRowCount();
const stResInfo* BitmapRows();
const stResInfo* FindBitmap(std::int32_t id);

std::uint32_t TemplateRowCount();
const stResInfo* TemplateRows();
const stResInfo* FindTemplate(std::int32_t id);

}  // namespace tessel
