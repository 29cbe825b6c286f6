// quillon.cfg: the settings store, a binary file of numbered records (layout in
// ConfigFileFormat.h). Every operation opens the file, loads the whole image, reads or changes it,
// writes it back when it changed, and closes it, so nothing is cached between calls and any thread
// or process may call at any time. Readers share the file; a writer holds it alone from load to
// write-back. A conflicting open is retried every 200 ms, up to 1000 attempts.
//
// Failures never throw: reads return 0 (absent), writes return 0 and change nothing.
#pragma once

#include <cstdint>
#include <string>

#include "quillon/services/ConfigFileFormat.h"

namespace ConfigFile {

// True when the file holds a valid image whose mark's upper half is 1.
bool IsInitialised(const std::u16string& path);
// Sets the mark (building a fresh image when the file holds none). True when written.
bool MarkInitialised(const std::u16string& path);

// Copies record `id` into `dest` when it exists and fits `capacity`; returns its size, else 0
// (dest untouched).
int ReadRecord(const std::u16string& path, std::uint32_t id, void* dest, std::uint32_t capacity);
// Adds or overwrites record `id` in place. Returns the image's total size, 0 when the file could
// not be opened or written. A new record beyond the 100th is dropped (the image is rewritten
// unchanged).
int WriteRecord(const std::u16string& path, std::uint32_t id, std::uint32_t size, const void* src);

// Clears `capacityBytes` of dest, then copies record 5 there when it fits. Returns its size or 0.
int ReadOutputFolder(const std::u16string& path, char16_t* dest, std::uint32_t capacityBytes);
// Stores `folder` as record 5 (520 bytes, zero-padded); a longer folder is stored as all zeros.
void WriteOutputFolder(const std::u16string& path, const char16_t* folder);

// On a file that is not initialised: deletes it, marks a fresh image, creates <documents>/Quillon
// and stores it with output type 0 and prompt 1. False (doing nothing) when already initialised.
bool ApplyFirstRunDefaults(const std::u16string& path);

// The process-wide settings path, set once at start-up.
const std::u16string& ProcessPath();
void SetProcessPath(std::u16string path);
// <application data>/Wrenfield/Quillon/quillon.cfg; the folder is created. Empty on failure.
std::u16string DefaultPath();

// How long a conflicting open is retried. Tests shorten it; the program keeps 200 ms x 1000.
struct RetryPolicy {
  int attempts = 1000;
  int delayMs = 200;
};
void SetRetryPolicy(RetryPolicy policy);

}  // namespace ConfigFile
