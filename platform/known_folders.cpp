// Known folders on a freedesktop system. The user-dirs.dirs file is a shell fragment written by
// xdg-user-dirs-update; we read only lines of the form XDG_DOCUMENTS_DIR="$HOME/…" or "/abs".
#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/utf.h"

namespace platform {
namespace {

// HOME counts only when it is an absolute path; otherwise the password database entry of the real
// user id is used. The result is empty when neither names a directory.
std::string Home() {
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') return h;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return {};
}

// Stopping at one character keeps the root: "/data//" becomes "/data", but "/" stays "/".
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A relative value gives the same empty result as an unset one, so callers need to test only for
// empty.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || v[0] != '/') return {};
  return StripTrailingSlashes(v);
}

// The first line with a usable value wins. A file that cannot be opened yields no lines, so the
// result is empty and the caller falls back.
std::string DocumentsFromUserDirs(const std::string& home) {
  std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  if (config.empty()) {
    if (home.empty()) return {};
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // With home "/home/ann", the value "$HOME/Papers" loses its first 5 characters and becomes
    // "/home/ann/Papers".
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) return {};
      value = home + value.substr(5);
    }
    // A value that is still relative here is passed over, and the search goes on with later lines.
    if (!value.empty() && value[0] == '/') return StripTrailingSlashes(value);
  }
  return {};
}

}  // namespace

std::u16string AppDataFolder() {
  std::string data = AbsoluteEnv("XDG_DATA_HOME");
  if (data.empty()) {
    const std::string home = Home();
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return ToUtf16(data);
}

std::u16string DocumentsFolder() {
  std::string docs = AbsoluteEnv("XDG_DOCUMENTS_DIR");
  const std::string home = Home();
  if (docs.empty()) docs = DocumentsFromUserDirs(home);
  if (docs.empty()) {
    if (home.empty()) return {};
    docs = StripTrailingSlashes(home) + "/Documents";
  }
  return ToUtf16(docs);
}

std::u16string ExecutablePath() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink adds no terminator and returns the byte count, so the buffer is cut to exactly that
  // length.
  buf.resize(static_cast<std::size_t>(n));
  return ToUtf16(buf);
}

}  // namespace platform
