// scriba through its exported entry points: the package it writes is read back by libzip,
// python-docx and LibreOffice; failures leave no file.
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "scriba/scriba.h"
#include "scriba/tests/DocxTestSupport.h"

namespace fs = std::filesystem;
using namespace docx_test;

namespace {

class ScribaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Docx_Init();
    char tmpl[] = "/tmp/scriba-test-XXXXXX";
    m_dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    Docx_Fini();
    fs::remove_all(m_dir);
  }
  std::u16string pathOf(const std::string& name) const {
    const std::string p = (m_dir / name).string();
    return std::u16string(p.begin(), p.end());  // ASCII test paths
  }
  static std::string Fixture(const char* name) {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/fixtures/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir))
      names.push_back(e.path().filename().string());
    return names;
  }
  fs::path m_dir;
};

stRunFormat Format(const char* font, int size, int colour = 0) {
  stRunFormat f{};
  std::strncpy(f.szFont, font, sizeof f.szFont - 1);
  f.nSize = size;
  f.nColour = colour;
  return f;
}

void AddText(vel_IDocx* doc, std::u16string_view text, const char* font = "Arial", int size = 21) {
  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  const stRunFormat f = Format(font, size);
  EXPECT_EQ(p->AddRun(text.data(), static_cast<int>(text.size()), &f), 1);
  p->Release();
}

// A paragraph holding the encoded image `bytes` inline, shown `width` by `height` points.
void AddPictureParagraph(vel_IDocx* doc, const std::string& bytes, int width, int height) {
  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  vel_IDocxPicture* pic =
      doc->AddPicture(bytes.data(), static_cast<int>(bytes.size()), width, height);
  ASSERT_NE(pic, nullptr);
  void* el = pic->CreateElement(0, 0);
  p->AddElement(el);
  pic->FreeElement(el);
  pic->Release();
  p->Release();
}

// Text that must not break the package: controls, unpaired surrogates, RTL, CJK, emoji.
const std::u16string kHostile =
    std::u16string(u"ctl[") + char16_t(1) + char16_t(0x1F) + char16_t(0) + u"] lone[" +
    char16_t(0xD800) + u"|" + char16_t(0xDC00) + u"] \uFFFE<&>\"" +
    u" \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u4E2D\u6587\u6D4B\u8BD5 \U0001F600";
const char kHostileRead[] =
    "ctl[] lone[|] <&>\" \xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 "
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95 \xF0\x9F\x98\x80";

TEST_F(ScribaTest, HostileTextAndOddFontsGiveAPackageBothClientsOpen) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("hostile.docx").c_str()), 1);
  AddText(doc, kHostile, "Odd\"<Font>&'\x01\xB0\xA1-Bold");
  std::string longName(259, 'Z');
  AddText(doc, u"long font name", longName.c_str());
  AddText(doc, u"tab\there\r\nnext", "");

  const std::string png = Fixture("red-4x3.png");
  const std::string jpg = Fixture("gradient-8x8.jpg");
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpg.empty());
  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, "left");
  for (const std::string* img : {&png, &jpg}) {
    vel_IDocxPicture* pic = doc->AddPicture(img->data(), static_cast<int>(img->size()), 40, 30);
    ASSERT_NE(pic, nullptr);
    void* el = pic->CreateElement(0, 0);
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(p->AddElement(el), 1);
    pic->FreeElement(el);
    pic->Release();
  }
  p->Release();
  EXPECT_EQ(doc->AddPageBreak(), 1);
  AddText(doc, u"second page");
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const std::string path = (m_dir / "hostile.docx").string();
  const DocxReading r = ReadWithPythonDocx(path);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.paragraphs.size(), 6u);
  EXPECT_EQ(r.paragraphs[0], kHostileRead);
  EXPECT_EQ(r.paragraphs[1], "long font name");
  EXPECT_EQ(r.paragraphs[2], "tab\there\nnext");
  EXPECT_EQ(r.paragraphs[5], "second page");
  EXPECT_EQ(r.pictures, 2);

  const auto names = ZipEntryNames(path);
  EXPECT_NE(std::find(names.begin(), names.end(), "word/media/image1.png"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "word/media/image2.jpeg"), names.end());
  EXPECT_EQ(ReadZipEntry(path, "word/media/image2.jpeg"), jpg);  // passed on unchanged
  const std::string xml = *ReadZipEntry(path, "word/document.xml");
  // Escaped, the control character dropped, the stray GBK bytes read as Latin-1, "-Bold" as bold.
  EXPECT_EQ(AttributeValues(xml, "w:rFonts", "w:ascii").front(),
            "Odd&quot;&lt;Font&gt;&amp;'\xC2\xB0\xC2\xA1");
  EXPECT_EQ(CountOf(xml, "<w:b/>"), 1u);
  EXPECT_EQ(CountOf(xml, "w:type=\"page\""), 1u);

  EXPECT_EQ(LibreOfficePageCount(path, m_dir), 2);
}

