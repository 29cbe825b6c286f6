// The owner's process id in the name lets a later run tell a leftover of a killed program from
// the file of a program still writing; the lock covers the moment between creating a file and
// writing it, and owners in other process namespaces. The random tag keeps two writers of the same
// output in one process (or with equal ids) apart. The name starts with a dot so that file
// managers do not show half-written outputs.
#include "quillon/convert/TempOutput.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/utf.h"

namespace quillon::convert {
namespace {

constexpr char kMarker[] = ".~q";
constexpr char kSuffix[] = ".part";
// A file name may hold 255 bytes; the DOCX library's own temporary adds 7 (".XXXXXX") to ours.
constexpr std::size_t kMaxNameBytes = 255 - 7;

std::string randomTag() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t r = random();
  std::string tag;
  for (int i = 0; i < 8; ++i, r /= 36) tag += kDigits[r % 36];
  return tag;
}

// ".<name>.~q<pid>-<tag>.part", the name cut (at a character boundary) so the whole fits.
std::string temporaryName(const std::string& finalName) {
  char owner[48];
  std::snprintf(owner, sizeof owner, "%s%ld-%s%s", kMarker, static_cast<long>(::getpid()),
                randomTag().c_str(), kSuffix);
  std::string name = finalName;
  const std::size_t room = kMaxNameBytes - 1 - std::char_traits<char>::length(owner);
  if (name.size() > room) {
    name.resize(room);
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
      name.pop_back();
    }
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return "." + name + owner;
}

// The owner's process id of a temporary's name; 0 when the name is not one of ours.
long ownerOf(const std::string& name) {
  if (name.empty() || name[0] != '.') return 0;
  const std::size_t at = name.rfind(kMarker);
  if (at == std::string::npos) return 0;
  std::size_t i = at + sizeof kMarker - 1;
  long pid = 0;
  const std::size_t digitsFrom = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsFrom < 10) {
    pid = pid * 10 + (name[i] - '0');
    ++i;
  }
  if (i == digitsFrom || i >= name.size() || name[i] != '-') return 0;
  if (name.find(kSuffix, i) == std::string::npos) return 0;
  return pid;
}

// A zombie has ended: its parent may never reap it (an orphan under an init that does not).
bool processRuns(long pid) {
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

}  // namespace

TempOutput::~TempOutput() { Discard(); }

bool TempOutput::Reserve(const std::u16string& finalPath) noexcept {
  Discard();
  try {
    const std::filesystem::path target(platform::ToUtf8(finalPath));
    const std::string name = target.filename().string();
    if (name.empty()) return false;
    m_temp = platform::ToUtf16((target.parent_path() / temporaryName(name)).string());
    m_final = finalPath;
    m_failed = false;
    return true;
  } catch (...) {
    m_temp.clear();
    return false;
  }
}

bool TempOutput::Create(const std::u16string& finalPath) noexcept {
  if (!Reserve(finalPath)) return false;
  if (m_file.Open(m_temp, platform::FileAccess::ReadWrite, platform::ShareMode::Exclusive,
                  platform::Disposition::CreateAlways) != platform::OpenStatus::Ok) {
    m_temp.clear();
    return false;
  }
  return true;
}

bool TempOutput::Append(const void* data, std::size_t size) noexcept {
  if (!m_file.IsOpen() || m_failed) return false;
  if (size != 0 && !m_file.Append(data, size)) m_failed = true;
  return !m_failed;
}

bool TempOutput::Commit(bool complete) noexcept {
  if (!IsActive()) return false;
  if (!complete || m_failed) {
    Discard();
    return false;
  }
  // Renamed while still locked, so no cleaner can take the file between close and rename.
  bool renamed = false;
  try {
    renamed = ::rename(platform::ToUtf8(m_temp).c_str(), platform::ToUtf8(m_final).c_str()) == 0;
  } catch (...) {
  }
  if (!renamed) {
    Discard();
    return false;
  }
  m_file.Close();
  m_temp.clear();
  return true;
}

void TempOutput::Discard() noexcept {
  if (!m_temp.empty()) {
    try {
      ::unlink(platform::ToUtf8(m_temp).c_str());
    } catch (...) {
    }
  }
  m_file.Close();
  m_failed = false;
  m_temp.clear();
}

int RemoveStaleTemporaries(const std::u16string& folder) noexcept {
  int removed = 0;
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(platform::ToUtf8(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const long owner = ownerOf(name);
      if (owner == 0 || processRuns(owner)) continue;
      platform::File probe;
      const std::u16string path = platform::ToUtf16(it->path().string());
      // A lock held means a writer still owns it, whatever its name says.
      if (probe.Open(path, platform::FileAccess::Read, platform::ShareMode::Exclusive,
                     platform::Disposition::OpenExisting) != platform::OpenStatus::Ok) {
        continue;
      }
      if (::unlink(it->path().c_str()) == 0) ++removed;
    }
  } catch (...) {
  }
  return removed;
}

}  // namespace quillon::convert
