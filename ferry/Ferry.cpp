// Nothing reaches its final name before both checks have passed, and every final name is reached
// by a rename inside one folder, so the launcher never sees a half-written or unchecked file
// under a name it trusts.
#include "ferry/Ferry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cstdio>
#include <random>
#include <string>

#include "common/UpdateFiles.h"
#include "common/md5.h"
#include "common/paths.h"
#include "platform/fd.h"
#include "platform/folders.h"
#include "platform/shared_file.h"
#include "platform/utf.h"

namespace {

#ifdef _WIN32
// mkostemp for Windows: a new name of random letters, created exclusively through its UTF-16 form.
int makeTemporary(std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const std::size_t tail = path.size() - 6;
  for (int attempt = 0; attempt < 64; ++attempt) {
    for (std::size_t i = tail; i < path.size(); ++i) path[i] = kLetters[random() % 36];
    const int fd = platform::OpenPath(path, _O_CREAT | _O_EXCL | _O_RDWR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
#else
int makeTemporary(std::string& path) { return ::mkostemp(path.data(), O_CLOEXEC); }
#endif

// A temporary file of the Update folder, removed unless it was moved into place.
class TempFile {
 public:
  explicit TempFile(const std::string& folder) : m_path(folder + ".ferry-XXXXXX") {
    m_fd = makeTemporary(m_path);
    if (m_fd < 0) m_path.clear();
  }
  ~TempFile() {
    closeFd();
    if (!m_path.empty()) platform::DeleteFileAt(platform::ToUtf16(m_path));
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  bool finish() {
#ifdef _WIN32
    const bool ok = m_fd >= 0 && ::_commit(m_fd) == 0;
#else
    const bool ok = m_fd >= 0 && ::fsync(m_fd) == 0;
#endif
    return closeFd() && ok;
  }
  bool moveTo(const std::string& target) {
    // Replaces the target, on Windows too (MoveFileExW).
    if (!platform::MoveReplacing(platform::ToUtf16(m_path), platform::ToUtf16(target)))
      return false;
    m_path.clear();
    return true;
  }

 private:
  bool closeFd() {
    if (m_fd < 0) return true;
    const bool ok = ::close(m_fd) == 0;
    // Reset even when close fails, so the destructor does not close the number again.
    m_fd = -1;
    return ok;
  }
  std::string m_path;
  int m_fd = -1;
};

// write may take only part of the bytes, so the loop goes on from where it stopped; a result of
// zero counts as failure, which keeps it from spinning.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FerryResult RunFerry(const FerryRequest& request, const UpdatePublicKey& trustedKey,
                     const TransferLimits& limits) {
  const std::u16string folder16 = UpdateFolder();
  // Checked before any folder is made or byte fetched. The digest must be lowercase because it is
  // later compared as text with the lowercase output of Md5OfFile.
  if (!IsLowerHexDigest(request.md5) || !IsSavePathInside(request.savePath, folder16)) {
    return FerryResult::BadRequest;
  }
  const auto signatureUrl = SignatureAddress(request.url);
  if (!signatureUrl) return FerryResult::BadRequest;
  if (CreateFolderPath(folder16.c_str()) != kPathOk) return FerryResult::WriteFailed;
  const std::string folder = platform::ToUtf8(folder16);
  const std::string savePath = platform::ToUtf8(request.savePath);

  TempFile update(folder);
  if (update.fd() < 0) return FerryResult::WriteFailed;
  if (!DownloadToFile(request.url, update.fd(), limits)) return FerryResult::DownloadFailed;
  // Closed before the checks, which read the file back by its path.
  if (!update.finish()) return FerryResult::WriteFailed;
  // An unreadable file gives an empty string, which cannot equal a 32-digit digest, so it also
  // ends here.
  if (Md5OfFile(platform::ToUtf16(update.path())) != request.md5) {
    return FerryResult::DigestMismatch;
  }

  std::string signature;
  // A copy, so the smaller size limit applies to the signature alone.
  TransferLimits signatureLimits = limits;
  signatureLimits.maxBytes = 4096;
  if (!DownloadToMemory(*signatureUrl, signature, signatureLimits)) {
    return FerryResult::SignatureInvalid;
  }
  if (!VerifyFileSignature(platform::ToUtf16(update.path()), signature, trustedKey)) {
    return FerryResult::SignatureInvalid;
  }

  // Stores the very bytes that were just verified, without fetching them again.
  TempFile sigFile(folder);
  if (sigFile.fd() < 0 || !writeAll(sigFile.fd(), signature) || !sigFile.finish()) {
    return FerryResult::WriteFailed;
  }
  TempFile note(folder);
  // The file value is quoted so a name with leading or trailing blanks reads back unchanged.
  const std::string ini = "[update]\nfile=\"" + savePath + "\"\nmd5=" + request.md5 + "\n";
  if (note.fd() < 0 || !writeAll(note.fd(), ini) || !note.finish()) {
    return FerryResult::WriteFailed;
  }
  // The order matters: signature, update, then update.ini, so the new note appears only once both
  // files it relies on are in place. The first failed rename stops the rest.
  if (!sigFile.moveTo(savePath + std::string(kSignatureSuffix)) || !update.moveTo(savePath) ||
      !note.moveTo(platform::ToUtf8(UpdateIniPath()))) {
    return FerryResult::WriteFailed;
  }
  return FerryResult::Ok;
}

int FerryMain(int argc, const char* const* argv, const char* trustedKeyHex,
              const TransferLimits& limits) {
  const auto key = ParsePublicKeyHex(trustedKeyHex);
  const auto request = ParseFerryArguments(argc, argv);
  // A key that does not parse and a missing option end alike, with the usage line and status 2.
  if (!key || !request) {
    std::fprintf(stderr, "ferry: usage: ferry -sav<path> -url<address> -md5<digest>\n");
    return static_cast<int>(FerryResult::BadRequest);
  }
  const FerryResult result = RunFerry(*request, *key, limits);
  if (result != FerryResult::Ok) {
    std::fprintf(stderr, "ferry: update not taken (%d)\n", static_cast<int>(result));
  }
  // The enum values are the exit statuses, so renumbering them changes what the calling process
  // sees.
  return static_cast<int>(result);
}
