// liblector.so (lector.dll on Windows), the recognition module: the engine behind lector's
// Recognizer and DetectLanguages, loaded by the front (Recognizer.cpp) only when a page is to be
// read, so that a program that reads no scan never maps Tesseract, Leptonica and the libraries they
// pull in (OpenMP among them). Tesseract reads the page with its LSTM engine only (the installed
// models carry nothing else). Leptonica finds the page's skew first: a scan turned by a degree or
// two keeps its words but loses the order of its columns, and deskewing restores it for a tenth of
// the recognition time.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "lector/EngineTable.h"
#include "platform/utf.h"

namespace lector {
namespace {

// Skews below this are left alone: rotating costs a resampling of the whole page for nothing.
constexpr float kMinSkewDegrees = 0.05f;

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

template <typename T>
struct ArrayDeleter {
  void operator()(T* p) const { delete[] p; }
};
using TextPtr = std::unique_ptr<char, ArrayDeleter<char>>;

PixPtr toPix(const GrayImage& image) {
  PixPtr pix(pixCreate(image.width, image.height, 8));
  if (!pix) return pix;
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride;
    l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < image.width; ++x) SET_DATA_BYTE(row, x, src[x]);
  }
  pixSetResolution(pix.get(), image.dpi, image.dpi);
  return pix;
}

// Leptonica turns the page clockwise by the angle about its centre, keeping its size: a box of
// the turned page goes back by turning its corners the other way.
PixelBox unrotate(const PixelBox& box, float degrees, float cx, float cy) {
  if (degrees == 0) return box;
  const double a = -degrees * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  PixelBox out{1e30f, 1e30f, -1e30f, -1e30f};
  const float xs[2] = {box.left, box.right}, ys[2] = {box.top, box.bottom};
  for (float x : xs) {
    for (float y : ys) {
      const double dx = x - cx, dy = y - cy;
      const auto px = static_cast<float>(cx + dx * c - dy * s);
      const auto py = static_cast<float>(cy + dx * s + dy * c);
      out.left = std::min(out.left, px);
      out.right = std::max(out.right, px);
      out.top = std::min(out.top, py);
      out.bottom = std::max(out.bottom, py);
    }
  }
  return out;
}

