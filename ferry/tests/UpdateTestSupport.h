// Shared by the tests of the update path: a fresh per-user data folder, the tests' signing key,
// file helpers and running a real program with a changed environment.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/UpdateSignature.h"

namespace updatetest {

namespace fs = std::filesystem;

// A new empty folder under the system's temporary folder, removed at the end of its scope.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag);
  ~TempFolder();
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// Points XDG_DATA_HOME of this process (and of what it starts) at a fresh folder.
class ScopedDataHome {
 public:
  ScopedDataHome();
  ~ScopedDataHome();
  fs::path dataHome() const { return m_folder.path(); }
  fs::path updateFolder() const;  // <data>/Wrenfield/Quillon/Update

 private:
  TempFolder m_folder;
  std::string m_previous;
  bool m_hadPrevious = false;
};

std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::string& bytes);
std::string Md5Hex(const std::string& bytes);

// The build folder's test key pair: the test copies of ferry and the launcher trust its public
// half.
const UpdateSecretKey& TestSecretKey();
// The detached signature of `bytes` under `key` (the test key by default).
std::string Sign(const std::string& bytes, const UpdateSecretKey& key = TestSecretKey());

// Runs `program` with `args` and the current environment changed by `env` (NAME → value) and
// without the variables named in `unset`; waits for it and returns its exit status (128 + signal
// when killed).
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {},
               const std::vector<std::string>& unset = {});

// Names in `folder` (not recursive), sorted.
std::vector<std::string> Names(const fs::path& folder);

}  // namespace updatetest
