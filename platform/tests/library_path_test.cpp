// ShippedLibraryPath through the libplatform.so of the build folder, which this test links by its
// run path: the folder is build/bin, where the other libraries are.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/library_path.h"

namespace fs = std::filesystem;

TEST(ShippedLibraryPath, NamesFilesBesideLibplatform) {
  for (const char* name : {"libplatform.so", "libfolium.so"}) {
    const fs::path path = platform::ShippedLibraryPath(name);
    EXPECT_EQ(path, fs::path(QUILLON_BIN_DIR) / name);
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
  }
}
