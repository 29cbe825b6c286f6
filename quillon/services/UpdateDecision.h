// What a newer server version leads to, compared half by half as unsigned 16-bit numbers: a newer
// major version is downloaded at once, a newer minor version of the same major one after a
// question, anything else is left alone.
#pragma once

#include <cstdint>

enum class UpdateDecision { None, Ask, Download };

UpdateDecision DecideUpdate(std::int32_t localVersion, std::int32_t serverVersion);
