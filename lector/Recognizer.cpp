// lector's front, linked into the programs: the model files and the default languages are its
// own, and the engine is the module liblector.so (lector.dll on Windows; Engine.cpp), opened the
// first time a page is to be read. Loading Tesseract with the program cost every start ~10 ms for
// its libraries, and a restart of the program for the OpenMP thread limit ~6 ms more, while most
// files hold no scan.
#include "lector/Recognizer.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "lector/EngineTable.h"
#include "platform/library_path.h"
#include "platform/utf.h"

namespace lector {
namespace {

// Looked for beside the program's own libraries (platform/library_path.h).
#ifdef _WIN32
constexpr const char* kModuleName = "lector.dll";
#else
constexpr const char* kModuleName = "liblector.so";
#endif

// Linux reads the models Debian's tesseract-ocr-* packages install; a Windows copy of the program
// carries its own, in the folder "tessdata" beside its libraries.
const std::string& modelFolder() {
#ifdef _WIN32
  static const std::string folder = platform::ShippedLibraryPath("tessdata");
#else
  static const std::string folder = "/usr/share/tesseract-ocr/5/tessdata";
#endif
  return folder;
}

// The same folder as Tesseract opens its files, with the C runtime's fopen.
const char* engineModelFolder() {
  static const std::string folder = platform::PathForCLibrary(modelFolder());
  return folder.c_str();
}

const EngineTable* loadEngine() {
  // Linux: Tesseract's OpenMP runtime reads its thread limit once, as it loads: with threads of its
  // own it spins on busy cores and reads a page 4 to 8 times slower. Pages run in parallel instead,
  // each read by one thread. A limit the user set is kept. The environment changes on a page
  // thread while others may read it: glibc's setenv of a new name puts a copy in place of the
  // array, and the first time (the programs set no other variable) the old one is the start-up
  // environment, never freed, so a reader already in it reads on safely. The Windows engine is
  // built without OpenMP.
#ifndef _WIN32
  ::setenv("OMP_THREAD_LIMIT", "1", 0);
#endif
  void* module = platform::OpenShippedLibrary(kModuleName);
  if (module == nullptr) return nullptr;
  using Entry = const EngineTable* (*)();
  const auto entry = reinterpret_cast<Entry>(platform::LibrarySymbol(module, LECTOR_ENGINE_ENTRY));
  const EngineTable* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->version != kEngineTableVersion) {
    platform::CloseLibrary(module);
    return nullptr;
  }
  // Never closed: Tesseract and its runtime are not made to be unloaded from a running process.
  return table;
}

// The module's table, loaded by whichever thread needs it first; null when it is missing or
// cannot be loaded, and then for the rest of the process.
const EngineTable* engine() {
  static std::once_flag once;
  static const EngineTable* table = nullptr;
  std::call_once(once, [] { table = loadEngine(); });
  return table;
}

}  // namespace

struct Recognizer::Engine {
  const EngineTable* table;
  void* handle;
};

std::unique_ptr<Recognizer> Recognizer::create(const std::string& languages) {
  if (!LanguagesInstalled(languages)) return nullptr;
  const EngineTable* table = engine();
  if (table == nullptr) return nullptr;
  void* handle = table->create(engineModelFolder(), languages.c_str());
  if (handle == nullptr) return nullptr;
  auto owned = std::unique_ptr<Engine>(new Engine{table, handle});
  return std::unique_ptr<Recognizer>(new Recognizer(std::move(owned), languages));
}

Recognizer::Recognizer(std::unique_ptr<Engine> engine, std::string languages)
    : m_engine(std::move(engine)), m_languages(std::move(languages)) {}

Recognizer::~Recognizer() { m_engine->table->destroy(m_engine->handle); }

RecognizeResult Recognizer::recognize(const GrayImage& image,
                                      const std::function<bool()>& cancelled, PageText* page) {
  return m_engine->table->recognize(m_engine->handle, image, cancelled, page);
}

bool EngineBuiltIn() { return true; }

bool LanguagesInstalled(const std::string& languages) {
  if (languages.empty() || languages.back() == '+') return false;
  std::stringstream list(languages);
  std::string name;
  while (std::getline(list, name, '+')) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    std::error_code ec;
    // Through UTF-16: a Windows path from a std::string would be read in the ANSI code page.
    if (!std::filesystem::is_regular_file(
            std::filesystem::path(platform::ToUtf16(modelFolder())) / (name + ".traineddata"),
            ec)) {
      return false;
    }
  }
  return true;
}

std::string DetectLanguages(const GrayImage& image) {
  constexpr const char* kFallback = "eng";
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
      !LanguagesInstalled("osd")) {
    return kFallback;
  }
  const EngineTable* table = engine();
  if (table == nullptr) return kFallback;
  if (table->detectScript(engineModelFolder(), image) == "Han" && LanguagesInstalled("chi_sim")) {
    return "chi_sim";
  }
  return kFallback;
}

}  // namespace lector
