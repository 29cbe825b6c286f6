// What the settings GUI tests share: a fresh home with no XDG variables and a first-run settings
// file in it, the resource pack loaded once per program, message boxes answered from a script,
// and a hook that acts on the next modal window of a given class once it is up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/SkinToolTip.h"

namespace settingstest {

namespace fs = std::filesystem;

// The resource pack (tessel.dat linked into the test folder) and the tooltip service, for the
// whole program.
class ResourcePackEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(ResourceClient::StartUp(), 1) << "tessel.dat next to the test program";
    skin::CreateToolTipWnd();
  }
  void TearDown() override { ResourceClient::ShutDown(); }
};

// HOME is a new folder, the XDG variables are unset, the process's settings path is the
// default one below it and the first-run defaults are applied, as on a new account.
class FreshHome {
 public:
  // userDirs, when given, becomes ~/.config/user-dirs.dirs before the first run.
  explicit FreshHome(const std::string& userDirs = {}) {
    char tmpl[] = "/tmp/quillon-settings-home-XXXXXX";
    if (mkdtemp(tmpl) != nullptr) m_home = tmpl;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
      const char* v = std::getenv(name);
      m_saved.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    setenv("HOME", m_home.string().c_str(), 1);
    if (!userDirs.empty()) {
      fs::create_directories(m_home / ".config");
      std::ofstream(m_home / ".config" / "user-dirs.dirs") << userDirs;
    }
    ConfigFile::SetProcessPath(ConfigFile::DefaultPath());
    ConfigFile::ApplyFirstRunDefaults(ConfigFile::ProcessPath());
  }
  ~FreshHome() {
    for (auto& [name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
    }
    ConfigFile::SetProcessPath({});
    std::error_code ec;
    fs::remove_all(m_home, ec);
  }
  const fs::path& home() const { return m_home; }
  std::u16string path(const std::string& rel) const {
    return platform::ToUtf16((m_home / rel).string());
  }

 private:
  fs::path m_home;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Records every message box; questions take the next scripted answer (No when none is left).
class ScriptedBoxes {
 public:
  struct Box {
    std::u16string text;
    std::u16string caption;
    unsigned flags;
  };
  ScriptedBoxes() {
    m_previous = platform::SetMessageBoxHook(
        [this](const std::u16string& text, const std::u16string& caption, unsigned flags) {
          boxes.push_back({text, caption, flags});
          if ((flags & platform::mb::kButtonMask) != platform::mb::kYesNo) {
            return platform::mb::kIdOk;
          }
          if (answers.empty()) return platform::mb::kIdNo;
          const int a = answers.front();
          answers.pop_front();
          return a;
        });
  }
  ~ScriptedBoxes() { platform::SetMessageBoxHook(m_previous); }

  std::vector<Box> boxes;
  std::deque<int> answers;

 private:
  platform::MessageBoxHook m_previous;
};

// Calls act once with the first visible modal window of class T, polling the event loop; the
// poll gives up after about five seconds so that a test fails instead of hanging.
template <class T>
void WhenModal(std::function<void(T&)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act = std::move(act)] {
    T* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (w != nullptr && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(*w);
      return;
    }
    if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
    }
  });
  timer->start(10);
}

// Record id of the process's settings file as a 32-bit value read from disk; fallback when absent.
inline std::int32_t ReadIntRecord(std::uint32_t id, std::int32_t fallback = -99) {
  std::int32_t v = fallback;
  ConfigFile::ReadRecord(ConfigFile::ProcessPath(), id, &v, sizeof v);
  return v;
}

inline std::u16string ReadFolderRecord() {
  char16_t folder[kMaxPath] = {};
  ConfigFile::ReadOutputFolder(ConfigFile::ProcessPath(), folder, sizeof folder);
  return std::u16string(folder, platform::BoundedLength(folder, kMaxPath));
}

}  // namespace settingstest
