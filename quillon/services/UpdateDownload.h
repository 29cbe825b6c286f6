// The hand-off of an update download to the downloader `ferry`: the save path inside the per-user
// Update folder, the downloader's three arguments, and starting it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The save path for `downloadAddress`: `updateFolder` (ending in '/') + the text after the
// address's last '/' (or, without one, its last '\'). Empty when there is no separator, nothing
// follows it, the name is "." or "..", or the path would exceed 259 characters.
std::u16string UpdateSavePath(std::string_view downloadAddress, std::u16string_view updateFolder);

// The downloader's arguments after its program name, each option joined with its value:
// "-sav<save path>", "-url<address>", "-md5<digest>".
std::vector<std::string> FerryArguments(std::u16string_view savePath,
                                        std::string_view downloadAddress, std::string_view digest);

// Creates the Update folder, forms the save path and starts the program folder's `ferry` with
// the arguments, without a shell, without inheriting descriptors, in the caller's environment and
// folder. Does not wait: the child is reaped in the background so it leaves no zombie. Both texts
// end at their first zero byte or at 5120 / 260 bytes. Returns false when ferry could not be
// started (nothing else is reported).
bool StartUpdateDownload(const char* downloadAddress, const char* digest);
