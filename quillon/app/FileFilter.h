// The open-file dialog's filter. The resource pack keeps it in the pipe form
// "Name|pattern|Name|pattern||" (patterns separated by ';'); Qt's dialog takes
// "Name (pattern pattern);;Name (pattern)". A name that already shows its patterns in brackets
// keeps its text; an entry without a name or pattern is dropped.
#pragma once

#include <string>
#include <string_view>

std::u16string QtFilterFromPipeFilter(std::u16string_view pipeFilter);