TEST_F(ScribaTest, ParagraphRecordsBecomeTwipsHalfPointsAndAlignment) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("units.docx").c_str()), 1);
  const stParaIndent indent{780, 230, 0};
  stParaSpacing spacing{};
  spacing.nBefore = 168;
  vel_IDocxParagraph* a = doc->AddParagraph(&indent, &spacing, "left");
  vel_IDocxParagraph* b = doc->AddParagraph(nullptr, nullptr, nullptr);
  const stRunFormat f = Format("SimSun", 21, 0x0000FF);
  b->AddRun(u"second", 6, &f);
  b->Release();  // released before the first: order in the document stays as added
  a->AddRun(u"first", 5, &f);
  a->AddLineBreak();
  a->AddRun(u"more", 4, &f);
  a->Release();
  EXPECT_EQ(doc->GetParagraphCount(), 2);
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const std::string path = (m_dir / "units.docx").string();
  const std::string xml = *ReadZipEntry(path, "word/document.xml");
  EXPECT_EQ(AttributeValues(xml, "w:ind", "w:firstLine"), std::vector<std::string>{"780"});
  EXPECT_EQ(AttributeValues(xml, "w:ind", "w:left"), std::vector<std::string>{"230"});
  EXPECT_EQ(AttributeValues(xml, "w:spacing", "w:before"), std::vector<std::string>{"168"});
  EXPECT_EQ(AttributeValues(xml, "w:jc", "w:val"), (std::vector<std::string>{"left", "both"}));
  EXPECT_EQ(AttributeValues(xml, "w:sz", "w:val"), (std::vector<std::string>{"21", "21", "21"}));
  EXPECT_EQ(AttributeValues(xml, "w:rFonts", "w:eastAsia").front(), "SimSun");
  EXPECT_EQ(AttributeValues(xml, "w:color", "w:val").front(), "FF0000");
  const DocxReading r = ReadWithPythonDocx(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs, (std::vector<std::string>{"first\nmore", "second"}));
}

