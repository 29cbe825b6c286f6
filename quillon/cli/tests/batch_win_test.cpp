// The Windows batch, which converts in quillon-cli's own process: every file gets its outcome in
// the order of the list, with the reasons a Linux conversion process gives, and the progress it
// reports adds up to the pages converted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/tests/TestPdf.h"
#include "platform/utf.h"
#include "quillon/cli/BatchConverter.h"

namespace fs = std::filesystem;

namespace {

std::string corpusFile(const char* name) {
  return platform::ToUtf8((fs::path(QUILLON_CORPUS_DIR) / name).u16string());
}

TEST(WindowsBatch, EachFileGetsItsOutcomeInOrderAndTheProgressAddsUp) {
  testpdf::TempDir dir;
  BatchSettings settings;
  settings.type = kOutputText;
  settings.outputFolder = dir.path().u16string();
  const std::vector<std::string> files = {corpusFile("tracemonkey.pdf"), corpusFile("missing.pdf"),
                                          corpusFile("issue3371.pdf"), corpusFile("S2.pdf")};
  std::vector<std::string> reported;
  BatchConverter batch(settings);
  const std::vector<FileOutcome> outcomes =
      batch.run(files, [&](const FileOutcome& o) { reported.push_back(o.path); }, {});
  ASSERT_EQ(outcomes.size(), files.size());
  EXPECT_EQ(reported, files);

  const struct {
    bool ok;
    std::int32_t pages;
    std::int32_t converted;
    const char* reason;
  } expected[] = {
      {true, 14, 14, ""},
      {false, 0, 0, "cannot read the file"},
      {false, 0, 0, "needs a password (none given, or a wrong one)"},
      {true, 1, 1, ""},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(outcomes[i].path, files[i]);
    EXPECT_EQ(outcomes[i].ok, expected[i].ok);
    EXPECT_EQ(outcomes[i].pages, expected[i].pages);
    EXPECT_EQ(outcomes[i].converted, expected[i].converted);
    EXPECT_EQ(outcomes[i].reason, expected[i].reason);
    EXPECT_GT(outcomes[i].seconds, 0.0);
  }
  EXPECT_EQ(batch.progress().filesDone, 4);
  EXPECT_EQ(batch.progress().pagesDone, 15);
  EXPECT_EQ(batch.progress().totalPages, 15);
  EXPECT_FALSE(batch.interrupted());
  EXPECT_GT(fs::file_size(dir.path() / "tracemonkey.txt"), 10000u);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "S2.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "issue3371.txt"));
}

// A page range clamps to the document, and a range past its end converts nothing, as on Linux.
TEST(WindowsBatch, PageRangesAreThoseOfEachFile) {
  testpdf::TempDir dir;
  BatchSettings settings;
  settings.type = kOutputText;
  settings.outputFolder = dir.path().u16string();
  settings.firstPage = 13;
  BatchConverter batch(settings);
  const std::vector<FileOutcome> outcomes =
      batch.run({corpusFile("tracemonkey.pdf"), corpusFile("S2.pdf")}, {}, {});
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].converted, 2);
  EXPECT_FALSE(outcomes[1].ok);
  EXPECT_EQ(outcomes[1].reason, "not converted: --pages starts after the last page (1 page)");
  EXPECT_EQ(batch.progress().pagesDone, 2);
}

// Names outside the ANSI code page, in the input, the output folder and the outputs: the batch
// keeps them UTF-16 all the way to the files, for every output type.
TEST(WindowsBatch, NamesOutsideTheAnsiCodePageReachTheFiles) {
  testpdf::TempDir dir;
  const fs::path input = dir.path() / fs::path(u"文件 ü");
  const fs::path output = dir.path() / fs::path(u"输出");
  fs::create_directories(input);
  fs::create_directories(output);
  fs::copy_file(fs::path(QUILLON_CORPUS_DIR) / "S2.pdf", input / fs::path(u"测试.pdf"));
  const struct {
    OutputType type;
    const char16_t* name;
  } cases[] = {{kOutputText, u"测试.txt"},
               {kOutputDocx, u"测试.docx"},
               {kOutputJpeg, u"测试_页面_0001.jpg"}};
  for (const auto& c : cases) {
    BatchSettings settings;
    settings.type = c.type;
    settings.outputFolder = output.u16string();
    BatchConverter batch(settings);
    const std::string pdf = platform::ToUtf8((input / fs::path(u"测试.pdf")).u16string());
    const std::vector<FileOutcome> outcomes = batch.run({pdf}, {}, {});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].ok) << outcomes[0].reason;
    EXPECT_GT(fs::file_size(output / fs::path(c.name)), 0u) << platform::ToUtf8(c.name);
  }
}

}  // namespace
