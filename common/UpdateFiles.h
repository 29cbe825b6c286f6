// Where a downloaded update waits for the launcher: the per-user Update folder, the note
// update.ini (section update, keys file and md5) and the detached signature that travels beside
// the update file. Shared by the downloader, the launcher and the main program's hand-off.
#pragma once

#include <string>
#include <string_view>

constexpr std::u16string_view kUpdateIniName = u"update.ini";
// The signature of "<file>" is "<file>.sig", on the server and in the Update folder.
constexpr std::string_view kSignatureSuffix = ".sig";

// <data>/Wrenfield/Quillon/Update/, ending with '/'; empty when no data folder is known.
std::u16string UpdateFolder();
// UpdateFolder() + "update.ini"; empty when no data folder is known.
std::u16string UpdateIniPath();

// True for a name that stays inside a folder when appended to it and reads back unchanged from an
// INI line: not empty, not "." or "..", free of '/' and of control characters.
bool IsPlainFileName(std::u16string_view name);
