// The work of one conversion child: converts one PDF file in this process with a ConvertJob and
// reports its progress and outcome to the parent (ChildReport lines on `reportFd`). SIGINT and
// SIGTERM stop the conversion as a user's Stop does: the pages converted so far are kept, and a
// file still inside the PDF library after the job's grace is given up.
#pragma once

#include <string>

#include "quillon/cli/BatchConverter.h"
#include "quillon/convert/ItemOutcome.h"

namespace cli {

// Blocks SIGINT, SIGTERM and SIGUSR1 in this process's threads for good (the caller is a
// conversion process of its own). Returns the outcome it reported; `stopped` (may be null) tells
// whether a stop signal came while it ran, after which the process must not take another file
// (a file abandoned inside the library may still be running on a thread). The output folder's
// leftovers are not cleared here: the batch does that once for all its files.
FileOutcome convertFileHere(const std::string& path, const BatchSettings& settings, int reportFd,
                            bool* stopped = nullptr);

#ifdef _WIN32
// The Windows batch converts in its own process: these ask the file in flight to stop as a stop
// signal does on Linux, and clear the request before the next file.
void requestStop();
void clearStopRequest();
#endif

// The text the report gives for an item that did not convert completely; `openStatus` is the
// library's reason when the document could not be opened, `pages` its page count.
std::string describeOutcome(const ItemOutcome& outcome, std::int32_t openStatus,
                            std::int32_t pages);

}  // namespace cli
