// The main window and the progress dialog on the offscreen platform, with the real resource pack,
// real PDF files and the real engine; only the message boxes, the shell and the open-file dialog
// are answered by the test (app_test_support.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/format.h"
#include "common/paths.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/app/CAboutDlg.h"
#include "quillon/app/CDlgConvPrgs.h"
#include "quillon/app/CDlgPassword.h"
#include "quillon/app/CQuillonDlg.h"
#include "quillon/app/JobEvent.h"
#include "quillon/app/QtMessageBox.h"
#include "quillon/app/QtTranslation.h"
#include "quillon/app/ResText.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/app/tests/app_test_support.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/SkinWindow.h"
#include "scriba/scriba.h"

namespace fs = std::filesystem;
namespace mb = platform::mb;
using apptest::Box;

namespace {

class ResourcesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(ResourceClient::StartUp(), 1) << "tessel.dat beside the test program";
    skin::CreateToolTipWnd();
    Docx_Init();
    QGuiApplication::setApplicationDisplayName(ResQText(res::kTextProductName, kMaxPath));
  }
  void TearDown() override {
    Docx_Fini();
    ResourceClient::ShutDown();
  }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment);

const QString kCorpus = QStringLiteral(QUILLON_CORPUS_DIR "/");

// Serves events until pred holds or ms pass; true when it holds. Unlike QTest::qWaitFor, which
// sleeps 10 ms between its rounds, it serves the worker's blocking calls within a fraction of a
// millisecond, so long runs take their real time.
bool spinUntil(const std::function<bool()>& pred, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!pred()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(100);
  }
  return true;
}

struct Event {
  int message;
  qintptr w;
  qintptr l;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { open(1, 0); }
  void TearDown() override { close(); }

  void open(int type, int prompt) {
    m_settings = std::make_unique<apptest::ScratchSettings>(type, prompt);
    m_dlg = std::make_unique<CQuillonDlg>();
    skin::SetAppMainWnd(m_dlg.get());
    ASSERT_TRUE(m_dlg->Create(skin::IDD_QUILLON_DIALOG));
    QObject::connect(m_dlg.get(), &CQuillonDlg::jobEventHandled, m_dlg.get(),
                     [this](int m, qintptr w, qintptr l) {
                       m_events.push_back({m, w, l});
                       if (m == WM_JOB_STEP && m_dlg->ProgressDlg()) {
                         m_status.push_back(m_dlg->ProgressDlg()->m_stcStatus.text());
                       }
                       if (m_onEvent) m_onEvent(m);
                     });
  }
  void close() {
    m_dlg.reset();
    skin::SetAppMainWnd(nullptr);
    m_settings.reset();
  }

  fs::path pdf(const std::string& name, int pages) {
    const fs::path p = m_settings->Dir() / name;
    apptest::WritePdf(p, pages);
    return p;
  }
  void add(const std::vector<fs::path>& files) {
    m_seams.nextFiles.clear();
    for (const fs::path& f : files) m_seams.nextFiles << QString::fromStdString(f.string());
    m_dlg->OnCommand(res::kCtlAdd, BN_CLICKED, nullptr);
    // The files open in helper processes; their rows come as the answers arrive.
    EXPECT_TRUE(spinUntil([this] { return !m_dlg || !m_dlg->IsOpening(); }, 60000));
  }
  QString cell(int row, int column) const { return m_dlg->m_list.GetItemText(row, column); }
  std::vector<int> itemData() const {
    std::vector<int> out;
    for (int r = 0; r < m_dlg->m_list.GetItemCount(); ++r) {
      out.push_back(static_cast<int>(m_dlg->m_list.GetItemData(r)));
    }
    return out;
  }
  int countBoxes(std::int32_t textId) const {
    int n = 0;
    for (const Box& b : m_seams.boxes) n += b.text == ResText(textId) ? 1 : 0;
    return n;
  }
  bool waitForEnd(int ms = 60000) {
    return spinUntil([this] { return !m_events.empty() && m_events.back().message == WM_JOB_END; },
                     ms);
  }
  int stepsHandled() const {
    int n = 0;
    for (const Event& e : m_events) n += e.message == WM_JOB_STEP ? 1 : 0;
    return n;
  }

  apptest::Seams m_seams;
  std::unique_ptr<apptest::ScratchSettings> m_settings;
  std::unique_ptr<CQuillonDlg> m_dlg;
  std::vector<Event> m_events;
  std::vector<QString> m_status;
  std::function<void(int)> m_onEvent;
};

// --- the window itself ---

TEST_F(MainWindowTest, WindowIsBuiltFromItsTemplateAndTheResourcePack) {
  EXPECT_EQ(m_dlg->size(), QSize(700, 450));
  EXPECT_EQ(m_dlg->windowTitle(), "BrennockPDF转换成WORD转换器 - www.wrenfield.com");
  EXPECT_FALSE(m_dlg->windowIcon().isNull());
  EXPECT_EQ(m_dlg->m_btnAdd.pos(), QPoint(10, 40));
  EXPECT_EQ(m_dlg->m_btnService.pos(), QPoint(545, 85));
  EXPECT_EQ(m_dlg->m_btnClose.pos(), QPoint(700 - 37, 0));
  EXPECT_EQ(skin::ToolTipText(&m_dlg->m_btnAdd), "把PDF文件导入到转换队列");
  EXPECT_EQ(skin::ToolTipText(&m_dlg->m_btnClose), "关闭");
  const QStringList titles = {"文件名", "文件大小", "页数", "转换范围", "转换状态"};
  const int widths[] = {300, 80, 80, 80, 160};
  ASSERT_EQ(m_dlg->m_list.GetColumnCount(), 5);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(m_dlg->m_list.headerItem()->text(c), titles[c]);
    EXPECT_EQ(m_dlg->m_list.GetColumnWidth(c), widths[c]);
  }
  EXPECT_EQ(QString::fromUtf16(m_dlg->m_szFilter), "PDF文件 (*.pdf)|*.pdf|所有文件 (*.*)|*.*||");
}

