// The per-user folders the program keeps its data in, following the XDG base directory and
// user-dirs conventions (on Windows: the shell's known folders, RoamingAppData and Documents, with
// '/' separators). Results are absolute UTF-16 paths without a trailing '/'.
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME, or ~/.local/share when unset or not absolute. Empty when no home is known.
std::u16string AppDataFolder();

// $XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/Documents.
std::u16string DocumentsFolder();

// Absolute path of the running executable (/proc/self/exe, GetModuleFileNameW); empty on failure.
std::u16string ExecutablePath();

}  // namespace platform
