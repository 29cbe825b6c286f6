// lector on real pages: corpus pages rendered by folium in grey, read back and compared with the
// text the PDF itself carries; the same page turned by a degree and a half, to show that
// deskewing keeps the words and maps their boxes back onto the unturned page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/folium.h"
#include "lector/LineText.h"
#include "lector/Recognizer.h"
#include "platform/utf.h"

namespace {

const std::filesystem::path kCorpus = QUILLON_CORPUS_DIR;

struct Rendered {
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
  float left = 0, top = 0;
};

int takeRows(void* user, const std::uint8_t* gray, std::int32_t w, std::int32_t h,
             std::ptrdiff_t stride, float left, float top) {
  auto* out = static_cast<Rendered*>(user);
  out->width = w;
  out->height = h;
  out->left = left;
  out->top = top;
  out->pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&out->pixels[static_cast<std::size_t>(y) * w], gray + y * stride, w);
  return 1;
}

struct Doc {
  vel_IPdfDoc* doc = nullptr;
  explicit Doc(const std::string& name) {
    const std::u16string path = platform::ToUtf16((kCorpus / name).string());
    if (LoadDoc(path.c_str(), &doc) == 0) doc = nullptr;
  }
  ~Doc() { FreeDoc(doc); }
};

Rendered render(vel_IPdfDoc* doc, int page, int dpi) {
  Rendered r;
  EXPECT_EQ(RenderPageGray(doc, page, dpi, takeRows, &r), 1);
  return r;
}

std::vector<std::u16string> wordsOf(const std::u16string& text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// 2 * (longest common subsequence) / (sum of lengths): difflib's ratio without its heuristics.
double similarity(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  if (a.empty() && b.empty()) return 1;
  std::vector<int> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    }
    std::swap(prev, cur);
  }
  return 2.0 * prev[b.size()] / static_cast<double>(a.size() + b.size());
}

std::u16string pdfText(vel_IPdfDoc* doc, int number) {
  stPdfPage* page = nullptr;
  EXPECT_NE(doc->LoadPage(number, &page), 0);
  std::u16string text;
  for (int i = 0; page != nullptr && i < page->nLines; ++i) {
    const stPdfLine* line = page->ppLines[i];
    for (int j = 0; line != nullptr && j < line->nItems; ++j) {
      const stPdfItem* item = line->ppItems[j];
      if (item == nullptr || item->type != kPdfItemText) continue;
      const auto* t = static_cast<const stPdfText*>(item->pData);
      text.append(t->chars, static_cast<std::size_t>(t->nChars));
    }
    text += u'\n';
  }
  if (page != nullptr) doc->ReleasePage(page);
  return text;
}

std::u16string ocrText(const lector::PageText& page) {
  std::u16string text;
  for (const lector::Line& line : page.lines) text += lector::LineText(line) + u'\n';
  return text;
}

// Nearest-neighbour turn of the image clockwise by `degrees` about its centre, white outside.
Rendered turned(const Rendered& in, double degrees) {
  Rendered out = in;
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double cx = in.width / 2.0, cy = in.height / 2.0;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      // The source of (x, y) is (x, y) turned back.
      const double dx = x - cx, dy = y - cy;
      const auto sx = static_cast<int>(std::lround(cx + dx * c + dy * s));
      const auto sy = static_cast<int>(std::lround(cy - dx * s + dy * c));
      const bool inside = sx >= 0 && sy >= 0 && sx < in.width && sy < in.height;
      out.pixels[static_cast<std::size_t>(y) * in.width + x] =
          inside ? in.pixels[static_cast<std::size_t>(sy) * in.width + sx] : 255;
    }
  }
  return out;
}

lector::GrayImage imageOf(const Rendered& r, int dpi) {
  return lector::GrayImage{r.pixels.data(), r.width, r.height, r.width, dpi};
}

