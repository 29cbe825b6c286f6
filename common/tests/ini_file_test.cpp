// The INI reader against real files with the layouts people actually write.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/IniFile.h"
#include "platform/utf.h"

namespace {

// Feeds real files to the INI reader: writeIni puts the exact bytes of a case on disk and returns
// the UTF-16 path to read, and utf16le builds the bytes of the UTF-16 case. The folder name
// carries the process id, so runs side by side do not overwrite each other's files; within a run,
// a repeated name replaces the earlier content.
std::u16string writeIni(const std::string& name, const std::string& bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  // The unnamed stream is closed at the end of this statement, so the bytes are in the file before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return platform::ToUtf16(path.string());
}

// Starts with the byte order mark FF FE, then stores each unit low byte first: '[' (0x005B)
// becomes 5B 00.
std::string utf16le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace

TEST(IniFile, PublisherSourceValues) {
  struct Case {
    const char* name;
    std::string content;
    int expected;
  };
  const Case cases[] = {
      {"plain", "[PubInfo]\nsrc=123\n", 123},
      {"case and blanks", "  [ pubinfo ]  \r\n\t SRC =  77 \r\n", 77},
      {"leading digits", "[PubInfo]\nsrc=12abc\n", 12},
      {"no digits", "[PubInfo]\nsrc=abc\n", 0},
      {"empty value", "[PubInfo]\nsrc=\n", 0},
      {"negative", "[PubInfo]\nsrc=-5\n", -5},
      {"quoted", "[PubInfo]\nsrc=\"42\"\n", 42},
      {"wraps like 32 bits", "[PubInfo]\nsrc=4294967297\n", 1},
      {"key in another section", "[Other]\nsrc=9\n[PubInfo]\nname=x\n", -1},
      {"key before any section", "src=9\n[PubInfo]\n", -1},
      {"first section wins", "[PubInfo]\nx=1\n[PubInfo]\nsrc=8\n", -1},
      {"first key wins", "[PubInfo]\nsrc=3\nsrc=4\n", 3},
      {"comment line", "[PubInfo]\n;src=5\nsrc=6\n", 6},
      {"utf8 bom", "\xEF\xBB\xBF[PubInfo]\nsrc=31\n", 31},
      {"utf16 bom", utf16le(u"[PubInfo]\r\nsrc=55\r\n"), 55},
      {"no final newline", "[PubInfo]\nsrc=88", 88},
      {"empty file", "", -1},
      {"binary junk", std::string("\0\x01\x02[PubInfo\0]=\n", 14), -1},
  };
  for (const Case& c : cases) {
    const std::u16string path = writeIni(c.name, c.content);
    EXPECT_EQ(IniFile::ReadInt(path, u"PubInfo", u"src", -1), c.expected) << c.name;
  }
  EXPECT_EQ(IniFile::ReadInt(u"/nonexistent/pub.ini", u"PubInfo", u"src", -1), -1);
  EXPECT_FALSE(IniFile::ReadString(u"/nonexistent/pub.ini", u"PubInfo", u"src"));
  EXPECT_EQ(IniFile::ReadString(writeIni("s", "[run]\nfile = a b.exe \n"), u"RUN", u"File"),
            u"a b.exe");
}
