// A second process for the settings-store tests.
//   config_writer write <path> <record id> <count>   writes values 1..count to the record
//   config_writer hold <path> <milliseconds>         holds the file open for reading, then exits
// It prints "ready" once it has started its work so the test can synchronise with it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/shared_file.h"
#include "platform/utf.h"
#include "quillon/services/ConfigFile.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
    const std::u16string path = platform::ToUtf16(argv[2]);
    const auto id = static_cast<std::uint32_t>(std::atoi(argv[3]));
    const int count = std::atoi(argv[4]);
    std::puts("ready");
    std::fflush(stdout);
    ConfigFile::SetRetryPolicy({100000, 1});
    for (std::int32_t v = 1; v <= count; ++v) {
      if (ConfigFile::WriteRecord(path, id, sizeof v, &v) == 0) return 2;
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
    platform::File file;
    if (file.Open(platform::ToUtf16(argv[2]), platform::FileAccess::Read,
                  platform::ShareMode::SharedRead,
                  platform::Disposition::OpenAlways) != platform::OpenStatus::Ok) {
      return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
    return 0;
  }
  std::fprintf(stderr, "usage: config_writer write PATH ID COUNT | hold PATH MS\n");
  return 1;
}
