// The files a desktop's "open with" (or a terminal) hands the program on its command line. The
// launcher puts -Loader first; everything that is not a readable file is ignored, so any other
// command line starts the program as before.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// `args` as main received them (the program's own name first). Relative paths are made absolute
// against the current folder, since the queue keeps full paths.
std::vector<std::filesystem::path> OpenWithPaths(const std::vector<std::string>& args);
