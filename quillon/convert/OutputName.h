// The output naming rule shared by every convertor: output folder + the PDF's file name without
// its last four characters (".pdf" is assumed, not checked) + the convertor's own suffix.
#pragma once

// Appends '/' to `pszOutFolder` (a buffer of 260 code units) unless it already ends with '/' or
// '\\', then writes folder + base name into `pszBase` (260 code units, zero-terminated).
// The file name is what follows the last '/' of `pszPdfPath` (the whole path when there is none).
// A name of four characters or fewer is kept whole rather than cut to nothing.
// Returns false, with `pszBase` empty, when the folder is empty (there is nowhere to write) or the
// result would not fit in 260 code units with room for a suffix of `suffixLength` characters.
bool MakeOutputBase(const char16_t* pszPdfPath, char16_t* pszOutFolder, char16_t* pszBase,
                    int suffixLength);
