// lector without an engine, for builds that have no Tesseract (the Windows cross build): no
// models are installed, so no Recognizer is ever made and scanned pages keep their picture only.
#include "lector/Recognizer.h"

namespace lector {

struct Recognizer::Engine {};

std::unique_ptr<Recognizer> Recognizer::create(const std::string&) { return nullptr; }

Recognizer::Recognizer(std::unique_ptr<Engine> engine, std::string languages)
    : m_engine(std::move(engine)), m_languages(std::move(languages)) {}

Recognizer::~Recognizer() = default;

RecognizeResult Recognizer::recognize(const GrayImage&, const std::function<bool()>&, PageText*) {
  return RecognizeResult::Failed;
}

bool EngineBuiltIn() { return false; }

bool LanguagesInstalled(const std::string&) { return false; }

std::string DetectLanguages(const GrayImage&) { return "eng"; }

}  // namespace lector
