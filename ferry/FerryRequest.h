// What the program asks the downloader for, read from its command line: "-sav<save path>",
// "-url<address>", "-md5<digest>", each option joined with its value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct FerryRequest {
  std::u16string savePath;
  std::string url;
  std::string md5;
};

// Nothing unless all three options are present (each once; later copies are ignored).
std::optional<FerryRequest> ParseFerryArguments(int argc, const char* const* argv);

// 32 lowercase hexadecimal digits, the only digest form the launcher can match.
bool IsLowerHexDigest(std::string_view digest);

// True when the save path names a plain file directly inside `updateFolder` (ending in '/'),
// other than the launcher's note update.ini.
bool IsSavePathInside(std::u16string_view savePath, std::u16string_view updateFolder);

// The signature's address: the download address with ".sig" appended to its path, any query
// kept after it. Nothing for an address that is not http(s).
std::optional<std::string> SignatureAddress(const std::string& url);
