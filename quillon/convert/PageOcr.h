// Text recognition of one loaded page, on the thread that loaded it: a page that folium finds to
// be a picture of text is rendered in grey at its scan's resolution, read by lector, and its
// words, boxed back onto the page, become the page's lines in place of the picture, so every
// output reads them as the PDF's own text. Each thread keeps its own recogniser for the item.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "folium/folium.h"
#include "quillon/convert/ItemOutcome.h"
#include "quillon/convert/OcrSettings.h"

namespace quillon::convert {

// Below this mean word confidence a reading is taken for noise: a photograph, or a script the
// models do not know (a Russian page read with English models averaged 38, real text 90 and more).
constexpr float kMinOcrConfidence = 60.0f;
// A page read as fewer words than this is a photograph or a cover with a title on it: its picture
// says more than its words, and it stays a picture (a cover read 16 words at confidence 94).
constexpr std::int32_t kMinOcrWords = 20;
// Scans are read at their own resolution, but not above this (finer costs time and gains
// nothing) nor below the second (a coarse scan still reads better enlarged).
constexpr int kMaxOcrDpi = 300;
constexpr int kMinOcrDpi = 150;

// The models to use: the setting's, or those of the interface's language (the locale of the
// process, LC_ALL / LC_MESSAGES / LANG). Empty when neither names a language: each page is then
// read with the models of the script it is written in.
std::string OcrLanguages(const OcrSettings& settings);

// Reads page `number` of `doc` (which loaded *page) when it looks scanned; *page may change to
// the page's new record. Nothing when the page is not one to read or the mode is off.
// `stopping` is asked while the engine works; `starting`, when set, is called once the page is
// found to be one to read, before the engine starts. Never throws except std::bad_alloc.
std::optional<OcrPage> RecognizePage(vel_IPdfDoc* doc, std::int32_t number, stPdfPage** page,
                                     const OcrSettings& settings,
                                     const std::function<bool()>& stopping,
                                     const std::function<void()>& starting = {});

}  // namespace quillon::convert