TEST_F(MainWindowTest, CaptionMenuOpensTheAboutBox) {
  EXPECT_EQ(CAboutDlg::VersionText(0x00010001), "1.1");
  EXPECT_EQ(CAboutDlg::VersionText(0x0002000a), "2.10");
  QString entry, head, libraries;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || menu->actions().isEmpty()) return;  // the expectations below fail
    entry = menu->actions()[0]->text();
    QTimer::singleShot(50, [&] {
      auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
      if (!about) return;
      head = about->findChild<QLabel*>("aboutTitle")->text();
      libraries = about->findChild<QLabel*>("aboutLibraries")->text();
      about->accept();
    });
    menu->setActiveAction(menu->actions()[0]);
    QTest::keyClick(menu, Qt::Key_Return);
    if (menu->isVisible()) menu->close();
  });
  // A right click in the caption band.
  QTest::mouseClick(m_dlg.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 10));
  EXPECT_EQ(entry, "&About Quillon...");
  EXPECT_TRUE(head.contains("BrennockPDF转换成WORD转换器")) << head.toStdString();
  EXPECT_TRUE(head.contains("Version 1.1")) << head.toStdString();
  EXPECT_TRUE(libraries.contains("MuPDF")) << libraries.toStdString();
  EXPECT_TRUE(libraries.contains("AGPL"));
  // The licence texts the box points to lie beside the program.
  const std::string agpl = [] {
    std::ifstream in(QUILLON_BIN_DIR "/licenses/mupdf.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(agpl.find("GNU AFFERO GENERAL PUBLIC LICENSE"), std::string::npos);
}

TEST_F(MainWindowTest, EndSessionClosesAnOpenMenuAndTheWindow) {
  bool menuWasOpen = false;
  QTimer::singleShot(50, [&] {
    menuWasOpen = QApplication::activePopupWidget() != nullptr;
    m_dlg->EndSession();
  });
  // Should the menu stay open, this ends it so that the test fails instead of hanging.
  QTimer::singleShot(5000, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  QTest::mouseClick(m_dlg.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 10));
  EXPECT_TRUE(menuWasOpen);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_FALSE(m_dlg->isVisible());
}

TEST(QtTranslationTest, QtsOwnButtonsFollowTheLanguage) {
  ASSERT_TRUE(LoadQtTranslation(QLocale(QLocale::Chinese, QLocale::China)));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "是(&Y)");
  EXPECT_FALSE(LoadQtTranslation(QLocale(QLocale::English, QLocale::UnitedStates)));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

// --- the queue and its list ---

TEST_F(MainWindowTest, RowsGoOnTopAndCarryTheirQueueIndex) {
  const fs::path a = pdf("a.pdf", 1), b = pdf("b.pdf", 2), c = pdf("c.pdf", 12);
  add({a});
  add({b});
  add({c});
  EXPECT_EQ(m_seams.fileDialogRuns, 3);
  ASSERT_EQ(m_dlg->m_list.GetItemCount(), 3);
  EXPECT_EQ(cell(0, 0), "c.pdf");
  EXPECT_EQ(cell(1, 0), "b.pdf");
  EXPECT_EQ(cell(2, 0), "a.pdf");
  EXPECT_EQ(itemData(), (std::vector<int>{2, 1, 0}));
  // The 12-page file: page count and range, and its size as the size text shows sizes.
  EXPECT_EQ(cell(0, 2), "12");
  EXPECT_EQ(cell(0, 3), "1 - 12");
  char16_t size[130] = {};
  FormatFileSize(size, fs::file_size(c));
  EXPECT_EQ(cell(0, 1), QString::fromUtf16(size));
  EXPECT_EQ(cell(0, 4), "");
  EXPECT_EQ(m_dlg->Job().Count(), 3);
  EXPECT_EQ(m_dlg->Job().ItemAt(2).lastPage, 12);
  EXPECT_TRUE(m_seams.boxes.empty());

  // The conversion takes the top row first.
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(m_status.front().toStdU16String().find(u"c.pdf"), 4u) << m_status.front().toStdString();
}

TEST_F(MainWindowTest, FilesThatCannotBeQueuedAddNoRowAndNoMessage) {
  const fs::path a = pdf("a.pdf", 1);
  const fs::path upper = pdf("A.pdf", 1);  // differs from a.pdf only in letter case
  const fs::path text = m_settings->Dir() / "notes.pdf";
  std::ofstream(text) << "just some text, not a PDF\n";
  const fs::path damaged = m_settings->Dir() / "damaged.pdf";
  std::ofstream(damaged) << "%PDF-1.4\n1 0 obj << /Type /Catalog >>\ntrailer\n";
  // A path of 260 units and more does not fit the queue's path field.
  fs::path longDir = m_settings->Dir();
  while (longDir.string().size() < 250) longDir /= std::string(40, 'd');
  fs::create_directories(longDir);
  const fs::path tooLong = longDir / "long-name.pdf";
  apptest::WritePdf(tooLong, 1);
  ASSERT_GE(tooLong.string().size(), 260u);

  add({a, a, text, damaged, tooLong, m_settings->Dir() / "missing.pdf"});
  add({a});
  add({upper});
  EXPECT_EQ(m_dlg->m_list.GetItemCount(), 2);
  EXPECT_EQ(cell(0, 0), "A.pdf");
  EXPECT_EQ(cell(1, 0), "a.pdf");
  EXPECT_EQ(m_dlg->Job().Count(), 2);
  EXPECT_TRUE(m_seams.boxes.empty());
}

// A file whose repair runs for minutes, given before a good one: the good one comes in, the slow
// one shows as opening in its row below it, Start waits for it, and removing its row lets the
// conversion start. The window's thread never opens a file itself.
TEST_F(MainWindowTest, AStuckFileShowsAsOpeningCanBeRemovedAndStartWaitsForIt) {
  const fs::path slow = m_settings->Dir() / "slow.pdf";
  fs::copy_file(QUILLON_SOURCE_DIR "/testdata/fixtures/slow-repair.pdf", slow);
  const fs::path good = pdf("good.pdf", 2);
  m_seams.nextFiles = {QString::fromStdString(slow.string()),
                       QString::fromStdString(good.string())};
  m_dlg->OnCommand(res::kCtlAdd, BN_CLICKED, nullptr);
  EXPECT_TRUE(m_dlg->IsOpening());
  EXPECT_EQ(m_dlg->m_list.GetItemCount(), 0) << "the order given holds until the slow one shows";
  ASSERT_TRUE(spinUntil([this] { return m_dlg->m_list.GetItemCount() == 2; }, 15000));
  EXPECT_EQ(cell(0, 0), "good.pdf");
  EXPECT_EQ(cell(0, 2), "2");
  EXPECT_EQ(cell(1, 0), "slow.pdf");
  EXPECT_EQ(cell(1, 4), "正在打开...");
  EXPECT_EQ(cell(1, 2), "");
  EXPECT_EQ(m_dlg->Job().Count(), 1);
  EXPECT_TRUE(m_dlg->IsOpening());
  // A range edit on the opening row does nothing.
  EXPECT_TRUE(m_dlg->SetRowRange(1, "1"));
  // Start waits for the file still opening.
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  EXPECT_EQ(m_dlg->ProgressDlg(), nullptr);
  EXPECT_FALSE(m_dlg->Job().IsRunning());
  // Removing the slow file's row ends its opening; the waiting start goes ahead.
  m_dlg->m_list.SetItemSelected(1, true);
  m_dlg->OnCommand(res::kCtlRemove, BN_CLICKED, nullptr);
  EXPECT_FALSE(m_dlg->IsOpening());
  EXPECT_EQ(itemData(), (std::vector<int>{0}));
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(fs::exists(m_settings->OutDir() / "good.txt"));
  EXPECT_EQ(cell(0, 4), "已完成转换");
  // Given again and left opening, it holds up neither Empty nor the window's end.
  m_seams.nextFiles = {QString::fromStdString(slow.string())};
  m_dlg->OnCommand(res::kCtlAdd, BN_CLICKED, nullptr);
  ASSERT_TRUE(spinUntil([this] { return m_dlg->m_list.GetItemCount() == 2; }, 15000));
  m_dlg->OnCommand(res::kCtlEmpty, BN_CLICKED, nullptr);
  EXPECT_FALSE(m_dlg->IsOpening());
  EXPECT_EQ(m_dlg->m_list.GetItemCount(), 0);
  m_dlg->OnCommand(res::kCtlAdd, BN_CLICKED, nullptr);
  EXPECT_TRUE(m_dlg->IsOpening());
  close();
}

TEST_F(MainWindowTest, RemoveRenumbersTheRowsAboveTheRemovedItem) {
  add({pdf("a.pdf", 1), pdf("b.pdf", 1), pdf("c.pdf", 1)});  // one addition, three files
  ASSERT_EQ(itemData(), (std::vector<int>{2, 1, 0}));

  // Nothing selected: the message, nothing removed.
  m_dlg->OnCommand(res::kCtlRemove, BN_CLICKED, nullptr);
  ASSERT_EQ(m_seams.boxes.size(), 1u);
  EXPECT_EQ(m_seams.boxes[0].text, ResText(res::kTextNoSelection));
  EXPECT_EQ(m_seams.boxes[0].flags, mb::kOk);
  EXPECT_EQ(m_seams.boxes[0].caption, u"BrennockPDF转换成WORD转换器");

  m_dlg->m_list.SetItemSelected(1, true);  // b.pdf, item 1
  m_dlg->OnCommand(res::kCtlRemove, BN_CLICKED, nullptr);
  EXPECT_EQ(itemData(), (std::vector<int>{1, 0}));
  EXPECT_EQ(cell(0, 0), "c.pdf");
  EXPECT_EQ(m_dlg->Job().Count(), 2);
  EXPECT_EQ(fs::path(platform::ToUtf8(m_dlg->Job().ItemAt(1).path)).filename(), "c.pdf");

  m_dlg->m_list.SetItemSelected(0, true);
  m_dlg->OnCommand(res::kCtlRemove, BN_CLICKED, nullptr);
  EXPECT_EQ(itemData(), (std::vector<int>{0}));
  EXPECT_EQ(cell(0, 0), "a.pdf");
  ASSERT_EQ(m_dlg->Job().Count(), 1);
  EXPECT_EQ(fs::path(platform::ToUtf8(m_dlg->Job().ItemAt(0).path)).filename(), "a.pdf");

  m_dlg->OnCommand(res::kCtlEmpty, BN_CLICKED, nullptr);
  EXPECT_EQ(m_dlg->m_list.GetItemCount(), 0);
  EXPECT_EQ(m_dlg->Job().Count(), 0);
  EXPECT_EQ(m_seams.boxes.size(), 1u);
}

// --- encrypted files, page ranges, drops ---

// Answers each password dialog that opens with the next of `passwords` (typed, then Enter), or
// with Cancel when they run out; records what every dialog showed.
struct PasswordAnswers {
  std::vector<std::string> passwords;
  std::vector<QString> prompts, warnings;
  QTimer timer;
  explicit PasswordAnswers(std::vector<std::string> answers) : passwords(std::move(answers)) {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* dlg = qobject_cast<CDlgPassword*>(QApplication::activeModalWidget());
      if (dlg == nullptr || !dlg->isVisible()) return;
      prompts.push_back(dlg->m_stcPrompt.text());
      warnings.push_back(dlg->m_stcWrong.text());
      if (prompts.size() > passwords.size()) {
        QTest::mouseClick(&dlg->m_btnCancel, Qt::LeftButton);
        return;
      }
      QTest::keyClicks(&dlg->m_edtPassword, QString::fromStdString(passwords[prompts.size() - 1]));
      EXPECT_EQ(dlg->m_edtPassword.echoMode(), QLineEdit::Password);
      QTest::keyClick(&dlg->m_edtPassword, Qt::Key_Return);
    });
    timer.start();
  }
};

