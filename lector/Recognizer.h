// lector: text recognition of scanned pages, over Tesseract. The only code that sees a Tesseract
// or Leptonica header; it takes grey pixels and gives back words with their boxes, line by line
// in reading order, so the rest of the program knows nothing of the engine. Qt-free.
//
// A Recognizer is used by one thread at a time; pages go in parallel on one Recognizer per thread.
// The engine itself is the module liblector.so (lector.dll) beside the program's libraries, loaded
// once, by the first Recognizer::create or DetectLanguages, on Linux after OMP_THREAD_LIMIT=1 is
// set in the environment when it is not set (its OpenMP threads spin otherwise);
// LanguagesInstalled, DefaultLanguages and LineText never load it. A missing or unloadable module
// is an engine that cannot start. No entry point throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lector {

// Eight-bit grey pixels, top row first, `stride` bytes from one row to the next. Borrowed.
struct GrayImage {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  int dpi = 300;  // the resolution the page was rendered at
};

// A box in the pixels of the image given to recognize(), y growing downwards.
struct PixelBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct Word {
  std::u16string text;
  PixelBox box;
  float confidence = 0;  // 0..100
};

struct Line {
  std::vector<Word> words;
  PixelBox box;
  float rowHeight = 0;  // pixels from the descender line to the ascender line: the font's size
  int block = 0;        // lines of one block (a column, a caption) share the number
};

struct PageText {
  std::vector<Line> lines;   // in reading order
  float meanConfidence = 0;  // over the words with a letter or digit, 0 when there are none
  int words = 0;
  float skewDegrees = 0;  // what deskewing turned the image by before recognition
};

enum class RecognizeResult { Ok, Cancelled, Failed };

class Recognizer {
 public:
  // Loads the models of `languages` ("eng", "chi_sim+eng": Tesseract's names joined by '+'). Null
  // when one is not installed or the engine cannot start.
  static std::unique_ptr<Recognizer> create(const std::string& languages);
  ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  const std::string& languages() const { return m_languages; }

  // Deskews `image` and recognises it into *page. `cancelled` is asked while the engine works;
  // true ends it with Cancelled. Failed when the image is empty or the engine gave up.
  RecognizeResult recognize(const GrayImage& image, const std::function<bool()>& cancelled,
                            PageText* page);

 private:
  struct Engine;
  explicit Recognizer(std::unique_ptr<Engine> engine, std::string languages);
  std::unique_ptr<Engine> m_engine;
  std::string m_languages;
};

// Whether this build has the recognition engine at all (builds without Tesseract have none).
bool EngineBuiltIn();

// Whether every model of `languages` is installed.
bool LanguagesInstalled(const std::string& languages);

// The models to read a page with when the user chose none: the interface's language (a locale
// name such as "zh_CN.UTF-8", "zh_TW", "en_GB") and English where that helps. Simplified Chinese
// alone reads the Latin words inside Chinese text as well as with English added, in less time.
// Empty when the locale names no language ("", "C", "POSIX"): each page's script then decides
// (DetectLanguages).
std::string DefaultLanguages(const std::string& locale);

// The models for the script `image` is written in, found by Tesseract's orientation and script
// detection: "chi_sim" for Han (the detection cannot tell the simplified from the traditional
// forms; the simplified model reads most traditional characters too), "eng" for Latin and for
// every script without an installed model, or when the detection model is missing or unsure.
std::string DetectLanguages(const GrayImage& image);

}  // namespace lector
