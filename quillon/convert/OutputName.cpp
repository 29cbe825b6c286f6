// MakeOutputBase: plain code-unit arithmetic on the fixed path buffers (kMaxPath code units).
#include "quillon/convert/OutputName.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/folders.h"
#include "platform/utf.h"
#include "quillon/services/ConfigFile.h"

bool MakeOutputBase(const char16_t* pszPdfPath, char16_t* pszOutFolder, char16_t* pszBase,
                    int suffixLength) {
  if (pszBase == nullptr) return false;
  pszBase[0] = u'\0';
  if (pszPdfPath == nullptr || pszOutFolder == nullptr || suffixLength < 0) return false;
  std::size_t folderLength = platform::BoundedLength(pszOutFolder, kMaxPath);
  if (folderLength == 0 || folderLength >= kMaxPath) return false;
  const char16_t last = pszOutFolder[folderLength - 1];
  if (last != u'/' && last != u'\\') {
    if (folderLength + 1 >= kMaxPath) return false;
    pszOutFolder[folderLength++] = u'/';
    pszOutFolder[folderLength] = u'\0';
  }

  const std::u16string_view path(pszPdfPath, platform::BoundedLength(pszPdfPath, kMaxPath));
  // Windows paths may use either separator.
  const std::size_t slash = path.find_last_of(platform::kPathSeparators);
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  if (name.size() > 4) name.remove_suffix(4);

  if (folderLength + name.size() + static_cast<std::size_t>(suffixLength) >= kMaxPath) {
    return false;
  }
  std::memcpy(pszBase, pszOutFolder, folderLength * sizeof(char16_t));
  std::memcpy(pszBase + folderLength, name.data(), name.size() * sizeof(char16_t));
  pszBase[folderLength + name.size()] = u'\0';
  return true;
}

std::u16string JpegPageFileName(const char16_t* pszPrefix, int nNumber) {
  char digits[16];
  // Four is a minimum width: 7 gives "0007", 12345 keeps its five digits.
  std::snprintf(digits, sizeof digits, "%04d", nNumber);
  std::u16string name = pszPrefix != nullptr ? pszPrefix : u"";
  name += u"_页面_";
  for (const char* p = digits; *p != '\0'; ++p) name += static_cast<char16_t>(*p);
  name += u".jpg";
  return name;
}

std::u16string MakeOutputPath(const char16_t* pszPdfPath, char16_t* pszOutFolder, OutputType type,
                              int nPage) {
  const char16_t* suffix = type == kOutputDocx ? u".docx" : type == kOutputText ? u".txt" : nullptr;
  // Past this check a null suffix can only mean JPEG.
  if (suffix == nullptr && type != kOutputJpeg) return {};
  const int suffixLength = suffix != nullptr
                               ? static_cast<int>(std::char_traits<char16_t>::length(suffix))
                               : kJpegMinSuffixLength;
  char16_t base[kMaxPath] = {};
  if (!MakeOutputBase(pszPdfPath, pszOutFolder, base, suffixLength)) return {};
  if (suffix == nullptr) return JpegPageFileName(base, nPage);
  return std::u16string(base) + suffix;
}

void FillOutputFolder(const std::u16string& chosen, char16_t (&folder)[kMaxPath]) {
  std::fill(std::begin(folder), std::end(folder), u'\0');
  if (!chosen.empty()) {
    // A folder that does not fit is refused, never written to under a shortened name: an empty
    // folder fails every item with nowhere to write.
    if (chosen.size() <= static_cast<std::size_t>(kMaxPath - 1)) chosen.copy(folder, chosen.size());
  } else {
    ConfigFile::ReadOutputFolder(ConfigFile::ProcessPath(), folder, sizeof folder);
  }
}
