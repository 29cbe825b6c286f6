// The handle table: a mutex-guarded map from a counter to shared bitmap objects. Handles are not
// reused until the 32-bit counter wraps, so a stale handle finds nothing instead of another bitmap.
#include "platform/bitmap.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<HBitmap, std::shared_ptr<const DibBitmap>> objects;
  HBitmap next = 1;
};

Table& table() {
  static Table t;  // never destroyed before handles held by static objects are released
  return t;
}

bool validDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

std::size_t DibStride(int width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32) * 4;
}

HBitmap CreateBitmapObject(DibBitmap bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || !validDepth(bitmap.bitsPerPixel)) {
    return kNoBitmap;
  }
  const std::size_t need =
      DibStride(bitmap.width, bitmap.bitsPerPixel) * static_cast<std::size_t>(bitmap.height);
  if (bitmap.bits.size() < need) return kNoBitmap;
  auto object = std::make_shared<const DibBitmap>(std::move(bitmap));
  Table& t = table();
  std::lock_guard lock(t.mutex);
  HBitmap h = t.next;
  while (h == kNoBitmap || t.objects.count(h) != 0) ++h;
  t.next = h + 1;
  t.objects.emplace(h, std::move(object));
  return h;
}

bool DeleteBitmapObject(HBitmap handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.objects.erase(handle) != 0;
}

std::shared_ptr<const DibBitmap> BitmapObject(HBitmap handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

std::size_t LiveBitmapCount() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.objects.size();
}

}  // namespace platform