// Each run's font becomes a face word processors know, with bold and italic from the name and from
// the font's own traits; the font table describes each face so a word processor lacking it picks
// one of the same kind, and keeps the PDF's name beside it.
TEST_F(ScribaTest, RunFontsBecomeKnownFacesDescribedInTheFontTable) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("fonts.docx").c_str()), 1);
  struct Run {
    const char* pdf;
    std::uint32_t traits;
    std::uint8_t panose0;  // first PANOSE byte given, 0 for none
    const char* ascii;
    const char* eastAsia;
    bool bold;
    bool italic;
  };
  const Run runs[] = {
      {"NimbusRomNo9L-Regu", 0, 2, "Times New Roman", "Times New Roman", false, false},
      {"NimbusRomNo9L-Medi", 0, 0, "Times New Roman", "Times New Roman", true, false},
      {"NimbusRomNo9L-ReguItal", 0, 0, "Times New Roman", "Times New Roman", false, true},
      {"NimbusMonL-Regu", 0, 0, "Courier New", "Courier New", false, false},
      {"CMBX12", 0, 0, "Times New Roman", "Times New Roman", true, false},
      // TeX's family code holds the style: the slant of its maths symbols is no italic text.
      {"CMSY10", kRunTraitItalic, 0, "Times New Roman", "Times New Roman", false, false},
      // The font's own traits: a bold face whose name says nothing, an unknown fixed-pitch face.
      {"Frutiger", kRunTraitBold | kRunTraitItalic, 0, "Frutiger", "Frutiger", true, true},
      {"Inconsolata", kRunTraitFixedPitch, 0, "Inconsolata", "Inconsolata", false, false},
      {"Optima", kRunTraitSerif, 0, "Optima", "Optima", false, false},
      // A CJK face keeps its name for East-Asian text, with a Latin face of its kind beside it.
      {"STSong-Light", 0, 0, "Times New Roman", "SimSun", false, false},
      {"MS-Gothic", 0, 0, "Arial", "MS Gothic", false, false},
  };
  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
  for (const Run& r : runs) {
    stRunFormat f = Format(r.pdf, 20);
    f.nTraits = r.traits;
    f.panose[0] = r.panose0;
    f.panose[2] = r.panose0 != 0 ? 6 : 0;
    EXPECT_EQ(p->AddRun(u"x", 1, &f), 1);
  }
  p->Release();
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const std::string path = (m_dir / "fonts.docx").string();
  const std::string xml = *ReadZipEntry(path, "word/document.xml");
  const std::vector<std::string> ascii = AttributeValues(xml, "w:rFonts", "w:ascii");
  const std::vector<std::string> eastAsia = AttributeValues(xml, "w:rFonts", "w:eastAsia");
  ASSERT_EQ(ascii.size(), std::size(runs));
  ASSERT_EQ(eastAsia.size(), std::size(runs));
  // Each run's properties, in document order.
  std::vector<std::string> props;
  for (std::size_t at = xml.find("<w:rPr>"); at != std::string::npos;
       at = xml.find("<w:rPr>", at + 1)) {
    props.push_back(xml.substr(at, xml.find("</w:rPr>", at) - at));
  }
  ASSERT_EQ(props.size(), std::size(runs));
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    EXPECT_EQ(ascii[i], runs[i].ascii) << runs[i].pdf;
    EXPECT_EQ(eastAsia[i], runs[i].eastAsia) << runs[i].pdf;
    EXPECT_EQ(props[i].find("<w:b/>") != std::string::npos, runs[i].bold) << runs[i].pdf;
    EXPECT_EQ(props[i].find("<w:i/>") != std::string::npos, runs[i].italic) << runs[i].pdf;
  }

  const std::optional<std::string> table = ReadZipEntry(path, "word/fontTable.xml");
  ASSERT_TRUE(table.has_value());
  // One entry per face, the styles' defaults included, first PDF name as the alternative name.
  EXPECT_EQ(AttributeValues(*table, "w:font", "w:name"),
            (std::vector<std::string>{"Times New Roman", "SimSun", "Courier New", "Frutiger",
                                      "Inconsolata", "Optima", "Arial", "MS Gothic"}));
  EXPECT_EQ(AttributeValues(*table, "w:altName", "w:val"),
            (std::vector<std::string>{"NimbusRomNo9L-Regu", "STSong-Light", "NimbusMonL-Regu",
                                      "MS-Gothic"}));
  EXPECT_EQ(AttributeValues(*table, "w:panose1", "w:val"),
            std::vector<std::string>{"02000600000000000000"});
  EXPECT_EQ(AttributeValues(*table, "w:family", "w:val"),
            (std::vector<std::string>{"roman", "roman", "modern", "swiss", "modern", "roman",
                                      "swiss", "swiss"}));
  EXPECT_EQ(AttributeValues(*table, "w:pitch", "w:val"),
            (std::vector<std::string>{"variable", "variable", "fixed", "variable", "fixed",
                                      "variable", "variable", "variable"}));
  const std::string rels = *ReadZipEntry(path, "word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Target=\"fontTable.xml\""), std::string::npos);
  const std::string types = *ReadZipEntry(path, "[Content_Types].xml");
  EXPECT_NE(types.find("/word/fontTable.xml"), std::string::npos);
  EXPECT_EQ(LibreOfficePageCount(path, m_dir), 1);
}

TEST_F(ScribaTest, PicturesAreSizedInPointsAndLargeOnesFitTheTextArea) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("pictures.docx").c_str()), 1);
  const std::string png = Fixture("red-4x3.png");
  for (auto [w, h] : {std::pair{100, 50}, std::pair{595, 841}}) AddPictureParagraph(doc, png, w, h);
  // Bytes of no known image format, and sizes that are not above 0, give no picture.
  EXPECT_EQ(doc->AddPicture("not an image", 12, 10, 10), nullptr);
  EXPECT_EQ(doc->AddPicture(png.data(), static_cast<int>(png.size()), 0, 10), nullptr);
  EXPECT_EQ(doc->AddPicture(png.data(), 0, 10, 10), nullptr);
  ASSERT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const std::string path = (m_dir / "pictures.docx").string();
  const std::string xml = *ReadZipEntry(path, "word/document.xml");
  const auto cx = AttributeValues(xml, "wp:extent", "cx");
  const auto cy = AttributeValues(xml, "wp:extent", "cy");
  ASSERT_EQ(cx.size(), 2u);
  EXPECT_EQ(cx[0], "1270000");  // 100 pt
  EXPECT_EQ(cy[0], "635000");   // 50 pt
  // 595 x 841 pt is wider than the text area: scaled to its width, proportions kept.
  const double w = std::stod(cx[1]) / 12700, h = std::stod(cy[1]) / 12700;
  EXPECT_NEAR(w, (11906 - 2 * 720) / 20.0, 0.01);
  EXPECT_NEAR(w / h, 595.0 / 841.0, 0.001);
  // The fitted picture takes nearly the whole text area: it goes to the page after the small one.
  EXPECT_EQ(LibreOfficePageCount(path, m_dir), 2);
}

