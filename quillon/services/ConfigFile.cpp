// The settings store. A header that contradicts its own file (sizes past the end of the file, a
// directory larger than its 100 slots, a next offset apart from the total size) is treated like a
// foreign file: it reads as empty and is rebuilt by the next write. That keeps every read inside
// the bytes actually loaded and bounds every allocation by the file's real size.
#include "quillon/services/ConfigFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/paths.h"
#include "platform/known_folders.h"
#include "platform/shared_file.h"

namespace ConfigFile {
namespace {

using platform::File;

std::atomic<int> g_attempts{1000};
std::atomic<int> g_delayMs{200};
std::u16string g_processPath;

std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The image in memory: total-size bytes of the file plus room for one new record.
struct Image {
  std::vector<std::uint8_t> bytes;
  bool fromFile = false;  // a valid image was read (as opposed to built from scratch)

  std::uint32_t field(std::uint32_t off) const { return get32(&bytes[off]); }
  void setField(std::uint32_t off, std::uint32_t v) { put32(&bytes[off], v); }
  std::uint8_t* entry(std::uint32_t i) { return &bytes[kHeaderSize + i * kEntrySize]; }
};

bool openWithRetry(File& file, const std::u16string& path, platform::FileAccess access,
                   platform::ShareMode share) {
  const int attempts = std::max(1, g_attempts.load());
  for (int i = 0; i < attempts; ++i) {
    switch (file.Open(path, access, share, platform::Disposition::OpenAlways)) {
      case platform::OpenStatus::Ok: return true;
      case platform::OpenStatus::Failed: return false;
      case platform::OpenStatus::Conflict: break;
    }
    if (i + 1 < attempts) std::this_thread::sleep_for(std::chrono::milliseconds(g_delayMs.load()));
  }
  return false;
}

// Checks the first 40 bytes and, when they describe an image that fits the file, returns its
// total size; 0 for no image.
std::uint32_t validTotalSize(const File& file) {
  const std::int64_t fileSize = file.Size();
  if (fileSize < kMinValidFileSize) return 0;
  std::uint8_t head[40];
  if (file.ReadAt(0, head, sizeof head) != sizeof head) return 0;
  // The magic is compared as a zero-terminated string.
  if (std::memcmp(head + kOffMagic, kMagic, 7) != 0) return 0;
  const std::uint32_t count = get32(head + kOffCount);
  const std::uint32_t total = get32(head + kOffTotal);
  const std::uint32_t capacity = get32(head + kOffCapacity);
  const std::uint32_t next = get32(head + kOffNext);
  if (capacity != kCapacity || count > kCapacity || total < kImageBase || next != total ||
      static_cast<std::int64_t>(total) > fileSize) {
    return 0;
  }
  return total;
}

Image loadImage(const File& file, std::uint32_t reserve) {
  Image img;
  const std::uint32_t total = validTotalSize(file);
  if (total != 0) {
    img.bytes.assign(static_cast<std::size_t>(total) + reserve, 0);
    if (file.ReadAt(0, img.bytes.data(), total) == total) {
      img.fromFile = true;
      return img;
    }
  }
  img.bytes.assign(static_cast<std::size_t>(kImageBase) + reserve, 0);
  img.setField(kOffCapacity, kCapacity);
  img.setField(kOffTotal, kImageBase);
  img.setField(kOffNext, kImageBase);
  std::memcpy(&img.bytes[kOffMagic], kMagic, sizeof kMagic);
  return img;
}

// Index of the first entry with `id` whose data lies inside the record area; -1 otherwise.
int findRecord(Image& img, std::uint32_t id) {
  const std::uint32_t count = img.field(kOffCount);
  const std::uint64_t total = img.field(kOffTotal);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = img.entry(i);
    if (get32(e) != id) continue;
    const std::uint64_t off = get32(e + 4);
    const std::uint64_t size = get32(e + 8);
    return (off >= kImageBase && off + size <= total) ? static_cast<int>(i) : -1;
  }
  return -1;
}

bool writeImage(File& file, const Image& img) {
  return file.WriteAt(0, img.bytes.data(), img.field(kOffTotal));
}

}  // namespace

bool IsInitialised(const std::u16string& path) {
  File file;
  if (!openWithRetry(file, path, platform::FileAccess::Read, platform::ShareMode::SharedRead)) {
    return false;
  }
  if (validTotalSize(file) == 0) return false;
  std::uint8_t mark[4];
  return file.ReadAt(kOffMark, mark, 4) == 4 && (get32(mark) >> 16) == 1;
}

bool MarkInitialised(const std::u16string& path) {
  File file;
  if (!openWithRetry(file, path, platform::FileAccess::ReadWrite, platform::ShareMode::Exclusive)) {
    return false;
  }
  Image img = loadImage(file, 0);
  img.setField(kOffMark, kMarkInitialised);
  return writeImage(file, img);
}

