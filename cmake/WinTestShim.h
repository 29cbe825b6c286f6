// The few POSIX calls the tests use for scratch folders, variables and user checks, for the
// Windows build's tests (force-included there by quillon_add_test). Not part of any program.
#pragma once

#ifdef _WIN32

#include <direct.h>
#include <io.h>
#include <process.h>

#include <cstdlib>
#include <cstring>
#include <random>

inline char* mkdtemp(char* pattern) {
  const std::size_t n = std::strlen(pattern);
  if (n < 6 || std::strcmp(pattern + n - 6, "XXXXXX") != 0) return nullptr;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    for (std::size_t i = n - 6; i < n; ++i) pattern[i] = kLetters[random() % 36];
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// Windows has no user 0 to whom every folder is writable.
inline unsigned geteuid() { return 1000; }

#endif