// The PNG with a pHYs chunk (pixels per metre, both axes) inserted after its header.
std::string WithResolution(const std::string& png, std::uint32_t pixelsPerMetre) {
  auto crc32 = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string body = "pHYs" + be32(pixelsPerMetre) + be32(pixelsPerMetre) + '\x01';
  const std::size_t afterHeader = 8 + 25;
  return png.substr(0, afterHeader) + be32(9) + body + be32(crc32(body)) + png.substr(afterHeader);
}

TEST_F(ScribaTest, PicturesThatStateTheirResolutionTakeTheSizeItGives) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("density.docx").c_str()), 1);
  // 4 x 3 pixels at 2 dpi (78.74 pixels per metre, stored as 79): about 144 x 108 pt, whatever
  // size is asked for. At 0.1 dpi (4 per metre) the stated resolution is not believed: the size
  // asked for holds.
  const std::string png = WithResolution(Fixture("red-4x3.png"), 79);
  const std::string absurd = WithResolution(Fixture("red-4x3.png"), 4);
  for (auto [image, w, h] :
       {std::tuple{&png, 595, 841}, std::tuple{&png, 10, 10}, std::tuple{&absurd, 10, 10}}) {
    vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
    vel_IDocxPicture* pic = doc->AddPicture(image->data(), static_cast<int>(image->size()), w, h);
    ASSERT_NE(pic, nullptr);
    void* el = pic->CreateElement(0, 0);
    p->AddElement(el);
    pic->FreeElement(el);
    pic->Release();
    p->Release();
  }
  ASSERT_EQ(doc->Save(), 1);
  Docx_Delete(doc);
  const std::string path = (m_dir / "density.docx").string();
  const std::string xml = *ReadZipEntry(path, "word/document.xml");
  const auto cx = AttributeValues(xml, "wp:extent", "cx");
  const auto cy = AttributeValues(xml, "wp:extent", "cy");
  ASSERT_EQ(cx.size(), 3u);
  const double dpi = 79 * 0.0254;
  for (int i : {0, 1}) {
    EXPECT_NEAR(std::stod(cx[i]) / 12700, 4 * 72 / dpi, 0.01);
    EXPECT_NEAR(std::stod(cy[i]) / 12700, 3 * 72 / dpi, 0.01);
  }
  EXPECT_EQ(cx[2], "127000");  // 10 pt
  EXPECT_EQ(cy[2], "127000");
  const DocxReading r = ReadWithPythonDocx(path);
  EXPECT_TRUE(r.ok);
}

TEST_F(ScribaTest, CreateRefusesPathsItCannotWrite) {
  std::ofstream(m_dir / "plainfile") << "x";
  const std::vector<std::u16string> bad = {u"", pathOf("missing/x.docx"),
                                           pathOf("plainfile/x.docx"), pathOf("") + u"/"};
  for (const auto& path : bad) {
    vel_IDocx* doc = reinterpret_cast<vel_IDocx*>(1);
    EXPECT_EQ(Docx_Create(&doc, path.c_str()), 0);
    EXPECT_EQ(doc, nullptr);
  }
  EXPECT_EQ(Docx_Create(nullptr, pathOf("x.docx").c_str()), 0);
  Docx_Delete(nullptr);
}

TEST_F(ScribaTest, NothingAppearsAtThePathUntilSaveAndNothingWithoutIt) {
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("late.docx").c_str()), 1);
  AddText(doc, u"text");
  EXPECT_TRUE(folderEntries().empty());  // spools have no names
  Docx_Delete(doc);
  EXPECT_TRUE(folderEntries().empty());

  ASSERT_EQ(Docx_Create(&doc, pathOf("late.docx").c_str()), 1);
  AddText(doc, u"text");
  EXPECT_EQ(doc->Save(), 1);
  EXPECT_EQ(doc->Save(), 0);  // once only
  EXPECT_EQ(doc->AddParagraph(nullptr, nullptr, nullptr), nullptr);
  Docx_Delete(doc);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"late.docx"});
}

TEST_F(ScribaTest, ParagraphNotReleasedBeforeSaveIsWrittenAndStaysSafeToRelease) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("open.docx").c_str()), 1);
  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
  p->AddRun(u"kept", 4, nullptr);
  ASSERT_EQ(doc->Save(), 1);
  EXPECT_EQ(p->AddRun(u"late", 4, nullptr), 0);
  p->Release();
  Docx_Delete(doc);
  const DocxReading r = ReadWithPythonDocx((m_dir / "open.docx").string());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.paragraphs, std::vector<std::string>{"kept"});
}