// Press, release, double click, release: the sequence the window system delivers (QTest's own
// double click sends no release between the two presses, which item views do not take for one).
void doubleClick(QWidget* w, QPoint at) {
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

std::vector<fs::path> filesUnder(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().extension() == extension) out.push_back(e.path());
  }
  return out;
}

QString readUtf16(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                            static_cast<qsizetype>(bytes.size() / 2));
}

// A wrong password asks again and says so; the right one queues the file, keeps the password with
// the item and converts the page with it.
TEST_F(MainWindowTest, AnEncryptedFileIsAskedForUntilThePasswordFitsAndConvertsWithIt) {
  close();
  open(2, 0);  // one JPEG per page: the page must really have been opened with the password
  const fs::path file = m_settings->Dir() / "secret.pdf";
  fs::copy_file(kCorpus.toStdString() + "issue3371.pdf", file);
  PasswordAnswers answers({"wrong", "ELXRTQWS"});
  add({file});
  ASSERT_EQ(answers.prompts.size(), 2u);
  EXPECT_EQ(answers.prompts[0], "PDF文件secret.pdf已加密, 请输入打开密码:");
  EXPECT_EQ(answers.warnings[0], "");
  EXPECT_EQ(answers.warnings[1], "密码错误, 请重新输入.");
  ASSERT_EQ(m_dlg->m_list.GetItemCount(), 1);
  EXPECT_EQ(cell(0, 2), "1");
  EXPECT_EQ(cell(0, 3), "1 - 1");
  // The queue keeps paths with '/' on every system.
  const std::u16string path = platform::ToUtf16(file.generic_string());
  EXPECT_EQ(m_dlg->PasswordOf(path), std::optional<std::string>("ELXRTQWS"));
  EXPECT_TRUE(m_seams.boxes.empty());

  // Queued again: a duplicate, skipped before any question.
  add({file});
  EXPECT_EQ(answers.prompts.size(), 2u);

  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(cell(0, 4), "已完成转换");
  const std::vector<fs::path> jpegs = filesUnder(m_settings->OutDir(), ".jpg");
  ASSERT_EQ(jpegs.size(), 1u);
  const QImage page(QString::fromStdString(jpegs[0].string()));
  EXPECT_GT(page.width(), 100);

  // The password goes with its item.
  m_dlg->m_list.SetItemSelected(0, true);
  m_dlg->OnCommand(res::kCtlRemove, BN_CLICKED, nullptr);
  EXPECT_EQ(m_dlg->PasswordOf(path), std::nullopt);
}

