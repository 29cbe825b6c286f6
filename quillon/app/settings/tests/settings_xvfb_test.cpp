// The settings dialog and the folder chooser as real windows: the program starts its own Xvfb on
// a free display (-displayfd), and the keys and clicks come through the X server from xdotool, so
// focus, activation and shaped windows are the window system's own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "quillon/app/settings/CDlgSetting.h"
#include "quillon/app/settings/tests/settings_test_support.h"
#include "quillon/app/settings/vel_PathDlg.h"

extern char** environ;

using namespace settingstest;

namespace {

// An Xvfb of our own; the display number comes back through a pipe, so parallel runs never pick
// the same one.
class XvfbServer {
 public:
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                     "0",    "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      return false;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    m_display = ":" + number;
    return true;
  }
  ~XvfbServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

// Runs xdotool with these arguments and waits for it.
bool xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A real pointer click at the middle of w.
bool clickOn(QWidget& w) {
  const QPoint at = w.mapToGlobal(w.rect().center());
  return xdotool(
      {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

bool key(const char* name) { return xdotool({"key", name}); }

// Waits until the window is on screen and has the keyboard.
bool ready(QWidget& w) {
  if (!QTest::qWaitForWindowExposed(&w)) return false;
  w.activateWindow();
  return QTest::qWaitForWindowActive(&w);
}

const ::testing::Environment* const kPack =
    ::testing::AddGlobalTestEnvironment(new ResourcePackEnvironment);

class RealWindows : public ::testing::Test {
 protected:
  FreshHome m_home;
  ScriptedBoxes m_boxes;
};

TEST_F(RealWindows, EnterOnTheShapedDialogStoresTheTypeAndThePrompt) {
  WhenModal<CDlgSetting>([](CDlgSetting& dlg) {
    ASSERT_TRUE(ready(dlg));
    EXPECT_EQ(dlg.size(), QSize(500, 350));
    // The background's key-colour corners are cut off by the window's shape.
    EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dlg.mask().contains(QPoint(250, 175)));
    dlg.m_cmbOutType.setCurrentIndex(1);
    ASSERT_TRUE(clickOn(dlg.m_chkPrompt));
    QTRY_VERIFY(!dlg.m_chkPrompt.isChecked());
    ASSERT_TRUE(key("Return"));
  });
  CDlgSetting dlg;
  EXPECT_EQ(dlg.DoModalEx(nullptr), IDOK);
  EXPECT_EQ(ReadIntRecord(ConfigFile::kRecOutputType), 1);
  EXPECT_EQ(ReadIntRecord(ConfigFile::kRecPrompt), 0);
}

TEST_F(RealWindows, AFolderTypedIntoTheChooserIsCreatedStoredAndKeptOnEsc) {
  const std::u16string picked = m_home.path("out/deep");
  m_boxes.answers = {platform::mb::kIdYes};
  WhenModal<CDlgSetting>([&](CDlgSetting& dlg) {
    ASSERT_TRUE(ready(dlg));
    WhenModal<FolderBrowseDlg>([&](FolderBrowseDlg& chooser) {
      ASSERT_TRUE(ready(chooser));
      auto* edit = qobject_cast<QLineEdit*>(chooser.GetDlgItem(IDC_BROWSE_EDIT));
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(clickOn(*edit));
      QTRY_VERIFY(edit->hasFocus());
      ASSERT_TRUE(xdotool({"key", "ctrl+a", "BackSpace"}));
      QTRY_VERIFY(!chooser.IsOKEnabled());
      ASSERT_TRUE(xdotool({"type", "--delay", "5", platform::ToUtf8(picked)}));
      QTRY_COMPARE(edit->text(), QString::fromStdU16String(picked));
      EXPECT_TRUE(chooser.IsOKEnabled());
      ASSERT_TRUE(clickOn(*chooser.GetDlgItem(IDOK)));
    });
    ASSERT_TRUE(clickOn(dlg.m_btnOutDir));
    QTRY_COMPARE(dlg.m_edtOutDir.text(), QString::fromStdU16String(picked));
    ASSERT_TRUE(ready(dlg));
    ASSERT_TRUE(key("Escape"));
  });
  CDlgSetting dlg;
  EXPECT_EQ(dlg.DoModalEx(nullptr), IDCANCEL);
  EXPECT_EQ(m_boxes.boxes.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(m_home.home() / "out" / "deep"));
  EXPECT_EQ(ReadFolderRecord(), picked);
}

}  // namespace

int main(int argc, char** argv) {
  XvfbServer xvfb;
  if (!xvfb.Start()) {
    std::fprintf(stderr, "settings_xvfb_test: Xvfb could not be started\n");
    return 1;
  }
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
