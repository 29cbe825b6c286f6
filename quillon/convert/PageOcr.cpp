// Word processors lay recognised text out in a face they have: Times New Roman for Latin text
// (every word processor has it or its metric twin), SimSun for Chinese. The size comes from the
// line's row height (descender to ascender), which is the font size to a few per cent.
#include "quillon/convert/PageOcr.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "lector/LineText.h"
#include "lector/Recognizer.h"

namespace quillon::convert {
namespace {

constexpr const char* kLatinFace = "Times New Roman";
constexpr const char* kChineseFace = "SimSun";

// One recogniser per thread for the languages last asked for: loading the models takes a fifth
// to half a second, a page several seconds.
lector::Recognizer* recognizerFor(const std::string& languages) {
  thread_local std::unique_ptr<lector::Recognizer> recognizer;
  thread_local std::string loaded;
  thread_local bool failed = false;
  if (loaded != languages || (recognizer == nullptr && !failed)) {
    recognizer.reset();
    loaded = languages;
    recognizer = lector::Recognizer::create(languages);
    failed = recognizer == nullptr;
  }
  return recognizer.get();
}

bool wanted(std::int32_t kind, OcrMode mode) {
  switch (mode) {
    case OcrMode::Off: return false;
    case OcrMode::Auto: return kind == kPdfPageScan;
    case OcrMode::On: return kind == kPdfPageScan || kind == kPdfPageTextLayer;
  }
  return false;
}

struct Reading {
  std::string languages;  // empty: the page's script decides, once its pixels are there
  const std::function<bool()>* stopping;
  int dpi;
  lector::PageText text;
  lector::RecognizeResult result = lector::RecognizeResult::Failed;
  float left = 0, top = 0;
};

int readRows(void* user, const std::uint8_t* gray, std::int32_t width, std::int32_t height,
             std::ptrdiff_t stride, float left, float top) {
  auto* reading = static_cast<Reading*>(user);
  reading->left = left;
  reading->top = top;
  try {
    const lector::GrayImage image{gray, width, height, stride, reading->dpi};
    if (reading->languages.empty()) reading->languages = lector::DetectLanguages(image);
    lector::Recognizer* recognizer = recognizerFor(reading->languages);
    if (recognizer == nullptr) return 0;
    reading->result = recognizer->recognize(image, *reading->stopping, &reading->text);
  } catch (...) {
    reading->result = lector::RecognizeResult::Failed;
  }
  return reading->result == lector::RecognizeResult::Ok ? 1 : 0;
}

}  // namespace

std::string OcrLanguages(const OcrSettings& settings) {
  if (!settings.languages.empty()) return settings.languages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return lector::DefaultLanguages(value);
  }
  return lector::DefaultLanguages("");
}

std::optional<OcrPage> RecognizePage(vel_IPdfDoc* doc, std::int32_t number, stPdfPage** page,
                                     const OcrSettings& settings,
                                     const std::function<bool()>& stopping,
                                     const std::function<void()>& starting) {
  if (settings.mode == OcrMode::Off || *page == nullptr) return std::nullopt;
  stPdfInk ink{};
  if (GetPageInk(*page, &ink) == 0) return std::nullopt;
  const std::int32_t kind =
      PdfPageKindOf(&ink, (*page)->right - (*page)->left, (*page)->bottom - (*page)->top);
  if (!wanted(kind, settings.mode)) return std::nullopt;
  if (starting) starting();

  OcrPage outcome;
  outcome.page = number;
  outcome.result = OcrResult::Failed;
  std::string languages = OcrLanguages(settings);
  if (!languages.empty() && recognizerFor(languages) == nullptr) return outcome;
  // A page read for its text alone drew one-pixel stand-ins of its pictures, whose resolution
  // says nothing of the scan's: it is read at the most the reader takes.
  const float ownDpi = ink.fImageDpi >= 1.0f ? ink.fImageDpi : static_cast<float>(kMaxOcrDpi);
  const int dpi = std::clamp(static_cast<int>(std::lround(ownDpi)), kMinOcrDpi, kMaxOcrDpi);
  Reading reading{std::move(languages), &stopping, dpi, {}};
  const int rendered = RenderPageGray(doc, number, dpi, readRows, &reading);
  if (reading.result == lector::RecognizeResult::Cancelled) return std::nullopt;
  if (rendered == 0) return outcome;
  outcome.confidence = reading.text.meanConfidence;
  outcome.words = reading.text.words;
  const bool keep = settings.mode == OcrMode::On
                        ? reading.text.words > 0
                        : outcome.confidence >= kMinOcrConfidence && outcome.words >= kMinOcrWords;
  if (!keep) {
    outcome.result = OcrResult::Dropped;
    return outcome;
  }

  const float scale = 72.0f / static_cast<float>(dpi);
  std::vector<std::u16string> texts;
  texts.reserve(reading.text.lines.size());
  std::vector<stPdfTextLine> lines;
  lines.reserve(reading.text.lines.size());
  for (const lector::Line& line : reading.text.lines) {
    texts.push_back(lector::LineText(line));
    const std::u16string& text = texts.back();
    if (text.empty()) continue;
    const bool chinese = std::any_of(text.begin(), text.end(), lector::IsUnspacedChar);
    stPdfTextLine out{};
    out.left = reading.left + line.box.left * scale;
    out.top = reading.top + line.box.top * scale;
    out.right = reading.left + line.box.right * scale;
    out.bottom = reading.top + line.box.bottom * scale;
    // Half points, as a word processor sizes text.
    out.dSize = std::max(1.0, std::round(static_cast<double>(line.rowHeight) * scale * 2) / 2);
    out.pszFont = chinese ? kChineseFace : kLatinFace;
    out.nFlags = chinese ? 0u : static_cast<std::uint32_t>(kPdfTextSerif);
    out.pChars = text.data();
    out.nChars = static_cast<std::int32_t>(text.size());
    lines.push_back(out);
  }
  if (SetPageTextLines(doc, page, lines.data(), static_cast<std::int32_t>(lines.size())) == 0) {
    return outcome;
  }
  outcome.result = OcrResult::Recognised;
  return outcome;
}

}  // namespace quillon::convert