// A disk that fills up while the package is written: the file size limit makes every write past
// it fail (EFBIG), as ENOSPC would. Runs in a child so the limit stays there.
TEST_F(ScribaTest, FullDiskDuringSaveLeavesNoFile) {
#ifdef _WIN32
  GTEST_SKIP() << "fills the disk with a file-size limit (setrlimit) in a forked child";
#else
  // The file size limit is reached by a picture's spool, or by the compressed text the helper
  // thread writes while paragraphs are still being added.
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "picture");
    const std::string path = (m_dir / "full.docx").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      vel_IDocx* doc = nullptr;
      if (Docx_Create(&doc, std::u16string(path.begin(), path.end()).c_str()) != 1) _exit(2);
      const rlimit limit{1 << 20, 1 << 20};
      std::mt19937 rng(7);
      if (text) {
        Docx_SetThreads(doc, 2);
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 3000; ++i) {
          std::u16string words(1000, u' ');
          for (char16_t& c : words) c = static_cast<char16_t>(u'a' + rng() % 26);  // incompressible
          AddText(doc, words);
        }
      } else {
        std::string jpeg = Fixture("gradient-8x8.jpg");
        for (int i = 0; i < 3 << 20; ++i) jpeg += static_cast<char>(rng());  // incompressible
        setrlimit(RLIMIT_FSIZE, &limit);
        vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
        vel_IDocxPicture* pic = doc->AddPicture(jpeg.data(), static_cast<int>(jpeg.size()), 10, 10);
        if (!pic) _exit(3);
        void* el = pic->CreateElement(0, 0);
        p->AddElement(el);
        pic->FreeElement(el);
        pic->Release();
        p->Release();
      }
      const int saved = doc->Save();
      Docx_Delete(doc);
      _exit(saved == 0 ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(folderEntries().empty()) << "no document and no temporary file may remain";
  }
#endif
}

TEST_F(ScribaTest, LargeDocumentStreamsEveryParagraph) {
  QUILLON_NEEDS_HOST_READERS();
  // Several megabytes of text: compressed in pieces, on the caller's thread or on a helper.
  constexpr int kParagraphs = 20000;
  std::optional<std::string> stored[2];
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    const std::string name = "large" + std::to_string(threads) + ".docx";
    vel_IDocx* doc = nullptr;
    ASSERT_EQ(Docx_Create(&doc, pathOf(name).c_str()), 1);
    Docx_SetThreads(doc, threads);
    for (int i = 0; i < kParagraphs; ++i) {
      const std::string s = "Paragraph number " + std::to_string(i) + " with some running text.";
      AddText(doc, std::u16string(s.begin(), s.end()));
      if (i % 50 == 49) doc->AddPageBreak();
    }
    ASSERT_EQ(doc->Save(), 1);
    Docx_Delete(doc);
    const std::string path = (m_dir / name).string();
    // libzip checks the stated size and CRC-32 against what it inflates.
    const std::optional<std::string> xml = ReadZipEntry(path, "word/document.xml");
    ASSERT_TRUE(xml.has_value());
    EXPECT_GT(xml->size(), 4u << 20);
    const DocxReading r = ReadWithPythonDocx(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.paragraphs.size(), static_cast<std::size_t>(kParagraphs + kParagraphs / 50));
    EXPECT_EQ(r.paragraphs.front(), "Paragraph number 0 with some running text.");
    EXPECT_EQ(r.paragraphs[51], "Paragraph number 50 with some running text.");
    EXPECT_EQ(r.paragraphs[r.paragraphs.size() - 2],
              "Paragraph number 19999 with some running text.");
    stored[threads - 1] = ReadZipEntry(path, "word/document.xml", ZipBytes::Stored);
  }
  ASSERT_TRUE(stored[0].has_value());
  EXPECT_TRUE(stored[0] == stored[1]) << "a helper thread must not change the bytes";
}

}  // namespace

namespace {

// What read_docx_links.py says of a document (its JSON), or empty when it failed.
std::string ReadLinks(const std::string& path) {
  std::string out;
  const std::string script = std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/read_docx_links.py";
  if (RunProcess({"timeout", "300", "/usr/bin/python3", script, path}, &out) != 0) return {};
  return out;
}

}  // namespace

