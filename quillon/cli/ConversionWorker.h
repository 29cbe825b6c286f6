// A conversion process of quillon-cli's batch. Forked once, it converts file after file, one at a
// time, as its parent hands them over, so that a file costs no process start: the process, its
// libraries and its heap are warm. It still holds a single file at a time, so a file that
// crashes it or hangs it fails alone; the parent then starts a fresh process for the next file.
#pragma once

#include <string>
#include <vector>

#include "quillon/cli/BatchConverter.h"

namespace cli {

// The line that hands file `index` (of the batch's list) to a conversion process.
std::string fileRequestLine(std::size_t index);

// Reads requests (fileRequestLine) from `requestFd` and converts each of `files` asked for on
// this thread, reporting on `reportFd` (ChildReport lines, the outcome line last). Returns when
// the parent closes `requestFd`, after a file during which a stop signal came, and after a file
// that left the process larger than the memory ceiling (GetMemoryLimit): the parent starts a
// fresh process for the next file.
void serveFiles(const std::vector<std::string>& files, const BatchSettings& settings, int requestFd,
                int reportFd);

}  // namespace cli
