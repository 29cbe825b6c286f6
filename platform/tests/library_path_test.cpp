// The shipped-library calls through the libplatform of the build folder, which this test links (by
// its run path on Linux, by the loader's search of the program's path on Windows): the folder is
// build/bin, where the other libraries are. Under Wine the folder comes back with its drive
// ("Z:/..."), so paths are compared as files, not as text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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

// What Tesseract does with the model folder's path: fopen. The folder's name has a letter of the
// Western code pages and one of none of them.
TEST(PathForCLibrary, FopenFindsAFileBelowAFolderNamedOutsideTheCodePage) {
  const fs::path folder = fs::temp_directory_path() / fs::path(u"lector-m\u00e9\u4e2d");
  fs::remove_all(folder);
  ASSERT_TRUE(fs::create_directories(folder));
  std::ofstream(folder / "eng.traineddata") << "model";
  const std::u8string utf8 = (folder / "eng.traineddata").u8string();
  const std::string path = platform::PathForCLibrary(std::string(utf8.begin(), utf8.end()));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << path;
  char text[6] = {};
  EXPECT_EQ(std::fread(text, 1, 5, f), 5u);
  EXPECT_STREQ(text, "model");
  std::fclose(f);
  fs::remove_all(folder);
}
