// The folder check behind the chooser's OK, against a real folder tree in a temporary folder. The
// message-box seam records every box and answers the questions from a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/paths.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/app/settings/ValidateFolderPath.h"

namespace fs = std::filesystem;
namespace mb = platform::mb;

namespace {

// The hook drops the caption it receives, so the checks here cover a box's text and flags only.
struct Box {
  std::u16string text;
  unsigned flags;
};

// Each test gets its own temporary folder holding two folders and one file. Tests script answers
// in m_answers before the call and read m_boxes afterwards.
class ValidateFolderPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this must be a modifiable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quillon-validate-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    fs::create_directory(m_dir / "exists");
    fs::create_directory(m_dir / ".cache");
    std::ofstream(m_dir / "report.txt") << "not a folder";
    m_previous = platform::SetMessageBoxHook(
        [this](const std::u16string& text, const std::u16string&, unsigned flags) {
          m_boxes.push_back({text, flags});
          // The mask strips the icon bits, so only Yes/No boxes consume a scripted answer; a plain
          // message returns OK and leaves the queue alone.
          if ((flags & mb::kButtonMask) != mb::kYesNo) return mb::kIdOk;
          EXPECT_FALSE(m_answers.empty()) << "unexpected question";
          // The failed expectation above does not stop the lambda, and front() on an empty deque
          // is undefined, so an unscripted question is answered No.
          if (m_answers.empty()) return mb::kIdNo;
          const int a = m_answers.front();
          m_answers.pop_front();
          return a;
        });
  }
  void TearDown() override {
    // The installed hook captures this, so it must be replaced before the fixture is destroyed.
    platform::SetMessageBoxHook(m_previous);
    fs::remove_all(m_dir);
  }

  std::u16string path(const std::string& rel) const {
    return platform::ToUtf16((m_dir / rel).string());
  }

  fs::path m_dir;
  std::vector<Box> m_boxes;
  std::deque<int> m_answers;
  platform::MessageBoxHook m_previous;
};

TEST_F(ValidateFolderPathTest, ExistingFoldersPassWithoutAnyBox) {
  // A single trailing slash is accepted, while the doubled slash in "a//b" is refused further
  // down.
  for (const std::u16string& p :
       {std::u16string(u"/"), path("exists"), path("exists/"), path(".cache")}) {
    m_boxes.clear();
    EXPECT_EQ(ValidateFolderPath(p.c_str()), 0) << platform::ToUtf8(p);
    EXPECT_TRUE(m_boxes.empty()) << platform::ToUtf8(p);
  }
}

TEST_F(ValidateFolderPathTest, TwoMissingLevelsAskOnceAndYesCreatesBoth) {
  const std::u16string p = path("new/二级");
  m_answers = {mb::kIdYes};
  EXPECT_EQ(ValidateFolderPath(p.c_str()), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, p + u"\n\nThe directory not exist,are you want to create it?");
  EXPECT_EQ(m_boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_TRUE(fs::is_directory(m_dir / "new" / "二级"));
}

TEST_F(ValidateFolderPathTest, NoLeavesTheFolderUncreatedAndSaysThePathIsInvalid) {
  const std::u16string p = path("new/level");
  m_answers = {mb::kIdNo};
  EXPECT_NE(ValidateFolderPath(p.c_str()), 0);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].text, p + u"\n\nThe path is invalidate,please input again! ");
  EXPECT_EQ(m_boxes[1].flags, mb::kOk | mb::kIconWarning);
  // Looking at the parent "new" shows that not even the first missing level was made.
  EXPECT_FALSE(fs::exists(m_dir / "new"));
}

TEST_F(ValidateFolderPathTest, AHiddenFolderNameIsAskedForAndCreatedLikeAnyOther) {
  m_answers = {mb::kIdYes};
  // The temporary string from path() lives until the end of the full expression, so the pointer
  // stays valid during the call.
  EXPECT_EQ(ValidateFolderPath(path(".config/out").c_str()), 0);
  EXPECT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(fs::is_directory(m_dir / ".config" / "out"));
}

// Refused outright: the invalid-path message only, no question, nothing created.
TEST_F(ValidateFolderPathTest, InvalidPathsGetOnlyTheMessage) {
  std::vector<std::u16string> cases;
  for (const char* rel : {"a.", "a ", " a", "\ta", "a/./b", "a/../b", "a//b", "a\"b", "a*b", "a:b",
                          "a<b", "a>b", "a?b", "a|b"}) {
    cases.push_back(path(rel));
  }
#ifndef _WIN32
  // On Windows a backslash separates components like '/'.
  cases.push_back(path("a\\b"));
#endif
  cases.push_back(u"relative/folder");
  cases.push_back(u"");
  cases.push_back(path("report.txt"));  // an existing file is no folder
  cases.push_back(std::u16string(u"/") + std::u16string(300, u'x'));
  for (const std::u16string& p : cases) {
    m_boxes.clear();
    EXPECT_NE(ValidateFolderPath(p.c_str()), 0) << platform::ToUtf8(p);
    ASSERT_EQ(m_boxes.size(), 1u) << platform::ToUtf8(p);
    EXPECT_EQ(m_boxes[0].text, InvalidPathMessage(p));
    EXPECT_EQ(m_boxes[0].flags, mb::kOk | mb::kIconWarning);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 3);
  EXPECT_EQ(ValidateFolderPath(nullptr), kPathInvalid);
}

// Yes, but the folder cannot be made (a file stands where a parent folder should be).
TEST_F(ValidateFolderPathTest, AFolderThatCannotBeCreatedEndsInTheMessage) {
  // Every name here is valid and the target is missing, so the question comes first and creation
  // then fails. "report.txt" itself gets no question.
  const std::u16string p = path("report.txt/sub");
  m_answers = {mb::kIdYes};
  EXPECT_NE(ValidateFolderPath(p.c_str()), 0);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_EQ(m_boxes[1].text, InvalidPathMessage(p));
  EXPECT_TRUE(fs::is_regular_file(m_dir / "report.txt"));
}

}  // namespace
