// Helpers of the update tests. Each test gets its own data home, so a test never sees another's
// Update folder, and the signing key is made once per test program in the build folder: the
// release key's secret half is not in the repository.
#include "ferry/tests/UpdateTestSupport.h"

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#endif
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/md5.h"
#include "platform/known_folders.h"
#include "platform/utf.h"

// The fixtures clean up by scope: TempFolder owns a directory tree, and ScopedDataHome holds one
// while XDG_DATA_HOME points at it. Sign goes through a TempFolder because SignFile works on a
// path, and its default key comes from TestSecretKey. RunProgram gives the child a merged copy of
// this process's environment, so a redirected data home reaches it too. Set-up failures in Sign
// and TestSecretKey throw, while RunProgram answers -1 when nothing could be started.
extern char** environ;

namespace updatetest {

TempFolder::TempFolder(const std::string& tag) {
  static std::atomic<int> counter{0};
  // The process id separates test programs running side by side and the counter separates folders
  // within one: the first folder tagged "sign" in process 4242 is quillon-sign-4242-0.
  m_path = fs::temp_directory_path() /
           ("quillon-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(m_path);
  fs::create_directories(m_path);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

#ifdef _WIN32
// Windows' data folder is the shell's, which no variable moves (under Wine it is the prefix's, in
// the build folder): the tests use its Update folder, emptied before and after.
ScopedDataHome::ScopedDataHome() : m_folder("data") {
  std::error_code ec;
  fs::remove_all(updateFolder(), ec);
}

ScopedDataHome::~ScopedDataHome() {
  std::error_code ec;
  fs::remove_all(updateFolder(), ec);
}

fs::path ScopedDataHome::updateFolder() const {
  return fs::path(platform::AppDataFolder()) / "Wrenfield" / "Quillon" / "Update";
}
#else
ScopedDataHome::ScopedDataHome() : m_folder("data") {
  if (const char* old = std::getenv("XDG_DATA_HOME")) {
    m_previous = old;
    m_hadPrevious = true;
  }
  ::setenv("XDG_DATA_HOME", m_folder.path().c_str(), 1);
}

ScopedDataHome::~ScopedDataHome() {
  // This body runs before m_folder is destroyed, so the variable stops naming the folder before
  // the folder goes.
  if (m_hadPrevious) {
    ::setenv("XDG_DATA_HOME", m_previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

fs::path ScopedDataHome::updateFolder() const {
  return m_folder.path() / "Wrenfield" / "Quillon" / "Update";
}
#endif

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Md5Hex(const std::string& bytes) {
  MD5_CTX ctx;
  ctx.MD5Update(bytes.data(), bytes.size());
  std::uint8_t digest[16];
  ctx.MD5Final(digest);
  // The leading :: picks the helper that takes a digest; the bare name would find this function
  // instead.
  return ::Md5Hex(digest);
}

const UpdateSecretKey& TestSecretKey() {
  static const UpdateSecretKey key = [] {
    const std::string bytes = ReadBytes(fs::path(QUILLON_TEST_KEY_DIR) / "update_secret.key");
    UpdateSecretKey k{};
    if (bytes.size() != k.size()) throw std::runtime_error("test key missing");
    std::copy(bytes.begin(), bytes.end(), k.begin());
    return k;
  }();
  return key;
}

std::string Sign(const std::string& bytes, const UpdateSecretKey& key) {
  TempFolder folder("sign");
  const fs::path file = folder.path() / "payload";
  WriteBytes(file, bytes);
  const auto signature = SignFile(platform::ToUtf16(file.string()), key);
  if (!signature) throw std::runtime_error("cannot sign");
  return *signature;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env,
               const std::vector<std::string>& unset) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) merged[name] = value;
  for (const std::string& name : unset) merged.erase(name);
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : merged) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

#ifdef _WIN32
  // The C runtime's spawn waits and returns the exit code; it finds "ferry" as ferry.exe.
  const intptr_t rc = _spawnve(_P_WAIT, program.c_str(), argv.data(), envp.data());
  return rc < 0 ? -1 : static_cast<int>(rc);
#else
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    return -1;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  // A folder that does not exist gives an empty list here, not an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace updatetest
