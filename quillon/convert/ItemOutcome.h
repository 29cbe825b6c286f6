// What a conversion run made of each queued item, recorded by the job beside its events so that
// callers read the truth instead of guessing from the files in the output folder.
#pragma once

#include <cstdint>
#include <vector>

enum class ItemResult : std::uint8_t {
  NotReached,   // the run ended before the item's turn: nothing touched
  Converted,    // every page of the range is in the output
  OpenFailed,   // the document could not be opened: nothing written
  PagesFailed,  // written, without the pages listed in failedPages
  WriteFailed,  // the output could not be created or written whole: nothing new under its name
  NoOutput,     // an empty range, no convertor for the output type, or no memory for the page list
  Stopped,      // a stop cut it short: the pages converted before it are in the output
  Abandoned,    // the PDF library had not returned when the run was stopped: nothing written
};

enum class PageFault : std::uint8_t {
  Load,     // the page could not be read from the document
  Convert,  // it was read, but could not be turned into output (render, encode)
  Write,    // its output could not be written
};

struct PageFailure {
  std::int32_t page = 0;  // 1-based page number in the document
  PageFault fault = PageFault::Load;

  bool operator==(const PageFailure&) const = default;
};

// What text recognition made of a page that looked scanned.
enum class OcrResult : std::uint8_t {
  Recognised,  // its recognised lines stand in the page's place
  Dropped,     // read, but with too little confidence (another script) or too few words (a
               // photograph, a cover): kept as it was
  Failed,      // could not be rendered or read: kept as it was
};

struct OcrPage {
  std::int32_t page = 0;  // 1-based page number in the document
  OcrResult result = OcrResult::Recognised;
  float confidence = 0;  // the words' mean, 0..100
  std::int32_t words = 0;

  bool operator==(const OcrPage&) const = default;
};

struct ItemOutcome {
  ItemResult result = ItemResult::NotReached;
  std::int32_t pagesConverted = 0;  // pages handed to the convertor that made it into the output
  std::vector<PageFailure> failedPages;  // in page order
  std::vector<OcrPage> ocrPages;         // the pages text recognition was tried on, in page order
};

// The outcome of a convertor, known after EndDoc.
enum class OutputResult : std::uint8_t {
  Written,       // the output exists whole under its final name (possibly without failed pages)
  CreateFailed,  // no output could be begun: missing or read-only folder, name too long
  WriteFailed,   // a write or the final rename failed: nothing new under the final name
};
