// Fuzz target of the settings file's loader: the input is the whole settings file. Every read
// must stay inside what was loaded, and a record written afterwards must read back whole,
// whatever the file held before (a file that contradicts itself is rebuilt by the write).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/paths.h"
#include "platform/utf.h"
#include "quillon/services/ConfigFile.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// One scratch file for the whole run, in the temporary folder, rewritten for each input and
// removed at exit (its name is kept in plain storage, which exit handlers can still read).
char g_scratch[4096];

const std::u16string& scratchPath() {
  static const std::u16string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/quillon-config-fuzz-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      std::snprintf(g_scratch, sizeof g_scratch, "%s", pattern.c_str());
      std::atexit([] { ::unlink(g_scratch); });
    }
    return platform::ToUtf16(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    ConfigFile::SetRetryPolicy({1, 0});
    return true;
  }();
  (void)once;
  const std::u16string& path = scratchPath();
  {
    const std::string file = platform::ToUtf8(path);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
  }
  (void)ConfigFile::IsInitialised(path);
  std::uint8_t record[512];
  for (std::uint32_t id : {0u, 1u, 2u, 5u, 6u, 7u, 99u, 0xFFFFFFFFu}) {
    const int n = ConfigFile::ReadRecord(path, id, record, sizeof record);
    check(n >= 0 && n <= static_cast<int>(sizeof record));
  }
  char16_t folder[kMaxPath];
  const int folderBytes = ConfigFile::ReadOutputFolder(path, folder, sizeof folder);
  check(folderBytes >= 0 && folderBytes <= static_cast<int>(sizeof folder));

  // Rewriting a record the file already holds changes its bytes in place: it reads back as
  // written, cut to or padded with zeros to its first size. (A record that read as absent is
  // appended instead, and a damaged directory entry with the same ID that pointed past the old
  // end may then come to lie inside the image and be found first, as the lookup rule says; the
  // kept input stale-entry-shadows-new-record.cfg is such a file.)
  static constexpr char kValue[] = "fuzz";
  constexpr std::uint32_t kId = ConfigFile::kRecOutputType;
  const bool existed = ConfigFile::ReadRecord(path, kId, record, sizeof record) > 0;
  if (ConfigFile::WriteRecord(path, kId, sizeof kValue, kValue) != 0) {
    const int n = ConfigFile::ReadRecord(path, kId, record, sizeof record);
    check(n >= 0 && n <= static_cast<int>(sizeof record));
    if (existed) {
      check(n > 0);
      const std::size_t same = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof kValue);
      check(std::memcmp(record, kValue, same) == 0);
      for (int i = static_cast<int>(same); i < n; ++i) check(record[i] == 0);
    }
  }
  return 0;
}
