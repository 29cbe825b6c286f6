// Bitmap handles: creation checks, lookup, deletion exactly once, and sharing across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/bitmap.h"

namespace {

using namespace platform;

// Checks the stride rule, the refusal of malformed bitmaps and the life of a handle from creation
// to deletion. The tests get their input from one helper that fills stride times height bytes, so
// one field or the byte count can then be spoiled on its own. Live counts are compared with the
// count at the start of the test, not with zero, so handles that already exist do not matter.
DibBitmap make(int w, int h, int bpp) {
  DibBitmap b;
  b.width = w;
  b.height = h;
  b.bitsPerPixel = bpp;
  b.bits.assign(DibStride(w, bpp) * static_cast<std::size_t>(h), 0x7F);
  return b;
}

TEST(Bitmap, StrideIsPaddedToFourBytes) {
  EXPECT_EQ(DibStride(1, 24), 4u);
  EXPECT_EQ(DibStride(3, 24), 12u);
  EXPECT_EQ(DibStride(5, 24), 16u);
  // 33 pixels of 1 bit need 5 bytes, padded to 8.
  EXPECT_EQ(DibStride(33, 1), 8u);
  EXPECT_EQ(DibStride(7, 32), 28u);
  EXPECT_EQ(DibStride(0, 24), 0u);
}

TEST(Bitmap, MalformedBitmapsGetNoHandle) {
  DibBitmap shortBits = make(10, 10, 24);
  shortBits.bits.resize(shortBits.bits.size() - 1);
  // The height is spoiled after make, whose cast to an unsigned size would turn -1 into a request
  // for a huge buffer.
  DibBitmap negative = make(10, 1, 24);
  negative.height = -1;
  const DibBitmap cases[] = {make(0, 10, 24), negative, make(4, 4, 12), shortBits};
  for (const auto& c : cases) EXPECT_EQ(CreateBitmapObject(c), kNoBitmap);
}

TEST(Bitmap, HandleLifecycle) {
  const std::size_t live = LiveBitmapCount();
  HBitmap h = CreateBitmapObject(make(3, 2, 24));
  ASSERT_NE(h, kNoBitmap);
  EXPECT_EQ(LiveBitmapCount(), live + 1);
  auto obj = BitmapObject(h);
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->width, 3);
  EXPECT_EQ(obj->height, 2);
  EXPECT_TRUE(DeleteBitmapObject(h));
  EXPECT_FALSE(DeleteBitmapObject(h)) << "a handle is deleted once";
  EXPECT_EQ(BitmapObject(h), nullptr);
  EXPECT_EQ(obj->bits.size(), 24u) << "a reader keeps the pixels alive after deletion";
  EXPECT_EQ(LiveBitmapCount(), live);
  {
    ScopedBitmap scoped(CreateBitmapObject(make(1, 1, 32)));
    EXPECT_EQ(LiveBitmapCount(), live + 1);
  }
  EXPECT_EQ(LiveBitmapCount(), live);
}

TEST(Bitmap, ThreadsCreateAndDeleteDistinctHandles) {
  std::vector<std::thread> threads;
  std::vector<std::vector<HBitmap>> made(4);
  for (int t = 0; t < 4; ++t) {
    // No lock is needed: each thread appends only to its own inner vector, and the outer one
    // already has its four elements.
    threads.emplace_back([t, &made] {
      for (int i = 0; i < 200; ++i) made[t].push_back(CreateBitmapObject(make(2, 2, 24)));
    });
  }
  for (auto& t : threads) t.join();
  std::vector<HBitmap> all;
  for (auto& v : made) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  // Nothing has been deleted yet, so all 800 handles must differ; after the sort, equal ones would
  // be neighbours.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (HBitmap h : all) EXPECT_TRUE(DeleteBitmapObject(h));
}

}  // namespace
