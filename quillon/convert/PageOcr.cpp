// Word processors lay recognised text out in a face they have: Times New Roman for Latin text
// (every word processor has it or its metric twin), SimSun for Chinese. The size comes from the
// line's row height (descender to ascender), which is the font size to a few per cent.
#include "quillon/convert/PageOcr.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lector/LineText.h"
#include "lector/Recognizer.h"

namespace quillon::convert {
namespace {

constexpr const char* kLatinFace = "Times New Roman";
constexpr const char* kChineseFace = "SimSun";

// Recognisers are kept for the next page: loading the models takes a fifth to half a second, a
// page several seconds. A page holds one through a lease while it is read.
#ifdef _WIN32
// MinGW's libstdc++ runs thread_local destructors from a thread-exit key of winpthreads, beside
// the key that frees the thread's emulated TLS, in no set order: a recogniser held in one crashed
// quillon-cli as its page thread ended. On Windows the idle recognisers wait in one pool instead,
// as many as pages were ever read at once, until the process ends; a page takes one of its
// languages or makes one (a failed start is tried again by the next page).
class RecognizerPool {
 public:
  std::unique_ptr<lector::Recognizer> take(const std::string& languages) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      const auto it = std::find_if(m_idle.begin(), m_idle.end(),
                                   [&](const auto& r) { return r->languages() == languages; });
      if (it != m_idle.end()) {
        std::unique_ptr<lector::Recognizer> taken = std::move(*it);
        m_idle.erase(it);
        return taken;
      }
    }
    return lector::Recognizer::create(languages);
  }
  void give(std::unique_ptr<lector::Recognizer> recognizer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(recognizer));
  }

 private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<lector::Recognizer>> m_idle;
};

// Never destroyed: a page thread left running as the process ends may still give one back.
RecognizerPool& pool() {
  static RecognizerPool* const p = new RecognizerPool;
  return *p;
}

class RecognizerLease {
 public:
  explicit RecognizerLease(const std::string& languages) : m_owned(pool().take(languages)) {}
  ~RecognizerLease() {
    if (m_owned) pool().give(std::move(m_owned));
  }
  RecognizerLease(const RecognizerLease&) = delete;
  RecognizerLease& operator=(const RecognizerLease&) = delete;
  lector::Recognizer* get() const { return m_owned.get(); }

 private:
  std::unique_ptr<lector::Recognizer> m_owned;
};
#else
// One recogniser per thread for the languages last asked for.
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

class RecognizerLease {
 public:
  explicit RecognizerLease(const std::string& languages) : m_recognizer(recognizerFor(languages)) {}
  RecognizerLease(const RecognizerLease&) = delete;
  RecognizerLease& operator=(const RecognizerLease&) = delete;
  lector::Recognizer* get() const { return m_recognizer; }

 private:
  lector::Recognizer* m_recognizer;
};
#endif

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
  std::optional<RecognizerLease> lease;  // for `languages` once they are known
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
    if (!reading->lease) reading->lease.emplace(reading->languages);
    lector::Recognizer* recognizer = reading->lease->get();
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
  Reading reading{OcrLanguages(settings), {}, &stopping, 0, {}};
  if (!reading.languages.empty()) {
    reading.lease.emplace(reading.languages);
    if (reading.lease->get() == nullptr) return outcome;
  }
  // A page read for its text alone drew one-pixel stand-ins of its pictures, whose resolution
  // says nothing of the scan's: it is read at the most the reader takes.
  const float ownDpi = ink.fImageDpi >= 1.0f ? ink.fImageDpi : static_cast<float>(kMaxOcrDpi);
  const int dpi = std::clamp(static_cast<int>(std::lround(ownDpi)), kMinOcrDpi, kMaxOcrDpi);
  reading.dpi = dpi;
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