TEST_F(MainWindowTest, CancelSkipsAnEncryptedFileAndFilesWithoutAUserPasswordAskNothing) {
  const fs::path locked = m_settings->Dir() / "locked.pdf";
  fs::copy_file(kCorpus.toStdString() + "pr6531_1.pdf", locked);
  const fs::path ownerOnly = m_settings->Dir() / "owner-only.pdf";
  fs::copy_file(kCorpus.toStdString() + "bug900822.pdf", ownerOnly);
  const fs::path plain = pdf("plain.pdf", 2);
  PasswordAnswers answers({});
  add({plain, locked, ownerOnly});
  EXPECT_EQ(answers.prompts.size(), 1u) << "only the file with a user password asks";
  ASSERT_EQ(m_dlg->m_list.GetItemCount(), 2);
  EXPECT_EQ(cell(0, 0), "owner-only.pdf");
  EXPECT_EQ(cell(1, 0), "plain.pdf");
  EXPECT_TRUE(m_seams.boxes.empty());

  // The dialog's close button cancels too; Esc as well.
  answers.timer.stop();
  int runs = 0;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<CDlgPassword*>(QApplication::activeModalWidget());
    if (dlg == nullptr || !dlg->isVisible()) return;
    if (++runs == 1) {
      QTest::mouseClick(&dlg->m_btnClose, Qt::LeftButton);
    } else {
      QTest::keyClick(&dlg->m_edtPassword, Qt::Key_Escape);
    }
  });
  closer.start();
  add({locked});
  add({locked});
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(m_dlg->m_list.GetItemCount(), 2);
}

// The end of the session while a password question is open dismisses it and asks nothing more.
TEST_F(MainWindowTest, TheEndOfTheSessionDismissesThePasswordQuestion) {
  const fs::path one = m_settings->Dir() / "one.pdf";
  const fs::path two = m_settings->Dir() / "two.pdf";
  fs::copy_file(kCorpus.toStdString() + "pr6531_1.pdf", one);
  fs::copy_file(kCorpus.toStdString() + "issue3371.pdf", two);
  int questions = 0;
  QTimer ender;
  ender.setInterval(20);
  QObject::connect(&ender, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<CDlgPassword*>(QApplication::activeModalWidget());
    if (dlg == nullptr || !dlg->isVisible()) return;
    ++questions;
    m_dlg->EndSession();
  });
  ender.start();
  add({one, two});
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(m_dlg->m_list.GetItemCount(), 0);
  EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(MainWindowTest, ADoubleClickOnTheRangeEditsItAndTheConversionKeepsToIt) {
  add({pdf("twelve.pdf", 12)});
  add({pdf("two.pdf", 2)});
  ASSERT_EQ(cell(1, 0), "twelve.pdf");
  m_dlg->show();
  // A real double click on the second row's range cell.
  vel_SkinList& list = m_dlg->m_list;
  const QRect row = list.visualItemRect(list.topLevelItem(1));
  const QPoint inCell(list.header()->sectionViewportPosition(3) + 20, row.center().y());
  doubleClick(list.viewport(), inCell);
  RangeCellEditor* editor = m_dlg->RangeEditor();
  ASSERT_TRUE(editor->IsOpen());
  EXPECT_EQ(editor->Row(), 1);
  EXPECT_EQ(editor->Edit()->text(), "1 - 12");
  EXPECT_EQ(editor->Edit()->selectedText(), "1 - 12");
  // A double click on another column opens nothing.
  editor->Close();
  doubleClick(list.viewport(),
              QPoint(list.header()->sectionViewportPosition(0) + 20, row.center().y()));
  EXPECT_FALSE(editor->IsOpen());

  // Refused: the message names the page count, the editor stays for a correction, nothing changes.
  m_dlg->EditRowRange(1);
  for (const char* bad : {"10 - 3", "3 - 13", "three"}) {
    m_seams.boxes.clear();
    editor->Edit()->selectAll();
    QTest::keyClicks(editor->Edit(), bad);
    QTest::keyClick(editor->Edit(), Qt::Key_Return);
    ASSERT_EQ(m_seams.boxes.size(), 1u) << bad;
    EXPECT_EQ(m_seams.boxes[0].text,
              u"转换范围无效. 请输入1到12之间的页码, 例如\"3 - 10\"或单独一页\"5\", "
              u"起始页不能大于结束页.");
    EXPECT_EQ(m_seams.boxes[0].flags, mb::kOk | mb::kIconWarning);
    EXPECT_TRUE(editor->IsOpen()) << bad;
    EXPECT_EQ(cell(1, 3), "1 - 12");
    EXPECT_EQ(m_dlg->Job().ItemAt(0).lastPage, 12);
  }
  // Esc leaves the range as it was.
  QTest::keyClick(editor->Edit(), Qt::Key_Escape);
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_EQ(cell(1, 3), "1 - 12");

  m_dlg->EditRowRange(1);
  editor->Edit()->selectAll();
  QTest::keyClicks(editor->Edit(), "3-5");
  QTest::keyClick(editor->Edit(), Qt::Key_Return);
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_EQ(cell(1, 3), "3 - 5");
  EXPECT_EQ(m_dlg->Job().ItemAt(0).firstPage, 3);
  EXPECT_EQ(m_dlg->Job().ItemAt(0).lastPage, 5);
  EXPECT_EQ(cell(0, 3), "1 - 2") << "the other row keeps its range";
  m_dlg->EditRowRange(0);
  editor->Edit()->selectAll();
  QTest::keyClicks(editor->Edit(), "2");
  QTest::keyClick(editor->Edit(), Qt::Key_Return);
  EXPECT_EQ(cell(0, 3), "2 - 2");

  // The queue itself refuses what the column would never hand it.
  struct RangeCase {
    std::int32_t index, first, last, result;
  };
  for (const RangeCase c : {RangeCase{2, 1, 1, 0}, RangeCase{-1, 1, 1, 0}, RangeCase{0, 0, 3, 0},
                            RangeCase{0, 5, 4, 0}, RangeCase{0, 1, 13, 0}}) {
    EXPECT_EQ(m_dlg->Job().SetItemRange(c.index, c.first, c.last), c.result)
        << c.index << " " << c.first << "-" << c.last;
  }
  EXPECT_EQ(m_dlg->Job().ItemAt(0).firstPage, 3);
  EXPECT_EQ(m_dlg->Job().ItemAt(0).lastPage, 5);

  // The run converts 3 + 1 pages: the steps count them, and the text holds exactly those pages.
  m_seams.boxes.clear();
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(m_events.front().w, 2 + 2 * 4);
  const QString twelve = readUtf16(m_settings->OutDir() / "twelve.txt");
  for (int p = 1; p <= 12; ++p) {
    const QString page = QStringLiteral("Page %1\r").arg(p);
    EXPECT_EQ(twelve.contains(page), p >= 3 && p <= 5) << p << " " << twelve.toStdString();
  }
  const QString two = readUtf16(m_settings->OutDir() / "two.txt");
  EXPECT_FALSE(two.contains("Page 1"));
  EXPECT_TRUE(two.contains("Page 2"));
}

