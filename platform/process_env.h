// Settings that a library reads from the environment once, as it is loaded, before main runs.
// The only way to give them is to start the program again with them set.
#pragma once

#include <string>
#include <vector>

namespace platform {

// When the environment lacks `name`, sets it to `value` and replaces the process by a fresh run
// of the same program with the same arguments (argv as main received it), so that libraries
// loaded at start see it. Returns when `name` was already set, or when the program cannot be run
// again (it then goes on with the variable set for the libraries loaded later).
void RestartWithVariable(const char* name, const char* value, char** argv);

// Whether the process `pid` is running now (a zombie, which has ended, is not). The program's
// temporary files carry their writer's id.
bool ProcessRuns(long pid);

// The program's arguments as UTF-8, argv[0] first. Linux hands main UTF-8 already; Windows hands
// it the ANSI code page, so there they are read again from the UTF-16 command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Those arguments as main's own argc and argv take them (argv null-terminated), for a main that
// hands them on: kept alive as long as this object.
class Utf8Argv {
 public:
  Utf8Argv(int argc, char** argv) : m_arguments(Utf8Arguments(argc, argv)) {
    for (std::string& a : m_arguments) m_pointers.push_back(a.data());
    m_pointers.push_back(nullptr);
  }
  Utf8Argv(const Utf8Argv&) = delete;
  Utf8Argv& operator=(const Utf8Argv&) = delete;
  int argc() const { return static_cast<int>(m_arguments.size()); }
  char** argv() { return m_pointers.data(); }

 private:
  std::vector<std::string> m_arguments;
  std::vector<char*> m_pointers;
};

// This process's id.
long CurrentProcessId();

// Starts `program` with `arguments` (UTF-8; argv[1] on) in `workingFolder`, not waiting for it.
// The child gets no descriptor or handle of this process but the standard three, and none of its
// signal settings. False when it could not be started.
bool StartProgram(const std::u16string& program, const std::vector<std::string>& arguments,
                  const std::u16string& workingFolder);

// Makes this process the helper of `parent`, the process that started it with a pipe as its
// standard input and output: it ends when `parent` ends (even one killed without warning), the
// pipe carries bytes as they are, and writing to a pipe whose reader is gone is an error, not a
// signal. False when `parent` is gone already (or, where the system tells, is not this process's
// parent): there is nobody to answer.
bool BecomeHelperOf(long parent);

#ifdef _WIN32
// Starts `program` with `arguments` (UTF-8; argv[1] on), with `stdio` (a HANDLE) as its standard
// input and output and no other handle of this process, without a console window. Returns the
// process HANDLE, which the caller owns (and closes), or nullptr when it could not be started.
void* StartProgramWithStdio(const std::u16string& program,
                            const std::vector<std::string>& arguments, void* stdio);
#endif

}  // namespace platform
