// What a drop on the main window queues: the files dropped, in the order given, and for each
// folder the PDF files inside it, sorted by name. Qt-free, so the rules are tested on real
// folders without a window.
#pragma once

#include <filesystem>
#include <vector>

enum class FolderScan {
  TopLevel,   // only the PDF files directly inside a dropped folder
  Recursive,  // also those of its subfolders (the drop was made with Shift held)
};

// Files are passed on whatever their type (the queue skips what it cannot open, as it does for
// the file dialog); inside folders only names ending in .pdf (any case) are taken. Folders that
// cannot be read add nothing; symbolic links to folders are not followed, so a link loop cannot
// make the scan endless.
std::vector<std::filesystem::path> ExpandDroppedPaths(
    const std::vector<std::filesystem::path>& dropped, FolderScan scan);
