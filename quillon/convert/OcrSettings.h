// Whether and how scanned pages are read as text: a setting of the run, like the output type.
#pragma once

#include <cstdint>
#include <string>

enum class OcrMode : std::uint8_t {
  Off,   // pages are taken as the PDF draws them
  Auto,  // pages that are pictures of text are read; a reading with little confidence is dropped
  On,    // also the scans that carry their own text layer, and every reading with words is kept
};

struct OcrSettings {
  OcrMode mode = OcrMode::Auto;
  std::string languages;  // the recognition models ("eng", "chi_sim+eng"); empty: the interface's
};