TEST(Recognizer, ReadsAnEnglishPageAndAChinesePageAsTheirPdfText) {
  struct Case {
    const char* file;
    int page;
    const char* languages;
    bool byChar;
    double atLeast;
  };
  const Case cases[] = {
      {"tracemonkey.pdf", 1, "eng", false, 0.90},
      {"issue12823.pdf", 1, "chi_sim", true, 0.90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Doc doc(c.file);
    ASSERT_NE(doc.doc, nullptr);
    const Rendered r = render(doc.doc, c.page, 300);
    auto recognizer = lector::Recognizer::create(c.languages);
    ASSERT_NE(recognizer, nullptr);
    lector::PageText page;
    ASSERT_EQ(recognizer->recognize(imageOf(r, 300), {}, &page), lector::RecognizeResult::Ok);
    EXPECT_GT(page.meanConfidence, 70);
    const std::u16string want = pdfText(doc.doc, c.page), got = ocrText(page);
    std::vector<std::u16string> a, b;
    if (c.byChar) {
      for (char16_t ch : want)
        if (ch > u' ') a.emplace_back(1, ch);
      for (char16_t ch : got)
        if (ch > u' ') b.emplace_back(1, ch);
    } else {
      a = wordsOf(want);
      b = wordsOf(got);
    }
    EXPECT_GE(similarity(a, b), c.atLeast) << platform::ToUtf8(got);
  }
}

TEST(Recognizer, DeskewsATurnedPageAndMapsItsBoxesBack) {
  Doc doc("tracemonkey.pdf");
  ASSERT_NE(doc.doc, nullptr);
  const Rendered straight = render(doc.doc, 1, 300);
  const Rendered tilted = turned(straight, 1.5);
  auto recognizer = lector::Recognizer::create("eng");
  ASSERT_NE(recognizer, nullptr);
  lector::PageText a, b;
  ASSERT_EQ(recognizer->recognize(imageOf(straight, 300), {}, &a), lector::RecognizeResult::Ok);
  ASSERT_EQ(recognizer->recognize(imageOf(tilted, 300), {}, &b), lector::RecognizeResult::Ok);
  EXPECT_NEAR(std::fabs(b.skewDegrees), 1.5, 0.3);
  EXPECT_GE(similarity(wordsOf(ocrText(a)), wordsOf(ocrText(b))), 0.95);
  // A word read on the turned page is boxed on the turned image; turned back with the test's own
  // turn, its centre lands on its straight twin (the nearest one of that spelling).
  const double rad = 1.5 * M_PI / 180, c = std::cos(rad), s = std::sin(rad);
  const double cx = straight.width / 2.0, cy = straight.height / 2.0;
  int matched = 0, close = 0;
  for (const lector::Line& line : b.lines) {
    for (const lector::Word& w : line.words) {
      if (w.text.size() < 6) continue;
      const double dx = (w.box.left + w.box.right) / 2 - cx,
                   dy = (w.box.top + w.box.bottom) / 2 - cy;
      const double x = cx + dx * c + dy * s, y = cy - dx * s + dy * c;
      double nearest = 1e9;
      for (const lector::Line& l2 : a.lines) {
        for (const lector::Word& t : l2.words) {
          if (t.text != w.text) continue;
          nearest = std::min(nearest, std::hypot(x - (t.box.left + t.box.right) / 2,
                                                 y - (t.box.top + t.box.bottom) / 2));
        }
      }
      if (nearest > 1e8) continue;
      ++matched;
      if (nearest < 12) ++close;  // 12 px at 300 dpi: 3 points
    }
  }
  ASSERT_GT(matched, 50);
  EXPECT_GE(close, matched * 9 / 10);
}

TEST(Recognizer, StopsWhenCancelled) {
  Doc doc("tracemonkey.pdf");
  ASSERT_NE(doc.doc, nullptr);
  const Rendered r = render(doc.doc, 1, 300);
  auto recognizer = lector::Recognizer::create("eng");
  ASSERT_NE(recognizer, nullptr);
  lector::PageText page;
  EXPECT_EQ(recognizer->recognize(
                imageOf(r, 300), [] { return true; }, &page),
            lector::RecognizeResult::Cancelled);
  EXPECT_TRUE(page.lines.empty());
  // The engine is whole afterwards: an empty image fails cleanly, a real one reads.
  EXPECT_EQ(recognizer->recognize(lector::GrayImage{}, {}, &page), lector::RecognizeResult::Failed);
  EXPECT_EQ(recognizer->recognize(imageOf(r, 300), {}, &page), lector::RecognizeResult::Ok);
  EXPECT_GT(page.words, 500);
}

TEST(Languages, InstalledModelsAndDefaults) {
  EXPECT_TRUE(lector::LanguagesInstalled("eng"));
  EXPECT_TRUE(lector::LanguagesInstalled("chi_sim+eng"));
  EXPECT_TRUE(lector::LanguagesInstalled("chi_tra"));
  for (const char* bad : {"", "xyz", "eng+", "+eng", "../eng", "eng+nope"}) {
    EXPECT_FALSE(lector::LanguagesInstalled(bad)) << bad;
    EXPECT_EQ(lector::Recognizer::create(bad), nullptr) << bad;
  }
  const std::pair<const char*, const char*> defaults[] = {{"zh_CN.UTF-8", "chi_sim"},
                                                          {"zh_SG", "chi_sim"},
                                                          {"zh_TW.UTF-8", "chi_tra+eng"},
                                                          {"zh_HK", "chi_tra+eng"},
                                                          {"en_GB.UTF-8", "eng"},
                                                          {"", ""},
                                                          {"C", ""},
                                                          {"C.UTF-8", ""},
                                                          {"POSIX", ""}};
  for (const auto& [locale, languages] : defaults) {
    EXPECT_EQ(lector::DefaultLanguages(locale), languages) << locale;
  }
}

// Without a language from the user or the locale, the page's script picks the models.
TEST(Languages, ThePageScriptPicksTheModels) {
  const std::pair<const char*, const char*> cases[] = {{"tracemonkey.pdf", "eng"},
                                                       {"issue12823.pdf", "chi_sim"}};
  for (const auto& [file, languages] : cases) {
    Doc doc(file);
    ASSERT_NE(doc.doc, nullptr) << file;
    const Rendered r = render(doc.doc, 1, 300);
    EXPECT_EQ(lector::DetectLanguages(imageOf(r, 300)), languages) << file;
  }
  EXPECT_EQ(lector::DetectLanguages(lector::GrayImage{}), "eng");
}

TEST(LineText, SpacesBetweenWordsButNotInsideChineseText) {
  auto line = [](std::initializer_list<const char16_t*> words) {
    lector::Line l;
    for (const char16_t* w : words) l.words.push_back(lector::Word{w, {}, 90});
    return l;
  };
  const std::pair<lector::Line, std::u16string> cases[] = {
      {line({u"Hello,", u"world"}), u"Hello, world"},
      {line({u"中文", u"文本"}), u"中文文本"},
      {line({u"使用", u"Debian", u"系统"}), u"使用 Debian 系统"},
      {line({u"系统", u"。", u"然后"}), u"系统。然后"},
      {line({u"a", u"", u"b"}), u"a b"},
      {line({u"朝着目标努力", u"."}), u"朝着目标努力。"},
      {line({u"面向的群体", u",", u"方便"}), u"面向的群体，方便"},
      {line({u"系统", u"(", u"中文", u")"}), u"系统（中文）"},
      {line({u"版本", u"3.5", u"(see", u"p.", u"4)."}), u"版本 3.5 (see p. 4)."},
      {line({u"Debian.", u"然后"}), u"Debian. 然后"},
      {line({}), u""},
  };
  for (const auto& [l, want] : cases)
    EXPECT_EQ(lector::LineText(l), want) << platform::ToUtf8(want);
}

}  // namespace
