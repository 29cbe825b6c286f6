// /proc/self/exe is the program itself even when argv[0] is a bare name found through PATH or a
// path relative to a folder the program has since left.
#include "platform/process_env.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/utf.h"

extern char** environ;

namespace platform {

void RestartWithVariable(const char* name, const char* value, char** argv) {
  if (std::getenv(name) != nullptr || argv == nullptr || argv[0] == nullptr) return;
  if (::setenv(name, value, 1) != 0) return;
  ::execv("/proc/self/exe", argv);
}

// A zombie has ended: its parent may never reap it (an orphan under an init that does not).
bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return true;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* close = read ? std::strrchr(line, ')') : nullptr;  // the name may hold anything
  return close == nullptr || close[1] != ' ' || close[2] != 'Z';
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

bool StartProgram(const std::u16string& program, const std::vector<std::string>& arguments,
                  const std::u16string& workingFolder) {
  const std::string path = ToUtf8(program);
  const std::string folder = ToUtf8(workingFolder);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts afresh: whatever this process inherited or set up does not pass on.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

// The death signal is set before the parent is compared: a parent that ends in between is seen
// as gone rather than missed.
bool BecomeHelperOf(long parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (static_cast<long>(::getppid()) != parent) return false;
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

}  // namespace platform
