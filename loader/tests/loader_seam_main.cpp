// The test build of the launcher: the real logic, trusting the tests' key, with its two seams
// answered from the environment. LOADER_ANSWER=yes answers the question with Yes (anything else
// No), LOADER_SHELL=fail makes the shell refuse; every question, every shell request and the
// outcome are appended to the file LOADER_RECORD.
#include <cstdlib>
#include <fstream>
#include <string>

#include "loader/Loader.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "update_key.h"

namespace {

void record(const std::string& line) {
  if (const char* path = std::getenv("LOADER_RECORD"))
    std::ofstream(path, std::ios::app) << line << "\n";
}

bool envIs(const char* name, const std::string& value) {
  const char* v = std::getenv(name);
  return v && value == v;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetMessageBoxHook(
      [](const std::u16string& text, const std::u16string& caption, unsigned flags) {
        record("BOX|" + platform::ToUtf8(caption) + "|" + platform::ToUtf8(text) + "|" +
               std::to_string(flags));
        return envIs("LOADER_ANSWER", "yes") ? platform::mb::kIdYes : platform::mb::kIdNo;
      });
  platform::SetShellOpenHook([](const std::u16string& target) {
    record("OPEN|" + platform::ToUtf8(target));
    return !envIs("LOADER_SHELL", "fail");
  });
  const LoaderOutcome outcome =
      RunLoader(ParsePublicKeyHex(QUILLON_UPDATE_PUBLIC_KEY), PathsToPassOn(argc, argv));
  const char* names[] = {"update opened", "main started", "main not started"};
  record(std::string("END|") + names[static_cast<int>(outcome)]);
  return 0;
}