// Whether a word holds a letter or a digit. Rows of dots (a table of contents' leaders) and rules
// read as long words of low confidence that say nothing of how well the text was read.
bool hasLetterOrDigit(const std::u16string& text) {
  for (char16_t c : text) {
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
      return true;
    const bool punctuation = (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
                             (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20);
    if (c >= 0xC0 && !punctuation) return true;
  }
  return false;
}

struct CancelState {
  const std::function<bool()>* cancelled;
  bool fired = false;
};

bool cancelCallback(void* user, int) {
  auto* state = static_cast<CancelState*>(user);
  if (!state->fired && *state->cancelled && (*state->cancelled)()) state->fired = true;
  return state->fired;
}

struct Engine {
  tesseract::TessBaseAPI api;
};

// Leptonica prints its warnings and errors on stderr, which is the program's: every outcome
// reaches the caller as a result instead. On Windows it would also warn for every text line, as
// Tesseract hands each line over as a PNG image and the Leptonica built there has no PNG library
// (it takes the uncompressed form it falls back to, with the same pixels).
void quietLeptonica() {
  static std::once_flag once;
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

void* create(const char* modelFolder, const char* languages) {
  quietLeptonica();
  auto engine = std::make_unique<Engine>();
  // The engine's own messages (an image without a resolution, an empty page) are not ours to
  // print: every outcome reaches the caller as a result.
  std::vector<std::string> names{"debug_file"};
  std::vector<std::string> values{"/dev/null"};
  if (engine->api.Init(modelFolder, languages, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                       &values, false) != 0) {
    return nullptr;
  }
  engine->api.SetPageSegMode(tesseract::PSM_AUTO);
  return engine.release();
}

void destroy(void* handle) {
  std::unique_ptr<Engine> engine(static_cast<Engine*>(handle));
  engine->api.End();
}

RecognizeResult recognize(void* handle, const GrayImage& image,
                          const std::function<bool()>& cancelled, PageText* page) {
  *page = PageText{};
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
    return RecognizeResult::Failed;
  }
  PixPtr source = toPix(image);
  if (!source) return RecognizeResult::Failed;
  l_float32 angle = 0, confidence = 0;
  PixPtr straight(pixFindSkewAndDeskew(source.get(), 0, &angle, &confidence));
  float skew = 0;
  if (straight && std::fabs(angle) >= kMinSkewDegrees &&
      pixGetWidth(straight.get()) == image.width && pixGetHeight(straight.get()) == image.height) {
    // pixFindSkewAndDeskew hands back a copy when the angle is too small or uncertain.
    skew = angle;
  } else {
    straight = std::move(source);
  }
  if (!straight) return RecognizeResult::Failed;
  pixSetResolution(straight.get(), image.dpi, image.dpi);

  tesseract::TessBaseAPI& api = static_cast<Engine*>(handle)->api;
  api.SetImage(straight.get());
  api.SetSourceResolution(image.dpi);
  CancelState cancel{&cancelled};
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = cancelCallback;
  monitor.cancel_this = &cancel;
  const int status = api.Recognize(&monitor);
  if (cancel.fired) {
    api.Clear();
    return RecognizeResult::Cancelled;
  }
  if (status != 0) {
    api.Clear();
    return RecognizeResult::Failed;
  }

  const float cx = image.width / 2.0f, cy = image.height / 2.0f;
  double confidenceSum = 0;
  int counted = 0;
  int block = -1;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (it) {
    do {
      if (it->Empty(tesseract::RIL_WORD)) continue;
      if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) ++block;
      if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || page->lines.empty()) {
        Line line;
        line.block = std::max(block, 0);
        float rowHeight = 0, descenders = 0, ascenders = 0;
        it->RowAttributes(&rowHeight, &descenders, &ascenders);
        line.rowHeight = rowHeight;
        page->lines.push_back(std::move(line));
      }
      TextPtr text(it->GetUTF8Text(tesseract::RIL_WORD));
      if (!text || *text == '\0') continue;
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (!it->BoundingBox(tesseract::RIL_WORD, &x0, &y0, &x1, &y1)) continue;
      Word word;
      word.text = platform::ToUtf16(text.get());
      if (word.text.empty()) continue;
      word.confidence = it->Confidence(tesseract::RIL_WORD);
      word.box = unrotate(PixelBox{static_cast<float>(x0), static_cast<float>(y0),
                                   static_cast<float>(x1), static_cast<float>(y1)},
                          skew, cx, cy);
      if (hasLetterOrDigit(word.text)) {
        confidenceSum += word.confidence;
        ++counted;
      }
      ++page->words;
      page->lines.back().words.push_back(std::move(word));
    } while (it->Next(tesseract::RIL_WORD));
  }
  api.Clear();
  std::erase_if(page->lines, [](const Line& line) { return line.words.empty(); });
  for (Line& line : page->lines) {
    line.box = line.words.front().box;
    for (const Word& w : line.words) {
      line.box.left = std::min(line.box.left, w.box.left);
      line.box.top = std::min(line.box.top, w.box.top);
      line.box.right = std::max(line.box.right, w.box.right);
      line.box.bottom = std::max(line.box.bottom, w.box.bottom);
    }
    if (line.rowHeight <= 0) line.rowHeight = line.box.bottom - line.box.top;
  }
  page->meanConfidence = counted > 0 ? static_cast<float>(confidenceSum / counted) : 0.0f;
  page->skewDegrees = skew;
  return RecognizeResult::Ok;
}

std::string detectScript(const char* modelFolder, const GrayImage& image) {
  quietLeptonica();
  PixPtr pix = toPix(image);
  if (!pix) return {};
  // The detection model is one of the older engine's: it loads in a tenth of a second, small
  // beside the seconds a page's recognition takes, so it is not kept between pages.
  tesseract::TessBaseAPI api;
  std::vector<std::string> names{"debug_file"};
  std::vector<std::string> values{"/dev/null"};
  if (api.Init(modelFolder, "osd", tesseract::OEM_TESSERACT_ONLY, nullptr, 0, &names, &values,
               false) != 0) {
    return {};
  }
  api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
  api.SetImage(pix.get());
  api.SetSourceResolution(image.dpi);
  int degrees = 0;
  float orientationConfidence = 0, scriptConfidence = 0;
  const char* script = nullptr;
  const bool found =
      api.DetectOrientationScript(&degrees, &orientationConfidence, &script, &scriptConfidence);
  std::string name = found && script != nullptr ? script : "";
  api.End();
  return name;
}

constexpr EngineTable kTable{kEngineTableVersion, create, destroy, recognize, detectScript};

}  // namespace
}  // namespace lector

#ifdef _WIN32
#define LECTOR_EXPORT extern "C" __attribute__((dllexport))
#else
#define LECTOR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

LECTOR_EXPORT const lector::EngineTable* lector_engine_table() { return &lector::kTable; }