int ReadRecord(const std::u16string& path, std::uint32_t id, void* dest, std::uint32_t capacity) {
  File file;
  if (!openWithRetry(file, path, platform::FileAccess::Read, platform::ShareMode::SharedRead)) {
    return 0;
  }
  Image img = loadImage(file, 0);
  const int index = findRecord(img, id);
  if (index < 0) return 0;
  const std::uint8_t* e = img.entry(static_cast<std::uint32_t>(index));
  const std::uint32_t size = get32(e + 8);
  if (size > capacity) return 0;
  if (size > 0 && dest != nullptr) std::memcpy(dest, &img.bytes[get32(e + 4)], size);
  return static_cast<int>(size);
}

int WriteRecord(const std::u16string& path, std::uint32_t id, std::uint32_t size, const void* src) {
  if (src == nullptr && size != 0) return 0;
  // Keep total sizes well inside the signed result and any sane settings file.
  if (size > (1u << 24)) return 0;
  File file;
  if (!openWithRetry(file, path, platform::FileAccess::ReadWrite, platform::ShareMode::Exclusive)) {
    return 0;
  }
  Image img = loadImage(file, size);
  const auto* bytes = static_cast<const std::uint8_t*>(src);
  const int index = findRecord(img, id);
  if (index >= 0) {
    // In place. A record keeps the size of its first write; a shorter rewrite is zero-padded and
    // a longer one is cut to that size, so neighbouring records are never overwritten.
    std::uint8_t* e = img.entry(static_cast<std::uint32_t>(index));
    const std::uint32_t stored = get32(e + 8);
    std::uint8_t* data = &img.bytes[get32(e + 4)];
    const std::uint32_t n = std::min(stored, size);
    if (n > 0) std::memcpy(data, bytes, n);
    if (stored > n) std::memset(data + n, 0, stored - n);
  } else if (img.field(kOffCount) < kCapacity) {
    const std::uint32_t count = img.field(kOffCount);
    const std::uint32_t offset = img.field(kOffNext);
    std::uint8_t* e = img.entry(count);
    put32(e, id);
    put32(e + 4, offset);
    put32(e + 8, size);
    if (size > 0) std::memcpy(&img.bytes[offset], bytes, size);
    img.setField(kOffCount, count + 1);
    img.setField(kOffTotal, offset + size);
    img.setField(kOffNext, offset + size);
  }
  // A full directory drops the new record; the image is still written back unchanged.
  if (!writeImage(file, img)) return 0;
  return static_cast<int>(img.field(kOffTotal));
}

int ReadOutputFolder(const std::u16string& path, char16_t* dest, std::uint32_t capacityBytes) {
  if (dest == nullptr) return 0;
  std::memset(dest, 0, capacityBytes);
  char16_t folder[kOutputFolderBytes / 2] = {};
  const int size = ReadRecord(path, kRecOutputFolder, folder, sizeof folder);
  if (size > 0 && capacityBytes >= static_cast<std::uint32_t>(size)) {
    std::memcpy(dest, folder, static_cast<std::size_t>(size));
  }
  return size;
}

void WriteOutputFolder(const std::u16string& path, const char16_t* folder) {
  char16_t block[kOutputFolderBytes / 2] = {};
  if (folder != nullptr) {
    std::size_t n = 0;
    while (folder[n] != 0 && n <= kOutputFolderBytes / 2) ++n;
    if (n * 2 <= kOutputFolderBytes) std::memcpy(block, folder, n * 2);
  }
  WriteRecord(path, kRecOutputFolder, kOutputFolderBytes, block);
}

bool ApplyFirstRunDefaults(const std::u16string& path) {
  if (IsInitialised(path)) return false;
  platform::DeleteFileAt(path);
  MarkInitialised(path);
  const std::u16string folder = platform::DocumentsFolder() + u"/Quillon";
  CreateFolderPath(folder.c_str());
  WriteOutputFolder(path, folder.c_str());
  const std::int32_t type = 0;
  const std::int32_t prompt = 1;
  WriteRecord(path, kRecOutputType, sizeof type, &type);
  WriteRecord(path, kRecPrompt, sizeof prompt, &prompt);
  return true;
}

const std::u16string& ProcessPath() { return g_processPath; }

void SetProcessPath(std::u16string path) { g_processPath = std::move(path); }

std::u16string DefaultPath() {
  const std::u16string data = ProgramDataFolder();
  if (data.empty()) return {};
  const std::u16string folder = data + u"/";
  if (CreateFolderPath(folder.c_str()) != kPathOk) return {};
  return folder + u"quillon.cfg";
}

void SetRetryPolicy(RetryPolicy policy) {
  g_attempts = policy.attempts;
  g_delayMs = policy.delayMs;
}

}  // namespace ConfigFile