// Drops as the window system delivers them (a Qt drop event with file URLs and the keyboard state).
class DropTest : public MainWindowTest {
 protected:
  void drop(const std::vector<fs::path>& paths, Qt::KeyboardModifiers modifiers) {
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p.string()));
    urls << QUrl("https://example.org/not-a-file.pdf");
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(m_dlg.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(m_dlg.get(), &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
    // The files are queued once the drop has returned to the drag's source, and come in as
    // they open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(spinUntil([this] { return !m_dlg->IsOpening(); }, 60000));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int r = m_dlg->m_list.GetItemCount() - 1; r >= 0; --r)
      out.push_back(cell(r, 0).toStdString());
    return out;  // in queue order
  }
};

TEST_F(DropTest, FoldersGiveTheirPdfsInNameOrderAndShiftAddsTheSubfolders) {
  const fs::path in = m_settings->Dir() / "in";
  fs::create_directories(in / "sub");
  apptest::WritePdf(in / "b.pdf", 1);
  apptest::WritePdf(in / "a.pdf", 2);
  apptest::WritePdf(in / "sub" / "c.pdf", 1);
  std::ofstream(in / "broken.pdf") << "not a PDF";
  std::ofstream(in / "readme.txt") << "text";
  const fs::path loose = pdf("loose.pdf", 3);

  drop({loose, in}, Qt::NoModifier);
  EXPECT_EQ(names(), (std::vector<std::string>{"loose.pdf", "a.pdf", "b.pdf"}));
  EXPECT_EQ(cell(1, 2), "2");  // a.pdf, counted as the add button counts
  // Again with Shift: what is queued stays once, the subfolder's file comes.
  drop({in}, Qt::ShiftModifier);
  EXPECT_EQ(names(), (std::vector<std::string>{"loose.pdf", "a.pdf", "b.pdf", "c.pdf"}));
  EXPECT_EQ(itemData(), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(m_seams.boxes.empty());

  // A drag of web addresses only is not taken.
  QMimeData web;
  web.setUrls({QUrl("https://example.org/a.pdf")});
  QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_dlg.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(DropTest, ADroppedEncryptedFileAsksForItsPassword) {
  const fs::path file = m_settings->Dir() / "locked.pdf";
  fs::copy_file(kCorpus.toStdString() + "pr6531_1.pdf", file);
  PasswordAnswers answers({"asdfasdf"});
  drop({file}, Qt::NoModifier);
  EXPECT_EQ(answers.prompts.size(), 1u);
  EXPECT_EQ(names(), (std::vector<std::string>{"locked.pdf"}));
  EXPECT_EQ(m_dlg->PasswordOf(platform::ToUtf16(file.generic_string())),
            std::optional<std::string>("asdfasdf"));
  // Emptying the queue forgets it.
  m_dlg->OnCommand(res::kCtlEmpty, BN_CLICKED, nullptr);
  EXPECT_EQ(m_dlg->PasswordOf(platform::ToUtf16(file.string())), std::nullopt);
}

// --- starting ---

TEST_F(MainWindowTest, EmptyQueueAsksTheConfirmationFirst) {
  close();
  open(2, 1);
  const std::u16string folder = platform::ToUtf16(m_settings->OutDir().string());
  const std::u16string expected =
      u"您是否要把这些文件转换为图片文件(.jpg),并输出到" + folder +
      u"?如果是请点击'是'开始转换,否则请点击'否'然后点击'设置'按钮打开设置对话框修改转换设置.";
  struct Case {
    int answer;
    std::vector<std::u16string> texts;
  };
  const Case cases[] = {{mb::kIdYes, {expected, ResText(res::kTextQueueEmpty)}},
                        {mb::kIdNo, {expected}}};
  for (const Case& c : cases) {
    m_seams.boxes.clear();
    m_seams.answer = [&](const Box&) { return c.answer; };
    m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
    std::vector<std::u16string> texts;
    for (const Box& b : m_seams.boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, c.texts) << "answer " << c.answer;
    ASSERT_FALSE(m_seams.boxes.empty());
    EXPECT_EQ(m_seams.boxes[0].flags, mb::kYesNo);  // no icon
    EXPECT_EQ(m_dlg->ProgressDlg(), nullptr);
  }
}

TEST_F(MainWindowTest, WithThePromptOffStartBeginsAtOnce) {
  add({pdf("one.pdf", 1)});
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_NE(m_dlg->ProgressDlg(), nullptr);
  EXPECT_FALSE(m_dlg->isEnabled());
  ASSERT_TRUE(waitForEnd());
  ASSERT_EQ(m_seams.boxes.size(), 1u);  // only the completion question
  EXPECT_EQ(m_seams.boxes[0].text, ResListItem(res::kTextRunEnded, 0));
}

TEST_F(MainWindowTest, EscAndEnterLeaveTheWindowOpenAndTheCloseButtonEndsIt) {
  close();
  m_settings = std::make_unique<apptest::ScratchSettings>(1, 0);
  CQuillonDlg dlg;
  skin::SetAppMainWnd(&dlg);
  int result = -2;
  QTimer::singleShot(0, [&] {
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&dlg, &press);
    }
    EXPECT_TRUE(dlg.isVisible());
    dlg.OnCommand(res::kCtlClose, BN_CLICKED, nullptr);
  });
  result = dlg.DoModalEx(nullptr);
  EXPECT_EQ(result, IDCANCEL);
  skin::SetAppMainWnd(nullptr);
}

