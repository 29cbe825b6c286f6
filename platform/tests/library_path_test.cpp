// The shipped-library calls through the libplatform of the build folder, which this test links (by
// its run path on Linux, by the loader's search of the program's path on Windows): the folder is
// build/bin, where the other libraries are. Under Wine the folder comes back with its drive
// ("Z:/..."), so paths are compared as files, not as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/library_path.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kLibraries[] = {"libplatform.dll", "libfolium.dll"};
constexpr const char* kModule = "libscriba.dll";
#else
constexpr const char* kLibraries[] = {"libplatform.so", "libfolium.so"};
constexpr const char* kModule = "libscriba.so";
#endif

// Written into the folder by the build, text on both systems.
constexpr const char* kNotALibrary = "loader.ini";

}  // namespace

TEST(ShippedLibraryPath, NamesFilesBesideLibplatform) {
  for (const char* name : kLibraries) {
    const fs::path path = platform::ShippedLibraryPath(name);
    EXPECT_EQ(path.filename(), name);
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_TRUE(fs::equivalent(path, fs::path(QUILLON_BIN_DIR) / name)) << path;
  }
}

TEST(OpenShippedLibrary, OpensALibraryAndFindsItsEntriesOnly) {
  void* module = platform::OpenShippedLibrary(kModule);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(platform::LibrarySymbol(module, "Docx_Create"), nullptr);
  EXPECT_EQ(platform::LibrarySymbol(module, "no_such_entry"), nullptr);
  platform::CloseLibrary(module);
}

TEST(OpenShippedLibrary, MissingOrNotALibraryIsNull) {
  EXPECT_EQ(platform::OpenShippedLibrary("no-such-library"), nullptr);
  ASSERT_TRUE(fs::is_regular_file(platform::ShippedLibraryPath(kNotALibrary)));
  EXPECT_EQ(platform::OpenShippedLibrary(kNotALibrary), nullptr);
  EXPECT_EQ(platform::LibrarySymbol(nullptr, "Docx_Create"), nullptr);
}