TEST_F(ScribaTest, LinksBookmarksHeaderFooterAndShadingReachTheClients) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("links.docx").c_str()), 1);
  const stRunFormat plain = Format("Arial", 21);
  stRunFormat marked = plain;
  marked.nShade = kRunShadeSet | 0x00FFFF;  // yellow, 0x00BBGGRR

  vel_IDocxParagraph* p = doc->AddParagraph(nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->AddRun(u"See ", 4, &plain), 1);
  EXPECT_EQ(p->BeginLink("https://example.org/a?b=1&c=2", kDocxLinkExternal), 1);
  EXPECT_EQ(p->AddRun(u"the site", 8, &plain), 1);
  EXPECT_EQ(p->EndLink(), 1);
  EXPECT_EQ(p->EndLink(), 0);  // none open
  EXPECT_EQ(p->AddRun(u" and ", 5, &plain), 1);
  EXPECT_EQ(p->BeginLink("_Target1", kDocxLinkBookmark), 1);
  EXPECT_EQ(p->AddRun(u"below", 5, &marked), 1);
  // Left open: it ends with the paragraph. The same address again shares one relationship.
  EXPECT_EQ(p->BeginLink("https://example.org/a?b=1&c=2", kDocxLinkExternal), 1);
  EXPECT_EQ(p->AddRun(u"again", 5, &plain), 1);
  EXPECT_EQ(p->BeginLink("", kDocxLinkExternal), 0);
  EXPECT_EQ(p->BeginLink("x", 7), 0);
  p->Release();

  EXPECT_EQ(doc->AddPageBreak(), 1);
  p = doc->AddParagraph(nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->AddBookmark("_Target1"), 1);
  EXPECT_EQ(p->AddBookmark("_Target1"), 0);  // taken
  EXPECT_EQ(p->AddBookmark("Chapter_2"), 1);
  for (const char* bad :
       {"", "2nd", "has space", "a-b", "x1234567890123456789012345678901234567890"}) {
    EXPECT_EQ(p->AddBookmark(bad), 0) << bad;
  }
  EXPECT_EQ(p->AddRun(u"Target", 6, &plain), 1);
  p->Release();

  vel_IDocxParagraph* head = doc->AddHeaderParagraph(kDocxHeader, nullptr, nullptr, "center");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->AddRun(u"Running head", 12, &plain), 1);
  head->Release();
  vel_IDocxParagraph* foot = doc->AddHeaderParagraph(kDocxFooter, nullptr, nullptr, "right");
  ASSERT_NE(foot, nullptr);
  EXPECT_EQ(foot->AddRun(u"Page ", 5, &plain), 1);
  EXPECT_EQ(foot->AddField("PAGE", u"1", 1, &plain), 1);
  // A link in the footer is named by the footer part's own relationships.
  EXPECT_EQ(foot->BeginLink("https://example.org/foot", kDocxLinkExternal), 1);
  EXPECT_EQ(foot->AddRun(u" home", 5, &plain), 1);
  foot->Release();
  EXPECT_EQ(doc->AddHeaderParagraph(2, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const std::string path = (m_dir / "links.docx").string();
  const std::string read = ReadLinks(path);
  ASSERT_FALSE(read.empty());
  EXPECT_NE(read.find(R"({"text": "the site", "url": "https://example.org/a?b=1&c=2"})"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"({"text": "below", "anchor": "_Target1"})"), std::string::npos) << read;
  EXPECT_NE(read.find(R"({"text": "again", "url": "https://example.org/a?b=1&c=2"})"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"("bookmarks": ["_Target1", "Chapter_2"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"("header": ["Running head"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"("footer": ["Page 1"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"("footer_links": ["https://example.org/foot"])"), std::string::npos)
      << read;
  EXPECT_NE(read.find(R"("fields": ["PAGE"])"), std::string::npos) << read;
  EXPECT_NE(read.find(R"(["below", "FFFF00"])"), std::string::npos) << read;
  const std::string rels = *ReadZipEntry(path, "word/_rels/document.xml.rels");
  EXPECT_EQ(CountOf(rels, "TargetMode=\"External\""), 1u);
  EXPECT_EQ(CountOf(ReadZipEntry(path, "word/_rels/footer1.xml.rels").value_or(""),
                    "https://example.org/foot"),
            1u);
  // A document without header paragraphs has no header part.
  EXPECT_EQ(ReadWithPythonDocx(path).paragraphs.size(), 3u);
  EXPECT_EQ(LibreOfficePageCount(path, m_dir), 2);
}

TEST_F(ScribaTest, ADocumentWithoutHeaderOrFooterWritesNeitherPart) {
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("plain.docx").c_str()), 1);
  AddText(doc, u"body");
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);
  const std::string path = (m_dir / "plain.docx").string();
  for (const std::string& name : ZipEntryNames(path)) {
    EXPECT_EQ(name.find("header"), std::string::npos);
    EXPECT_EQ(name.find("footer"), std::string::npos);
  }
  EXPECT_EQ(CountOf(*ReadZipEntry(path, "word/document.xml"), "Reference"), 0u);
}

namespace {

stSectionColumns Columns(std::initializer_list<std::int32_t> widths,
                         std::initializer_list<std::int32_t> spaces) {
  stSectionColumns c{};
  for (const std::int32_t w : widths) c.nWidths[c.nColumns++] = w;
  std::int32_t k = 0;
  for (const std::int32_t s : spaces) c.nSpaces[k++] = s;
  return c;
}

const PlacedWord* FindWord(const std::vector<PlacedWord>& words, const std::string& text) {
  for (const PlacedWord& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

}  // namespace

// A title across the page, two columns below it and a full-width band under them: three
// sections, the later two continuous, the columns' widths scaled to fill the text area; each
// column starts where its column break puts it, on the page the title is on.
TEST_F(ScribaTest, SectionsInColumnsShareTheirPageAndEachColumnStartsAtItsBreak) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("columns.docx").c_str()), 1);
  const stSectionColumns two = Columns({2000, 3000}, {200});
  EXPECT_EQ(doc->BeginSection(&two), 1);     // nothing written yet: the first section's layout
  EXPECT_EQ(doc->BeginSection(nullptr), 1);  // and replaced, still without a break
  AddText(doc, u"TITLEWORD");
  EXPECT_EQ(doc->BeginSection(&two), 1);
  EXPECT_EQ(doc->BeginSection(&two), 1);  // the same layout: no section of its own
  AddText(doc, u"LEFTWORD");
  EXPECT_EQ(doc->AddColumnBreak(), 1);
  AddText(doc, u"RIGHTWORD");
  EXPECT_EQ(doc->AddColumnBreak(), 1);
  EXPECT_EQ(doc->BeginSection(nullptr), 1);  // drops the column break left before it
  AddText(doc, u"WIDEWORD");
  // A column break before a table stands in a paragraph of its own; one before a page break goes.
  const stSectionColumns three = Columns({1, 1, 1}, {0, 0});
  EXPECT_EQ(doc->BeginSection(&three), 1);
  EXPECT_EQ(doc->AddColumnBreak(), 1);
  const std::int32_t width[] = {1000};
  vel_IDocxTable* table = doc->AddTable(width, 1, kTableStylePlain);
  ASSERT_NE(table, nullptr);
  table->Release();
  EXPECT_EQ(doc->AddColumnBreak(), 1);
  EXPECT_EQ(doc->AddPageBreak(), 1);
  AddText(doc, u"LASTWORD");

  // Layouts out of range change nothing.
  stSectionColumns nine = Columns({1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0});
  nine.nColumns = kMaxSectionColumns + 1;
  const struct {
    const char* what;
    stSectionColumns columns;
  } kBad[] = {
      {"no columns", stSectionColumns{}},
      {"more than Word takes", nine},
      {"a width of 0", Columns({100, 0}, {10})},
      {"a negative gutter", Columns({100, 100}, {-1})},
  };
  for (const auto& bad : kBad) EXPECT_EQ(doc->BeginSection(&bad.columns), 0) << bad.what;
  EXPECT_EQ(doc->Save(), 1);
  EXPECT_EQ(doc->BeginSection(&two), 0);  // after Save
  EXPECT_EQ(doc->AddColumnBreak(), 0);
  Docx_Delete(doc);

  const std::string path = (m_dir / "columns.docx").string();
  const std::string json = ReadSections(path);
  ASSERT_FALSE(json.empty());
  // Text area 11906 - 2 * 720 twips; 2000:200:3000 of it, the rounding in the last column.
  EXPECT_EQ(json,
            "[{\"start\": \"NEW_PAGE\", \"text_width\": 10466, \"columns\": [], \"text\": "
            "\"TITLEWORD\"}, "
            "{\"start\": \"CONTINUOUS\", \"text_width\": 10466, \"columns\": [[4025, 402], "
            "[6039, 0]], \"text\": \"LEFTWORD/|RIGHTWORD\"}, "
            "{\"start\": \"CONTINUOUS\", \"text_width\": 10466, \"columns\": [], \"text\": "
            "\"WIDEWORD\"}, "
            "{\"start\": \"CONTINUOUS\", \"text_width\": 10466, \"columns\": [[3488, 0], [3488, "
            "0], [3490, 0]], \"text\": \"|/[table]/LASTWORD\"}]");

  const std::vector<PlacedWord> words = LibreOfficeWords(path, m_dir);
  const PlacedWord* title = FindWord(words, "TITLEWORD");
  const PlacedWord* left = FindWord(words, "LEFTWORD");
  const PlacedWord* right = FindWord(words, "RIGHTWORD");
  const PlacedWord* wide = FindWord(words, "WIDEWORD");
  const PlacedWord* last = FindWord(words, "LASTWORD");
  ASSERT_TRUE(title && left && right && wide && last) << words.size() << " words";
  for (const PlacedWord* w : {title, left, right, wide}) EXPECT_EQ(w->page, 1) << w->text;
  EXPECT_EQ(last->page, 2);
  EXPECT_LT(title->top, left->top);
  EXPECT_NEAR(left->top, right->top, 1.0);  // the right column starts at the top of its section
  // The right column begins 2200/5200 of the way across the text area (36 pt margins).
  EXPECT_NEAR(right->left, 36 + (right->pageWidth - 72) * 2200 / 5200, 3.0);
  EXPECT_NEAR(left->left, 36, 3.0);
  EXPECT_NEAR(wide->left, 36, 3.0);
  EXPECT_GT(wide->top, left->top);
}

// The document takes the source's page, landscape when wider than high, and a table or picture
// wider than the column it stands in is narrowed to that column, not to the page. A page size is
// taken only before anything is laid out, and only within Word's range.
TEST_F(ScribaTest, ThePageTakesTheSourcesSizeAndWideElementsFitTheirColumn) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("landscape.docx").c_str()), 1);
  const struct {
    const char* what;
    std::int32_t width, height;
  } kBad[] = {{"narrower than two inches", 2879, 12240},
              {"higher than Word's largest page", 15840, 31681},
              {"no height", 15840, 0}};
  for (const auto& bad : kBad) EXPECT_EQ(doc->SetPageSize(bad.width, bad.height), 0) << bad.what;
  EXPECT_EQ(doc->SetPageSize(15840, 12240), 1);  // US Letter, landscape
  const stSectionColumns three = Columns({1, 1, 1}, {0, 0});
  ASSERT_EQ(doc->BeginSection(&three), 1);
  EXPECT_EQ(doc->SetPageSize(11906, 16838), 0);  // a section is laid out on the first size
  AddText(doc, u"LEFTWORD");
  ASSERT_EQ(doc->AddColumnBreak(), 1);
  const std::int32_t widths[] = {6000, 6000};  // wider than a third of the text area
  vel_IDocxTable* table = doc->AddTable(widths, 2, kTableStylePlain);
  ASSERT_NE(table, nullptr);
  table->Release();
  AddPictureParagraph(doc, Fixture("red-4x3.png"), 400, 300);
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);

  const std::string path = (m_dir / "landscape.docx").string();
  const std::string xml = ReadZipEntry(path, "word/document.xml").value_or("");
  EXPECT_EQ(AttributeValues(xml, "w:pgSz", "w:w"), std::vector<std::string>{"15840"});
  EXPECT_EQ(AttributeValues(xml, "w:pgSz", "w:h"), std::vector<std::string>{"12240"});
  EXPECT_EQ(AttributeValues(xml, "w:pgSz", "w:orient"), std::vector<std::string>{"landscape"});
  // Text area 15840 - 2 * 720 twips in three columns of 4800.
  const std::string json = ReadSections(path);
  EXPECT_NE(json.find("\"text_width\": 14400, \"columns\": [[4800, 0], [4800, 0], [4800, 0]]"),
            std::string::npos)
      << json;
  EXPECT_EQ(AttributeValues(xml, "w:gridCol", "w:w"), (std::vector<std::string>{"2400", "2400"}));
  // 400 pt is wider than the 240 pt column: 240 by 180 pt, in EMU.
  EXPECT_EQ(AttributeValues(xml, "wp:extent", "cx"), std::vector<std::string>{"3048000"});
  EXPECT_EQ(AttributeValues(xml, "wp:extent", "cy"), std::vector<std::string>{"2286000"});
  EXPECT_EQ(LibreOfficePageCount(path, m_dir), 1);
}

// A picture as large as the page (a photograph printed one to a page) is scaled into the text
// area with room left for its line and the page break after it: two pages, no blank one between.
TEST_F(ScribaTest, APageSizedPictureAndAPageBreakMakeOnePage) {
  QUILLON_NEEDS_HOST_READERS();
  vel_IDocx* doc = nullptr;
  ASSERT_EQ(Docx_Create(&doc, pathOf("photo.docx").c_str()), 1);
  ASSERT_EQ(doc->SetPageSize(15840, 12240), 1);
  AddPictureParagraph(doc, Fixture("red-4x3.png"), 792, 594);
  ASSERT_EQ(doc->AddPageBreak(), 1);
  AddText(doc, u"AFTERWORD");
  EXPECT_EQ(doc->Save(), 1);
  Docx_Delete(doc);
  EXPECT_EQ(LibreOfficePageCount((m_dir / "photo.docx").string(), m_dir), 2);
}