// Enter, as a user presses it on whatever has the focus: nothing happens in the main window
// (no file dialog, no question, no settings, no web page) nor in the progress dialog (no stop
// question); Esc keeps its meaning there; a caption button takes no focus from anybody.
TEST_F(MainWindowTest, EnterDoesNothingInEitherWindowAndCaptionButtonsKeepNoFocus) {
  m_seams.answer = [](const Box&) { return mb::kIdNo; };
  int modalsOpened = 0;
  QTimer modalWatch;
  QObject::connect(&modalWatch, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++modalsOpened;
      d->reject();
    }
  });
  modalWatch.start(5);
  m_dlg->show();
  m_dlg->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
  EXPECT_EQ(QApplication::focusWidget(), &m_dlg->m_btnAdd) << "the first focus after start";
  for (QWidget* w : std::initializer_list<QWidget*>{
           &m_dlg->m_btnAdd, &m_dlg->m_btnConvert, &m_dlg->m_btnRemove, &m_dlg->m_btnEmpty,
           &m_dlg->m_btnSetting, &m_dlg->m_btnService, &m_dlg->m_list}) {
    w->setFocus();
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                      key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
  }
  QTest::qWait(30);
  EXPECT_EQ(m_seams.fileDialogRuns, 0);
  EXPECT_TRUE(m_seams.boxes.empty());
  EXPECT_TRUE(m_seams.opened.empty());
  EXPECT_EQ(modalsOpened, 0);
  EXPECT_TRUE(m_dlg->isVisible());
  // The help caption button does its command and leaves the focus where it was.
  m_dlg->m_btnConvert.setFocus();
  QTest::mouseClick(&m_dlg->m_btnHelp, Qt::LeftButton);
  EXPECT_EQ(m_seams.opened.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), &m_dlg->m_btnConvert);
  // Reached by Tab (the keyboard alone closes the window), never by a click.
  for (vel_SkinSysBtn* b : {&m_dlg->m_btnHelp, &m_dlg->m_btnMin, &m_dlg->m_btnClose}) {
    EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
  }

  // The progress dialog, its stop button focused.
  add({pdf("big.pdf", 400)});
  int questionsAfterEnter = -1, questionsAfterEsc = -1;
  bool focusOnStop = false;
  bool pressed = false;
  m_onEvent = [&](int m) {
    if (m != WM_JOB_STEP || pressed || !m_dlg->ProgressDlg()) return;
    pressed = true;
    // As the step is handled: a run that ends first on a busy machine takes the dialog along.
    CDlgConvPrgs* p = m_dlg->ProgressDlg();
    QApplication::processEvents();  // the dialog's first focus is given as it is shown
    if (m_dlg->ProgressDlg() != p) return;
    focusOnStop = p->focusWidget() == &p->m_btnCancel;
    for (QWidget* w : std::initializer_list<QWidget*>{&p->m_btnCancel, p}) {
      QTest::keyClick(w, Qt::Key_Return);
      QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
    }
    questionsAfterEnter = countBoxes(res::kTextConfirmStop);
    QTest::keyClick(p, Qt::Key_Escape);
    questionsAfterEsc = countBoxes(res::kTextConfirmStop);
  };
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd(120000));
  EXPECT_TRUE(focusOnStop) << "the stop button has the first focus";
  EXPECT_EQ(questionsAfterEnter, 0);
  EXPECT_EQ(questionsAfterEsc, 1);
  EXPECT_EQ(m_events.back().w, 0);  // the No left the run going
  EXPECT_EQ(modalsOpened, 0);
}

// --- the job's events ---

