// Stands in for the main program in the launcher's tests: appends one line to LOADER_RECORD with
// its arguments (separated by the unit separator 0x1F, so that spaces inside one show), its
// working folder, and how many signals it found ignored or blocked.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  int ignored = 0, blocked = 0;
#ifndef _WIN32  // Windows processes inherit no signal dispositions
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction sa {};
    if (sigaction(s, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) ++ignored;
    if (sigismember(&mask, s) == 1) ++blocked;
  }
#endif
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? "\x1f" : "") + std::string(argv[i]);
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  if (const char* path = std::getenv("LOADER_RECORD")) {
    std::ofstream(path, std::ios::app) << "MAIN|" << args << "|" << cwd << "|ignored=" << ignored
                                       << "|blocked=" << blocked << "\n";
  }
  return 0;
}
