// The output naming rule shared by every convertor: output folder + the PDF's file name without
// its last four characters (".pdf" is assumed, not checked) + the convertor's own suffix.
#pragma once

#include <string>

#include "common/paths.h"
#include "quillon/convert/Convertor.h"

// Appends '/' to `pszOutFolder` (a buffer of kMaxPath code units) unless it already ends with '/'
// or '\\', then writes folder + base name into `pszBase` (kMaxPath code units, zero-terminated).
// The file name is what follows the last '/' of `pszPdfPath` (the whole path when there is none).
// A name of four characters or fewer is kept whole rather than cut to nothing.
// Returns false, with `pszBase` empty, when the folder is empty (there is nowhere to write) or the
// result would not fit in kMaxPath code units with room for a suffix of `suffixLength` characters.
bool MakeOutputBase(const char16_t* pszPdfPath, char16_t* pszOutFolder, char16_t* pszBase,
                    int suffixLength);

// The full output path for `type`: "<folder>/<base>.docx", "<folder>/<base>.txt", or for JPEG the
// file of page `nPage` (1-based), "<folder>/<base>_页面_<nPage, at least four digits>.jpg".
// Every convertor names its files here. Empty (with the folder as MakeOutputBase leaves it) when
// MakeOutputBase refuses or the type has no output.
std::u16string MakeOutputPath(const char16_t* pszPdfPath, char16_t* pszOutFolder, OutputType type,
                              int nPage = 1);
// The JPEG file of page `nNumber` (1-based) for a prefix of MakeOutputBase.
std::u16string JpegPageFileName(const char16_t* pszPrefix, int nNumber);
// The folder a run writes into, zero-terminated in `folder`: `chosen` when given, else the settings
// file's output folder; empty when neither names one or `chosen` is over kMaxPath - 1 code units.
void FillOutputFolder(const std::u16string& chosen, char16_t (&folder)[kMaxPath]);

// The suffix lengths MakeOutputBase must leave room for.
constexpr int kJpegMinSuffixLength = 12;  // "_页面_0001.jpg"
