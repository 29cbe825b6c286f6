// What passes between lector's front (Recognizer.cpp, linked into the programs) and the
// recognition module liblector.so or lector.dll (Engine.cpp, the only code linked with Tesseract
// and Leptonica), which the front opens through platform when the first page to read turns up. The
// module exports one C function that hands back this table. Both sides are built together from this
// header, with the same compiler and standard library, so the table carries C++ types; its
// version stops a module of another build from being used.
#pragma once

#include <functional>
#include <string>

#include "lector/Recognizer.h"

namespace lector {

// Raised whenever a field of the table changes its meaning.
constexpr int kEngineTableVersion = 1;

struct EngineTable {
  int version;
  // An engine on the models of `languages` in `modelFolder`, or null when it cannot start.
  void* (*create)(const char* modelFolder, const char* languages);
  void (*destroy)(void* engine);
  RecognizeResult (*recognize)(void* engine, const GrayImage& image,
                               const std::function<bool()>& cancelled, PageText* page);
  // The script orientation and script detection (the model "osd" in `modelFolder`) finds on
  // `image`, such as "Han" or "Latin"; empty when the detection cannot run or finds none.
  std::string (*detectScript)(const char* modelFolder, const GrayImage& image);
};

}  // namespace lector

// The module's one exported symbol.
#define LECTOR_ENGINE_ENTRY "lector_engine_table"
extern "C" const lector::EngineTable* lector_engine_table();
