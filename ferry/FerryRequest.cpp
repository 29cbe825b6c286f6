// Addresses are taken apart and put together by libcurl's URL parser, the same one that fetches
// them, so the signature's address is exactly the file's address with ".sig" on its path.
#include "ferry/FerryRequest.h"

#include <curl/curl.h>

#include <memory>

#include "common/UpdateFiles.h"
#include "platform/utf.h"

namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStringDeleter {
  void operator()(char* s) const { curl_free(s); }
};

std::string partOf(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return {};
  const std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return owned.get();
}

}  // namespace

std::optional<FerryRequest> ParseFerryArguments(int argc, const char* const* argv) {
  std::optional<std::string> sav, url, md5;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    const std::string_view value = arg.substr(std::min<std::size_t>(4, arg.size()));
    if (arg.starts_with("-sav") && !sav)
      sav = value;
    else if (arg.starts_with("-url") && !url)
      url = value;
    else if (arg.starts_with("-md5") && !md5)
      md5 = value;
  }
  if (!sav || !url || !md5) return std::nullopt;
  return FerryRequest{platform::ToUtf16(*sav), *url, *md5};
}

bool IsLowerHexDigest(std::string_view digest) {
  if (digest.size() != 32) return false;
  for (const char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsSavePathInside(std::u16string_view savePath, std::u16string_view updateFolder) {
  if (updateFolder.empty() || !savePath.starts_with(updateFolder)) return false;
  const std::u16string_view name = savePath.substr(updateFolder.size());
  return IsPlainFileName(name) && name != kUpdateIniName;
}

std::optional<std::string> SignatureAddress(const std::string& url) {
  const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string scheme = partOf(parsed.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const std::string path = partOf(parsed.get(), CURLUPART_PATH) + std::string(kSignatureSuffix);
  if (curl_url_set(parsed.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  // A fragment never reaches the server; dropping it keeps ".sig" the end of what is asked for.
  curl_url_set(parsed.get(), CURLUPART_FRAGMENT, nullptr, 0);
  const std::string result = partOf(parsed.get(), CURLUPART_URL);
  if (result.empty()) return std::nullopt;
  return result;
}
