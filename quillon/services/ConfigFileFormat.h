// The layout of quillon.cfg, a little-endian file of numbered records:
//   0  u32 mark         0x00010001 once initialised (upper half 1)
//   4  u32 count        used directory entries, 0..100
//   8  u32 total size   header + full directory + all record data
//  12  u32 capacity     directory slots, always 100
//  16  u32 next offset  where the next new record's data goes (= total size)
//  20  8   magic        "velcfg\0\0"
//  28  100 x {u32 id, u32 offset, u32 size}
//  1228 record data, in the order records were first written
#pragma once

#include <cstdint>

namespace ConfigFile {

constexpr std::uint32_t kMarkInitialised = 0x00010001;
constexpr std::uint32_t kCapacity = 100;
constexpr std::uint32_t kHeaderSize = 28;
constexpr std::uint32_t kEntrySize = 12;
constexpr std::uint32_t kImageBase = kHeaderSize + kCapacity * kEntrySize;  // 1228
constexpr std::uint32_t kMinValidFileSize = 41;  // a file of 40 bytes or less holds no image
constexpr char kMagic[8] = {'v', 'e', 'l', 'c', 'f', 'g', 0, 0};

constexpr std::uint32_t kOffMark = 0;
constexpr std::uint32_t kOffCount = 4;
constexpr std::uint32_t kOffTotal = 8;
constexpr std::uint32_t kOffCapacity = 12;
constexpr std::uint32_t kOffNext = 16;
constexpr std::uint32_t kOffMagic = 20;

// Records of the program's settings.
constexpr std::uint32_t kRecOutputFolder = 5;  // 520 bytes: UTF-16 path, zero-padded
constexpr std::uint32_t kRecOutputType = 6;    // i32: 0 docx, 1 txt, 2 jpg
constexpr std::uint32_t kRecPrompt = 7;        // i32: non-zero asks before converting
constexpr std::uint32_t kOutputFolderBytes = 520;

}  // namespace ConfigFile
