// ferry outlives the check thread and usually the program; a detached waiter reaps it, so the
// caller never blocks and no zombie is left while the program still runs.
#include "quillon/services/UpdateDownload.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "common/UpdateFiles.h"
#include "common/paths.h"
#include "platform/process_env.h"
#include "platform/utf.h"
#include "quillon/services/TaggedValue.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

constexpr std::size_t kDownloadBytes = 5120;

std::string_view bounded(const char* text, std::size_t capacity) {
  return text ? std::string_view(text, ::strnlen(text, capacity)) : std::string_view();
}

}  // namespace

std::u16string UpdateSavePath(std::string_view downloadAddress, std::u16string_view updateFolder) {
  std::size_t separator = downloadAddress.rfind('/');
  if (separator == std::string_view::npos) separator = downloadAddress.rfind('\\');
  if (separator == std::string_view::npos || separator + 1 == downloadAddress.size()) return {};
  std::u16string name = platform::ToUtf16(downloadAddress.substr(separator + 1));
  if (name.size() > kMaxPath - 1) name.resize(kMaxPath - 1);
  // The name comes from the network: a name that would step out of the Update folder is refused.
  if (!IsPlainFileName(name)) return {};
  std::u16string path = std::u16string(updateFolder) + name;
  if (updateFolder.empty() || path.size() > kMaxPath - 1) return {};
  return path;
}

std::vector<std::string> FerryArguments(std::u16string_view savePath,
                                        std::string_view downloadAddress, std::string_view digest) {
  return {"-sav" + platform::ToUtf8(savePath), "-url" + std::string(downloadAddress),
          "-md5" + std::string(digest)};
}

bool StartUpdateDownload(const char* downloadAddress, const char* digest) {
  const std::string_view address = bounded(downloadAddress, kDownloadBytes);
  const std::string_view md5 = bounded(digest, kTaggedFieldBytes);

  const std::u16string folder = UpdateFolder();
  std::u16string savePath = folder.empty() ? std::u16string() : UpdateSavePath(address, folder);
  if (!savePath.empty() && CreateFolderPath(folder.c_str()) != kPathOk) savePath.clear();

  char16_t programFolder[kMaxPath] = {};
  if (GetProgramFolder(programFolder) == 0) return false;
#ifdef _WIN32
  // CreateProcessW: the child inherits no handle, and nothing is left to reap.
  return platform::StartProgram(std::u16string(programFolder) + u"ferry.exe",
                                FerryArguments(savePath, address, md5), u"");
#else
  const std::string program = platform::ToUtf8(std::u16string(programFolder) + u"ferry");

  std::vector<std::string> args = FerryArguments(savePath, address, md5);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a waiter the child stays a zombie until the program ends; the download still runs.
  }
  return true;
#endif
}
