// The owner's process id in the name lets a later run tell a leftover of a killed program from
// the file of a program still writing; the lock covers the moment between creating a file and
// writing it, and owners in other process namespaces. The random tag keeps two writers of the same
// output in one process (or with equal ids) apart. The name starts with a dot so that file
// managers do not show half-written outputs.
#include "quillon/convert/TempOutput.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/folders.h"
#include "platform/process_env.h"
#include "platform/shared_file.h"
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
  std::snprintf(owner, sizeof owner, "%s%ld-%s%s", kMarker, platform::CurrentProcessId(),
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

}  // namespace

TempOutput::~TempOutput() { Discard(); }

bool TempOutput::Reserve(const std::u16string& finalPath) noexcept {
  Discard();
  try {
    // Paths go through the UTF-16 forms: narrow strings are the ANSI code page on Windows.
    const std::filesystem::path target(finalPath);
    const std::string name = platform::ToUtf8(target.filename().u16string());
    if (name.empty()) return false;
    m_temp = (target.parent_path() / std::filesystem::path(platform::ToUtf16(temporaryName(name))))
                 .u16string();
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
    renamed = platform::MoveReplacing(m_temp, m_final);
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
      platform::DeleteFileAt(m_temp);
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
    std::filesystem::directory_iterator it(std::filesystem::path(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = platform::ToUtf8(it->path().filename().u16string());
      const long owner = ownerOf(name);
      if (owner == 0 || platform::ProcessRuns(owner)) continue;
      platform::File probe;
      const std::u16string path = it->path().u16string();
      // A lock held means a writer still owns it, whatever its name says.
      if (probe.Open(path, platform::FileAccess::Read, platform::ShareMode::Exclusive,
                     platform::Disposition::OpenExisting) != platform::OpenStatus::Ok) {
        continue;
      }
      if (platform::DeleteFileAt(path)) ++removed;
    }
  } catch (...) {
  }
  return removed;
}

}  // namespace quillon::convert
