// Small, hand-made PDF files for the engine's tests: each page is a content stream over two
// standard fonts (F1 "ABCDEF+Helvetica", F2 Times-Bold; F3 is Helvetica whose "A" maps to
// U+1F600, beyond the basic plane), written with an exact cross-reference
// table. A page may instead be a hole in the page tree (a Pages node counting one page and
// holding none), which MuPDF refuses to load while the pages after it still load.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace testpdf {

struct Page {
  std::string content;  // PDF content stream operators
  bool hole = false;
  std::string mediaBox = "0 0 595 842";
};

// One line of text at (x, y) in PDF user space (y up from the bottom of an A4 page).
inline std::string Text(double x, double y, const std::string& text, const char* font = "F1",
                        double size = 12) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "BT /%s %g Tf %g %g Td (", font, size, x, y);
  return std::string(buf) + text + ") Tj ET\n";
}

inline std::string Build(const std::vector<Page>& pages, bool breakXref = false) {
  std::map<int, std::string> objects;
  objects[1] = "<</Type/Catalog/Pages 2 0 R>>";
  objects[3] = "<</Type/Font/Subtype/Type1/BaseFont/ABCDEF+Helvetica>>";
  objects[4] = "<</Type/Font/Subtype/Type1/BaseFont/Times-Bold>>";
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def "
      "1 begincodespacerange <00> <FF> endcodespacerange "
      "1 beginbfchar <41> <D83DDE00> endbfchar endcmap "
      "CMapName currentdict /CMap defineresource pop end end";
  objects[5] = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/ToUnicode 6 0 R>>";
  objects[6] = "<</Length " + std::to_string(cmap.size()) + ">>stream\n" + cmap + "\nendstream";
  std::string kids;
  int next = 7;
  for (const Page& page : pages) {
    if (page.hole) {
      objects[next] = "<</Type/Pages/Parent 2 0 R/Count 1/Kids[]>>";
      kids += std::to_string(next) + " 0 R ";
      next += 1;
      continue;
    }
    objects[next] = "<</Type/Page/Parent 2 0 R/MediaBox[" + page.mediaBox +
                    "]/Resources<</Font<</F1 3 0 R/F2 4 0 R/F3 5 0 R>>>>"
                    "/Contents " +
                    std::to_string(next + 1) + " 0 R>>";
    objects[next + 1] = "<</Length " + std::to_string(page.content.size()) + ">>stream\n" +
                        page.content + "\nendstream";
    kids += std::to_string(next) + " 0 R ";
    next += 2;
  }
  objects[2] = "<</Type/Pages/Count " + std::to_string(pages.size()) + "/Kids[" + kids + "]>>";
  std::string out = "%PDF-1.7\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
  for (int i = 1; i < next; ++i) {
    char entry[32];
    // A broken table points every object 7 bytes too far.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[i] + (breakXref ? 7 : 0));
    out += entry;
  }
  out += "trailer\n<</Size " + std::to_string(next) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

inline std::u16string U16(const std::filesystem::path& path) { return path.u16string(); }

}  // namespace testpdf