TEST_F(MainWindowTest, ThreePagesGiveSevenStepsAndTheStatusShares) {
  add({pdf("three.pdf", 3)});
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  int posAtEnd = -1, rangeAtEnd = -1;
  m_onEvent = [&](int m) {
    if (m == WM_JOB_END && m_dlg->ProgressDlg()) {
      posAtEnd = m_dlg->ProgressDlg()->m_progress.m_nPos;
      rangeAtEnd = m_dlg->ProgressDlg()->m_progress.m_nRange;
    }
  };
  m_seams.answer = [](const Box&) { return mb::kIdNo; };
  ASSERT_TRUE(waitForEnd());
  ASSERT_EQ(m_events.size(), 9u);
  EXPECT_EQ(m_events.front().message, WM_JOB_BEGIN);
  EXPECT_EQ(m_events.front().w, 7);
  EXPECT_EQ(stepsHandled(), 7);
  EXPECT_EQ(m_events.back().w, 0);  // not stopped
  EXPECT_EQ(posAtEnd, 7);
  EXPECT_EQ(rangeAtEnd, 7);
  const std::vector<QString> expected = {"分析文件three.pdf已完成(33.33)",
                                         "分析文件three.pdf已完成(66.67)",
                                         "分析文件three.pdf已完成(100.00)",
                                         "转换文件three.pdf已完成(0.00)",
                                         "转换文件three.pdf已完成(33.33)",
                                         "转换文件three.pdf已完成(66.67)",
                                         "已完成转换"};
  EXPECT_EQ(m_status, expected);
  EXPECT_EQ(cell(0, 4), "已完成转换");
  // The completion question, answered No: nothing opens; the window is usable again.
  ASSERT_EQ(m_seams.boxes.size(), 1u);
  EXPECT_EQ(m_seams.boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_TRUE(m_seams.opened.empty());
  EXPECT_EQ(m_dlg->ProgressDlg(), nullptr);
  EXPECT_TRUE(m_dlg->isEnabled());
  EXPECT_TRUE(fs::exists(m_settings->OutDir() / "three.txt"));
}

// Scanned pages: the state line says which page is being read while its recognition runs (not a
// step: the bar still ends full), and at the end the rows name the pages read and the page that
// stayed a picture (a Russian scan read with the English models).
TEST_F(MainWindowTest, ScannedPagesShowWhileReadAndTheRowsNameWhatBecameOfThem) {
  close();
  open(0, 0);  // Word
  const fs::path letter = fs::path(QUILLON_SOURCE_DIR) / "testdata/fixtures/scanned-letter.pdf";
  const fs::path russian = fs::path(QUILLON_CORPUS_DIR) / "issue7229.pdf";
  add({russian, letter});
  ASSERT_EQ(m_dlg->m_list.GetItemCount(), 2);
  ASSERT_TRUE(m_dlg->SetRowRange(1, "1"));  // the Russian file, queued first
  qputenv("LC_ALL", "C");
  std::vector<QString> reading;
  int posAtEnd = -1, rangeAtEnd = -1;
  m_onEvent = [&](int m) {
    if (m == WM_JOB_OCR && m_dlg->ProgressDlg()) {
      reading.push_back(m_dlg->ProgressDlg()->m_stcStatus.text());
    }
    if (m == WM_JOB_END && m_dlg->ProgressDlg()) {
      posAtEnd = m_dlg->ProgressDlg()->m_progress.m_nPos;
      rangeAtEnd = m_dlg->ProgressDlg()->m_progress.m_nRange;
    }
  };
  m_seams.answer = [](const Box&) { return mb::kIdNo; };
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd(180000));
  qunsetenv("LC_ALL");
  std::sort(reading.begin(), reading.end());
  const std::vector<QString> expected = {"正在识别文件issue7229.pdf第1页的文字...",
                                         "正在识别文件scanned-letter.pdf第1页的文字...",
                                         "正在识别文件scanned-letter.pdf第2页的文字..."};
  EXPECT_EQ(reading, expected);
  EXPECT_EQ(posAtEnd, 2 + 2 * 3);
  EXPECT_EQ(rangeAtEnd, 2 + 2 * 3);
  const QString read = cell(0, 4);
  EXPECT_TRUE(QRegularExpression("^已完成转换, 第1, 2页已识别为文字\\(平均置信度(8|9)[0-9]\\)$")
                  .match(read)
                  .hasMatch())
      << read.toStdString();
  EXPECT_EQ(cell(1, 4), "已完成转换, 第1页未能识别,保留为图片");
  EXPECT_TRUE(fs::exists(m_settings->OutDir() / "scanned-letter.docx"));
}

TEST_F(MainWindowTest, CompletionAnsweredYesOpensTheOutputFolder) {
  add({pdf("one.pdf", 1)});
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd());
  ASSERT_EQ(m_seams.opened.size(), 1u);
  EXPECT_EQ(m_seams.opened[0], platform::ToUtf16(m_settings->OutDir().string()));
}

// The stop question opens from a timer, as from the platform's input: a loop nested inside the
// delivery of a posted event would not deliver the worker's calls before it returns.
//
// The stop question while the worker loads: the worker's steps keep arriving and are served while
// the box is open; Yes ends the run after the current file, No changes nothing.
TEST_F(MainWindowTest, StopQuestionDuringLoading) {
  struct Case {
    int answer;
    int expectedStopped;
  };
  for (const Case c : {Case{mb::kIdYes, 1}, Case{mb::kIdNo, 0}}) {
    close();
    open(1, 0);
    m_events.clear();
    m_status.clear();
    m_seams.boxes.clear();
    const fs::path small = pdf("small.pdf", 2);
    const fs::path big = pdf("big.pdf", 400);
    add({small, big});  // big.pdf is on top and converts first
    int stepsWhileOpen = 0;
    int phaseWhenAnswered = -1;
    m_seams.answer = [&](const Box& b) {
      if (b.text != ResText(res::kTextConfirmStop)) {
        return (b.flags & mb::kButtonMask) == mb::kYesNo ? mb::kIdNo : mb::kIdOk;
      }
      const int before = stepsHandled();
      spinUntil([&] { return stepsHandled() >= before + 5; }, 30000);
      stepsWhileOpen = stepsHandled() - before;
      phaseWhenAnswered = static_cast<int>(m_events.back().w);
      return c.answer;
    };
    bool asked = false;
    m_onEvent = [&](int m) {
      // The click comes as the step is handled: with the worker no longer waiting on the window,
      // a click queued behind the step could find the whole run over on a busy machine.
      if (m == WM_JOB_STEP && !asked && m_dlg->ProgressDlg()) {
        asked = true;
        m_dlg->ProgressDlg()->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
      }
    };
    m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
    ASSERT_TRUE(waitForEnd(120000));
    EXPECT_GE(stepsWhileOpen, 5);
    EXPECT_EQ(phaseWhenAnswered, 0);  // still loading
    EXPECT_EQ(m_events.back().w, c.expectedStopped);
    ASSERT_FALSE(m_seams.boxes.empty());
    const Box& last = m_seams.boxes.back();
    if (c.expectedStopped == 1) {
      EXPECT_EQ(last.text, ResListItem(res::kTextRunEnded, 1));
      EXPECT_EQ(last.flags, mb::kOk);
      EXPECT_EQ(cell(1, 4), "");  // small.pdf was never converted
      EXPECT_FALSE(fs::exists(m_settings->OutDir() / "small.txt"));
      EXPECT_LT(stepsHandled(), 2 * 400 + 1);
    } else {
      EXPECT_EQ(last.text, ResListItem(res::kTextRunEnded, 0));
      EXPECT_EQ(cell(1, 4), "已完成转换");
      EXPECT_EQ(stepsHandled(), 2 * (400 + 2) + 2);
    }
    EXPECT_EQ(countBoxes(res::kTextConfirmStop), 1);
    EXPECT_EQ(m_dlg->ProgressDlg(), nullptr);
  }
}

