// The update is offered only after both checks: the MD5 of the note (the format's integrity check)
// and the signature beside the file (update.ini and the file can be written by anything running as
// the user, so the launcher checks again what ferry checked).
#include "loader/Loader.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "common/IniFile.h"
#include "common/UpdateFiles.h"
#include "common/md5.h"
#include "common/paths.h"
#include "platform/message_box.h"
#include "platform/process_env.h"
#include "platform/shared_file.h"
#include "platform/utf.h"

namespace {

constexpr std::uint64_t kChunkBytes = 1u << 20;
// Upper bound on what is read of a signature file; bytes past 4096 are ignored.
constexpr std::size_t kMaxSignatureFile = 4096;

bool fileExists(const std::u16string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

std::string readSignature(const std::u16string& path) {
  platform::File file;
  if (file.Open(path, platform::FileAccess::Read, platform::ShareMode::SharedRead,
                platform::Disposition::OpenExisting) != platform::OpenStatus::Ok) {
    return {};
  }
  std::string bytes(kMaxSignatureFile, '\0');
  // Cuts the zero padding off, so the result holds just the bytes that were read.
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

std::string ComputeFileMd5(const std::u16string& path, int* reads) {
  if (reads) *reads = 0;
  platform::File file;
  if (file.Open(path, platform::FileAccess::Read, platform::ShareMode::Exclusive,
                platform::Disposition::OpenExisting) != platform::OpenStatus::Ok) {
    return {};
  }
  const std::int64_t size = file.Size();
  if (size < 0) return {};
  const std::size_t chunk = static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(size), kChunkBytes));
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow)
                                             std::uint8_t[std::max<std::size_t>(chunk, 1)]);
  if (!buffer) return {};
  MD5_CTX ctx;
  std::uint64_t offset = 0;
  do {
    const std::size_t n = file.ReadAt(offset, buffer.get(), chunk);
    if (reads) ++*reads;
    if (n == 0) break;
    ctx.MD5Update(buffer.get(), n);
    offset += n;
  } while (offset < static_cast<std::uint64_t>(size));
  std::uint8_t digest[16];
  ctx.MD5Final(digest);
  return Md5Hex(digest);
}

bool OfferUpdate(const std::u16string& updateIni, const UpdatePublicKey& key) {
  if (updateIni.empty() || !fileExists(updateIni)) return false;
  const std::u16string file = IniFile::ReadString(updateIni, u"update", u"file").value_or(u"");
  const std::u16string md5 = IniFile::ReadString(updateIni, u"update", u"md5").value_or(u"");
  if (file.empty() || !fileExists(file)) return false;
  if (ComputeFileMd5(file) != platform::ToUtf8(md5)) return false;
  const std::u16string signaturePath = file + platform::ToUtf16(kSignatureSuffix);
  if (!VerifyFileSignature(file, readSignature(signaturePath), key)) return false;
  if (platform::ShowMessageBox(kUpdateQuestion, kUpdateCaption,
                               platform::mb::kYesNo | platform::mb::kIconQuestion) !=
      platform::mb::kIdYes) {
    return false;
  }
  return platform::ShellOpen(file);
}

std::vector<std::string> PathsToPassOn(int argc, const char* const* argv) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] == '\0') continue;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(argv[i], ec);
    if (ec) continue;
    // "." parts go; ".." parts stay, as a symbolic link before one decides where it leads.
    std::filesystem::path tidy;
    // For "./a.pdf" started in /w, the parts are "/", "w", "." and "a.pdf", which join to
    // /w/a.pdf.
    for (const std::filesystem::path& part : path) {
      if (part != ".") tidy /= part;
    }
    paths.push_back(tidy.string());
  }
  return paths;
}

bool StartMainProgram(const std::u16string& folder, const std::vector<std::string>& paths) {
  const std::u16string name =
      IniFile::ReadString(folder + u"loader.ini", u"run", u"file").value_or(u"");
  if (name.empty()) return false;
  const std::u16string program = folder + name;
  if (program.size() + std::u16string_view(u" -Loader").size() > kMaxPath - 1) return false;

  std::vector<std::string> arguments{"-Loader"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  return platform::StartProgram(program, arguments, folder);
}

LoaderOutcome RunLoader(const std::optional<UpdatePublicKey>& key,
                        const std::vector<std::string>& paths) {
  if (key && OfferUpdate(UpdateIniPath(), *key)) return LoaderOutcome::UpdateOpened;
  char16_t folder[kMaxPath] = {};
  if (GetProgramFolder(folder) == 0) return LoaderOutcome::MainNotStarted;
  return StartMainProgram(folder, paths) ? LoaderOutcome::MainStarted
                                         : LoaderOutcome::MainNotStarted;
}