TEST_F(MainWindowTest, CloseButtonStopButtonAndEscEachAskOnce) {
  add({pdf("big.pdf", 400)});
  m_seams.answer = [](const Box&) { return mb::kIdNo; };
  bool asked = false;
  m_onEvent = [&](int m) {
    if (m != WM_JOB_STEP || asked || !m_dlg->ProgressDlg()) return;
    asked = true;
    QTimer::singleShot(1, m_dlg.get(), [this] {
      CDlgConvPrgs* p = m_dlg->ProgressDlg();
      QTest::mouseClick(&p->m_btnCancel, Qt::LeftButton);
      EXPECT_EQ(countBoxes(res::kTextConfirmStop), 1);
      QTest::mouseClick(&p->m_btnClose, Qt::LeftButton);
      EXPECT_EQ(countBoxes(res::kTextConfirmStop), 2);
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(p, &esc);
      EXPECT_EQ(countBoxes(res::kTextConfirmStop), 3);
      // A click on the disabled main window does nothing.
      QTest::mouseClick(&m_dlg->m_btnAdd, Qt::LeftButton);
      EXPECT_EQ(m_seams.fileDialogRuns, 1);
    });
  };
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(waitForEnd(120000));
  EXPECT_EQ(countBoxes(res::kTextConfirmStop), 3);
  EXPECT_EQ(m_events.back().w, 0);  // every No left the run going
  EXPECT_EQ(stepsHandled(), 2 * 400 + 1);
}

// The run ends while the stop question is still open: the progress dialog that asked stays until
// the answer, then the end is handled.
TEST_F(MainWindowTest, JobEndWhileTheStopQuestionIsOpenWaitsForTheAnswer) {
  // Long enough that the run is still going when the question opens after the first step.
  add({pdf("long.pdf", 300)});
  bool dialogDuringQuestion = false;
  m_seams.answer = [&](const Box& b) {
    if (b.text != ResText(res::kTextConfirmStop)) return mb::kIdNo;
    spinUntil([&] { return !m_dlg->Job().IsRunning(); }, 30000);
    spinUntil([] { return false; }, 50);  // the end event has been delivered by now
    dialogDuringQuestion = m_dlg->ProgressDlg() != nullptr && m_dlg->ProgressDlg()->isVisible();
    return mb::kIdNo;
  };
  bool asked = false;
  m_onEvent = [&](int m) {
    // As the first step is handled, not queued behind it (the run could be over by then).
    if (m == WM_JOB_STEP && !asked && m_dlg->ProgressDlg()) {
      asked = true;
      m_dlg->ProgressDlg()->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    }
  };
  m_dlg->OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  ASSERT_TRUE(spinUntil([&] { return m_seams.boxes.size() == 2; }, 30000));
  EXPECT_TRUE(dialogDuringQuestion);
  EXPECT_EQ(m_seams.boxes[1].text, ResListItem(res::kTextRunEnded, 0));
  EXPECT_EQ(m_dlg->ProgressDlg(), nullptr);
  EXPECT_TRUE(m_dlg->isEnabled());
}

// SIGTERM or the end of the session while the real stop question is open and the worker keeps
// calling onto the window's thread: the box goes, the run stops, the window closes; no deadlock.
TEST_F(MainWindowTest, EndSessionDuringAConversionClosesAfterTheLastEvent) {
  close();
  m_settings = std::make_unique<apptest::ScratchSettings>(1, 0);
  CQuillonDlg dlg;
  skin::SetAppMainWnd(&dlg);
  InstallQtMessageBoxes();
  const fs::path big = m_settings->Dir() / "big.pdf";
  apptest::WritePdf(big, 3000);
  m_seams.nextFiles = {QString::fromStdString(big.string())};
  bool boxSeen = false;
  QObject::connect(&dlg, &CQuillonDlg::jobEventHandled, &dlg, [&](int m, qintptr, qintptr) {
    if (m != WM_JOB_STEP || boxSeen) return;
    boxSeen = true;
    QTimer::singleShot(1, &dlg,
                       [&] { dlg.ProgressDlg()->OnCommand(IDCANCEL, BN_CLICKED, nullptr); });
    QTimer::singleShot(30, [&] {
      EXPECT_NE(QApplication::activeModalWidget(), nullptr);
      EXPECT_TRUE(dlg.Job().IsRunning());
      dlg.EndSession();
    });
  });
  QTimer::singleShot(0, [&] {
    dlg.OnCommand(res::kCtlAdd, BN_CLICKED, nullptr);
    dlg.OnCommand(res::kCtlConvert, BN_CLICKED, nullptr);
  });
  const int result = dlg.DoModalEx(nullptr);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(boxSeen);
  dlg.WaitForJobEnd();
  EXPECT_FALSE(dlg.Job().IsRunning());
  EXPECT_EQ(dlg.ProgressDlg(), nullptr);
  platform::SetMessageBoxHook({});
  skin::SetAppMainWnd(nullptr);
}

// --- the progress dialog ---

TEST(ProgressDialogTest, CentresOverTheMainWindowAndDisablesIt) {
  EXPECT_EQ(CDlgConvPrgs::CentredOver(QRect(100, 100, 700, 450), QSize(500, 230)),
            QPoint(200, 210));
  EXPECT_EQ(CDlgConvPrgs::CentredOver(QRect(0, 0, 101, 51), QSize(200, 100)), QPoint(-49, -24));

  apptest::ScratchSettings settings(1, 0);
  CQuillonDlg main;
  skin::SetAppMainWnd(&main);
  ASSERT_TRUE(main.Create(skin::IDD_QUILLON_DIALOG));
  main.move(100, 100);
  ASSERT_EQ(main.size(), QSize(700, 450));
  CDlgConvPrgs dlg(&main);
  ASSERT_TRUE(dlg.Create(skin::IDD_DLG_CONVPRGS, &main));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.size(), QSize(500, 230));
  EXPECT_EQ(dlg.m_strTitle, "正在转换...");
  dlg.ShowProgress(true);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.pos(), QPoint(200, 210));
  EXPECT_FALSE(main.isEnabled());
  dlg.ShowProgress(false);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(dlg.pos(), QPoint(200, 210));
  skin::SetAppMainWnd(nullptr);
}

}  // namespace
