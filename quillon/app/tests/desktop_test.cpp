// The program `quillon` as a person meets it: real processes from build/bin with a fresh HOME and
// no XDG variables, on the offscreen platform or under a private Xvfb driven with xdotool (real
// pointer and keyboard), the real file dialog and message boxes, outputs opened by python-docx and
// libjpeg. BROWSER records what the desktop's opener was asked to show. With
// QUILLON_SCREENSHOT_DIR set, the full-run test saves window-*.png shots of the screen there, the
// drop and open-with tests desk-*.png shots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/md5.h"
#include "platform/utf.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/tests/TestHttpServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kBin = QUILLON_BIN_DIR;
const fs::path kCorpus = QUILLON_CORPUS_DIR;
const std::string kTitle = "BrennockPDF转换成WORD转换器";
// The middle of the queue list's second row, from the main window's top (the list starts at 152;
// its header and each row are about 14 pixels high).
constexpr int kSecondRowY = 152 + 40;

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A child process with its own environment; killed if still running when the object goes.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const fs::path& log) {
    m_pid = fork();
    if (m_pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<std::string> envStrings;
      for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
      std::vector<char*> envp, args;
      for (auto& s : envStrings) envp.push_back(s.data());
      envp.push_back(nullptr);
      std::vector<std::string> a = argv;
      for (auto& s : a) args.push_back(s.data());
      args.push_back(nullptr);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
  }
  ~Process() {
    if (m_pid > 0 && !m_done) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t Pid() const { return m_pid; }
  // The exit code, or -1 when the process did not end in time (or ended on a signal).
  int Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  bool Running() {
    int status = 0;
    if (m_done) return false;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_done = true;
    return !m_done;
  }

 private:
  pid_t m_pid = -1;
  bool m_done = false;
};

// A private X server on a free display: the first display number from 120 on whose lock file is
// absent and whose server then answers (another run taking the same number makes ours exit, and
// the next number is tried).
class Xvfb {
 public:
  // The server picks a free display itself and names it through a pipe (-displayfd), so servers
  // of parallel tests, or one still going away, are never taken for ours.
  explicit Xvfb(const std::string& screen = "1280x800x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  ~Xvfb() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& Display() const { return m_display; }

  // Runs a shell command against this display; returns its standard output.
  std::string Sh(const std::string& command) const {
    const std::string full = "DISPLAY=" + m_display + " " + command + " 2>/dev/null";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
  }
  // The first visible window whose name matches the regular expression, waiting up to `limit`.
  std::string FindWindow(const std::string& regex,
                         std::chrono::milliseconds limit = 15000ms) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::istringstream ids(Sh("xdotool search --onlyvisible --name '" + regex + "'"));
      std::string id;
      if (ids >> id) return id;
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }
  // The visible windows of the program (Qt names the class after the program; WM_NAME, which
  // xdotool's --name reads, is empty for untitled windows and garbled for Chinese ones).
  std::set<std::string> Visible() const {
    std::istringstream ids(Sh("xdotool search --onlyvisible --class '^quillon$'"));
    std::set<std::string> out;
    for (std::string id; ids >> id;) out.insert(id);
    return out;
  }
  // A visible window that was not among `before`: the box or dialog an action opened.
  std::string FindNew(const std::set<std::string>& before,
                      std::chrono::milliseconds limit = 15000ms) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& id : Visible()) {
        if (!before.count(id)) return id;
      }
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }
  bool Gone(const std::string& id, std::chrono::milliseconds limit = 15000ms) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (!Visible().count(id)) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  std::pair<int, int> Position(const std::string& id) const {
    const WindowGeometry g = Geometry(id);
    return {g.x, g.y};
  }
  struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
  };
  WindowGeometry Geometry(const std::string& id) const {
    std::istringstream in(Sh("xdotool getwindowgeometry --shell " + id));
    std::string line;
    WindowGeometry g;
    while (std::getline(in, line)) {
      if (line.rfind("X=", 0) == 0) g.x = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) g.y = std::stoi(line.substr(2));
      if (line.rfind("WIDTH=", 0) == 0) g.w = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) g.h = std::stoi(line.substr(7));
    }
    return g;
  }
  // Keys typed into a window of the program (given the input focus first: there is no window
  // manager to give it).
  void KeysTo(const std::string& id, const std::string& keys) const {
    Sh("xdotool windowfocus --sync " + id + " key --delay 120 " + keys);
  }
  void Click(int x, int y) const {
    Sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
  }
  void Keys(const std::string& keys) const { Sh("xdotool key --delay 30 " + keys); }
  void Type(const std::string& text) const { Sh("xdotool type --delay 10 '" + text + "'"); }
  void Shot(const std::string& name) const {
    const char* dir = std::getenv("QUILLON_SCREENSHOT_DIR");
    if (dir && *dir) Sh("import -window root '" + (fs::path(dir) / name).string() + "'");
  }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon-desktop-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_home = m_dir / "home";
    fs::create_directories(m_home);
    m_browserLog = m_dir / "browser.log";
    std::ofstream(m_dir / "browser.sh")
        << "#!/bin/sh\necho \"$1\" >> '" << m_browserLog.string() << "'\n";
    fs::permissions(m_dir / "browser.sh", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A fresh-home environment without any XDG variable.
  std::map<std::string, std::string> env(const std::string& display) const {
    std::map<std::string, std::string> e = {{"HOME", m_home.string()},
                                            {"PATH", "/usr/bin:/bin"},
                                            {"BROWSER", (m_dir / "browser.sh").string()},
                                            {"LANG", "C.UTF-8"},
                                            // no update server: a closed local port
                                            {"QUILLON_UPDATE_BASE_URL", "http://127.0.0.1:9"}};
    if (display.empty()) {
      e["QT_QPA_PLATFORM"] = "offscreen";
    } else {
      e["DISPLAY"] = display;
      e["QT_QPA_PLATFORM"] = "xcb";
    }
    return e;
  }
  std::vector<std::string> browserCalls() const {
    std::vector<std::string> out;
    std::istringstream in(readFile(m_browserLog));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path cfg() const { return m_home / ".local/share/Wrenfield/Quillon/quillon.cfg"; }
  fs::path outDir() const { return m_home / "Documents/Quillon"; }
  void writeSettings(int type) const {
    const std::u16string path = platform::ToUtf16(cfg().string());
    fs::create_directories(cfg().parent_path());
    fs::create_directories(outDir());
    ConfigFile::MarkInitialised(path);
    ConfigFile::WriteOutputFolder(path, platform::ToUtf16(outDir().string()).c_str());
    const std::int32_t t = type, prompt = 1;
    ConfigFile::WriteRecord(path, ConfigFile::kRecOutputType, sizeof t, &t);
    ConfigFile::WriteRecord(path, ConfigFile::kRecPrompt, sizeof prompt, &prompt);
  }

  fs::path m_dir, m_home, m_browserLog;
};

TEST_F(DesktopTest, FirstStartMakesTheDefaultsAndOpensTheWelcomePageOnce) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{(kBin / "quillon").string()},
        std::vector<std::string>{(kBin / "quillon").string(), "-Loader"},
        std::vector<std::string>{(kBin / "quillon").string(), "--anything", "x.pdf"}}) {
    auto e = env("");
    e["QUILLON_FIRST_PAINT_EXIT"] = "1";
    Process p(args, e, m_dir / "run.log");
    ASSERT_EQ(p.Wait(60s), 0) << readFile(m_dir / "run.log");
    EXPECT_NE(readFile(m_dir / "run.log").find("first-paint "), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(cfg()));
  EXPECT_TRUE(fs::is_directory(outDir()));
  // The welcome page opened on the first start only, with src 0 (no pub.ini beside the program).
  ASSERT_EQ(browserCalls().size(), 1u);
  EXPECT_NE(browserCalls()[0].find("/gonav.html?sid="), std::string::npos);
  EXPECT_NE(browserCalls()[0].find("&src=0"), std::string::npos);
}

TEST_F(DesktopTest, AMissingOrDamagedResourcePackEndsWithOneMessage) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  const fs::path copy = m_dir / "bin";
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(kBin)) {
    if (entry.path().filename() != "tessel.dat") {
      fs::create_symlink(entry.path(), copy / entry.path().filename());
    }
  }
  for (const bool damaged : {false, true}) {
    if (damaged) {
      std::ofstream(copy / "tessel.dat", std::ios::binary) << std::string(4096, '\x7f');
    }
    // A symlinked program still finds its folder by its own path: copy the program itself.
    fs::remove(copy / "quillon");
    fs::copy_file(kBin / "quillon", copy / "quillon");
    Process p({(copy / "quillon").string()}, env(x.Display()), m_dir / "run.log");
    const std::string box = x.FindWindow("^Quillon$");
    ASSERT_FALSE(box.empty()) << "damaged=" << damaged << " " << readFile(m_dir / "run.log");
    x.Sh("xdotool windowfocus --sync " + box + " key Return");
    EXPECT_EQ(p.Wait(20s), 2);
    EXPECT_TRUE(x.FindWindow("wrenfield", 500ms).empty());
  }
}

// The window asks the update server once it is up; a newer major version goes to the downloader at
// once, without a question. The downloader fetches the file the page names, finds its digest right,
// fetches the signature beside it and refuses the file: it is not signed with the release key, so
// nothing is left for the launcher to offer.
TEST_F(DesktopTest, ANewerMajorVersionIsHandedToTheDownloaderWhichRefusesAnUnsignedFile) {
  const std::string update(4096, 'u');
  MD5_CTX md5;
  md5.MD5Update(update.data(), update.size());
  std::uint8_t digest[16];
  md5.MD5Final(digest);
  const std::string digestText = Md5Hex(digest);
  TestHttpServer server([&](TestHttpServer& s, int fd, const std::string& request) {
    std::string body;
    if (request.rfind("GET /gover.html?", 0) == 0) {
      body = "<VER>20000</VER><dwn>" + s.url("rel/Quillon-2.0.bin") + "</dwn><md5>" + digestText +
             "</md5>";
    } else if (request.rfind("GET /rel/Quillon-2.0.bin ", 0) == 0) {
      body = update;
    } else if (request.rfind("GET /rel/Quillon-2.0.bin.sig ", 0) == 0) {
      body = std::string(64, 's');
    } else {
      TestHttpServer::WriteAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return TestHttpServer::After::Close;
    }
    TestHttpServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\n\r\n" + body);
    return TestHttpServer::After::Close;
  });
  writeSettings(0);
  auto e = env("");
  e["QUILLON_UPDATE_BASE_URL"] = "http://127.0.0.1:" + std::to_string(server.port());
  Process p({(kBin / "quillon").string()}, e, m_dir / "run.log");
  ASSERT_TRUE(server.waitForRequests(3, 30s)) << readFile(m_dir / "run.log");
  const std::vector<std::string> requests = server.requests();
  EXPECT_EQ(requests[0].rfind("GET /gover.html?sid=", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("&src=0 HTTP/1.1"), std::string::npos) << requests[0];
  EXPECT_EQ(requests[1].rfind("GET /rel/Quillon-2.0.bin ", 0), 0u) << requests[1];
  EXPECT_EQ(requests[2].rfind("GET /rel/Quillon-2.0.bin.sig ", 0), 0u) << requests[2];
  // The refused download leaves the Update folder empty once the downloader has ended.
  const fs::path updates = m_home / ".local/share/Wrenfield/Quillon/Update";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline && fs::exists(updates) &&
         !fs::is_empty(updates)) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(!fs::exists(updates) || fs::is_empty(updates));
  EXPECT_TRUE(p.Running()) << "the window stays up whatever the download does";
  kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(20s), 0);
}

// Queue two PDFs through the real file dialog, convert, answer the questions; then stop a long
// JPEG conversion midway; then end the program with SIGTERM while a conversion runs and the stop
// question is open.
TEST_F(DesktopTest, APersonQueuesConvertsStopsAndOpensTheOutputFolder) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(0);
  auto e = env(x.Display());
  e["LANG"] = "zh_CN.UTF-8";  // Qt's own buttons follow the user's language
  auto p = std::make_unique<Process>(std::vector<std::string>{(kBin / "quillon").string()}, e,
                                     m_dir / "run.log");
  const std::string main = x.FindWindow("wrenfield");
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "run.log");
  const auto [mx, my] = x.Position(main);
  std::this_thread::sleep_for(500ms);  // mapped; let it paint and take input
  auto answer = [&](const std::string& id, const char* key) {
    x.Sh("xdotool windowfocus --sync " + id + " key " + key);
    return x.Gone(id);
  };

  // Add: the real dialog; go to the corpus folder, then pick two files.
  auto before = x.Visible();
  x.Click(mx + 70, my + 90);
  const std::string dialog = x.FindNew(before);
  ASSERT_FALSE(dialog.empty());
  std::this_thread::sleep_for(500ms);  // the name field takes the focus once the dialog is up
  x.Type(kCorpus.string() + "/");
  x.Keys("Return");
  std::this_thread::sleep_for(700ms);
  x.Type("\"tracemonkey.pdf\" \"multicolumn.pdf\"");
  x.Keys("Return");
  ASSERT_TRUE(x.Gone(dialog));
  std::this_thread::sleep_for(500ms);
  x.Shot("window-main-queue.png");

  // Start: the confirmation (Yes is the default button), the run, then the completion question,
  // whose Yes opens the output folder.
  before = x.Visible();
  x.Click(mx + 205, my + 90);
  std::string box = x.FindNew(before);
  ASSERT_FALSE(box.empty());
  std::this_thread::sleep_for(300ms);
  x.Shot("window-confirmation.png");
  ASSERT_TRUE(answer(box, "Return"));
  before.insert(box);
  // The progress dialog stands over the window until the end; then the completion question.
  const std::string progress1 = x.FindNew(before);
  ASSERT_FALSE(progress1.empty());
  before.insert(progress1);
  const std::string completion = x.FindNew(before, 120s);
  ASSERT_FALSE(completion.empty());
  x.Shot("window-completion-question.png");
  ASSERT_TRUE(answer(completion, "Return"));
  std::this_thread::sleep_for(1s);
  for (const char* name : {"tracemonkey.docx", "multicolumn.docx"}) {
    const fs::path out = outDir() / name;
    ASSERT_TRUE(fs::exists(out)) << name;
    const std::string words = x.Sh(
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
        "print(sum(len(p.text.split()) for p in d.paragraphs))\" '" +
        out.string() + "'");
    EXPECT_GT(std::atoi(words.c_str()), 100) << name;
  }
  const auto calls = browserCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), outDir().string());

  // Close with the caption button: the program ends.
  x.Click(mx + 700 - 37 + 12, my + 9);
  EXPECT_EQ(p->Wait(20s), 0);

  // A long JPEG conversion (freeculture.pdf three times over, 1056 pages) stopped midway with the
  // stop button.
  writeSettings(2);
  const fs::path manual = m_dir / "manual.pdf";
  const std::string free = (kCorpus / "freeculture.pdf").string();
  x.Sh("mutool merge -o '" + manual.string() + "' '" + free + "' '" + free + "' '" + free + "'");
  ASSERT_TRUE(fs::exists(manual));
  p = std::make_unique<Process>(std::vector<std::string>{(kBin / "quillon").string()}, e,
                                m_dir / "run2.log");
  const std::string main2 = x.FindWindow("wrenfield");
  ASSERT_FALSE(main2.empty());
  const auto [nx, ny] = x.Position(main2);
  std::this_thread::sleep_for(500ms);
  before = x.Visible();
  x.Click(nx + 70, ny + 90);
  const std::string dialog2 = x.FindNew(before);
  ASSERT_FALSE(dialog2.empty());
  std::this_thread::sleep_for(500ms);
  x.Type(manual.string());
  x.Keys("Return");
  ASSERT_TRUE(x.Gone(dialog2));
  before = x.Visible();
  x.Click(nx + 205, ny + 90);
  box = x.FindNew(before);
  ASSERT_TRUE(answer(box, "Return"));
  const std::string progress = x.FindNew(before);
  ASSERT_FALSE(progress.empty());
  // Stop once pages are being written (a stop while loading leaves no page converted).
  auto countJpegs = [&] {
    int n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(outDir())) {
      n += entry.path().extension() == ".jpg" ? 1 : 0;
    }
    return n;
  };
  for (int i = 0; i < 600 && countJpegs() == 0; ++i) std::this_thread::sleep_for(100ms);
  ASSERT_GT(countJpegs(), 0);
  x.Shot("window-progress.png");
  // The stop button of the progress dialog, which stands centred over the main window.
  before = x.Visible();
  x.Click(nx + 100 + 392 + 30, ny + 110 + 182 + 12);
  box = x.FindNew(before);
  ASSERT_FALSE(box.empty());
  std::this_thread::sleep_for(300ms);
  x.Shot("window-stop-question.png");
  ASSERT_TRUE(answer(box, "Return"));  // Yes
  box = x.FindNew(before, 60s);        // "转换过程被终止!" with OK only
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(answer(box, "Return"));
  EXPECT_TRUE(x.Gone(progress));
  int jpegs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(outDir())) {
    if (entry.path().extension() != ".jpg") continue;
    ++jpegs;
    if (jpegs <= 3) {
      // libjpeg (through ImageMagick) reads it whole.
      EXPECT_NE(x.Sh("identify -regard-warnings '" + entry.path().string() + "'").find("JPEG"),
                std::string::npos);
    }
  }
  EXPECT_GT(jpegs, 0);
  EXPECT_LT(jpegs, 1056);
  EXPECT_TRUE(p->Running());

  // SIGTERM while converting, with the stop question open: the program ends without a hang.
  before = x.Visible();
  x.Click(nx + 205, ny + 90);
  box = x.FindNew(before);
  ASSERT_TRUE(answer(box, "Return"));
  ASSERT_FALSE(x.FindNew(before).empty());  // the progress dialog
  before = x.Visible();
  std::this_thread::sleep_for(1000ms);
  x.Click(nx + 100 + 392 + 30, ny + 110 + 182 + 12);
  ASSERT_FALSE(x.FindNew(before).empty());
  kill(p->Pid(), SIGTERM);
  EXPECT_EQ(p->Wait(30s), 0) << readFile(m_dir / "run2.log");
}

// Starts Start's run and answers its questions: the confirmation (Yes), then the completion
// question (Yes, which opens the output folder). Small files convert faster than a poll sees the
// progress dialog, so the question is told from it by its width (the dialog's is 500 pixels from
// its template on, its height changes once the skin is applied).
void convertAll(const Xvfb& x, std::pair<int, int> main) {
  auto before = x.Visible();
  x.Click(main.first + 205, main.second + 90);
  // Off the button, so that its tooltip (a window of the program too) does not come up.
  x.Sh("xdotool mousemove 5 790");
  const std::string box = x.FindNew(before);
  ASSERT_FALSE(box.empty());
  x.Sh("xdotool windowfocus --sync " + box + " key Return");
  ASSERT_TRUE(x.Gone(box));
  before.insert(box);
  std::string completion;
  const auto end = std::chrono::steady_clock::now() + 120s;
  while (completion.empty() && std::chrono::steady_clock::now() < end) {
    const std::string id = x.FindNew(before, 1s);
    if (id.empty()) continue;
    // A window gone by the time it is measured (the progress dialog) has no geometry at all.
    const std::string geometry = x.Sh("xdotool getwindowgeometry --shell " + id);
    if (geometry.find("WIDTH=") != std::string::npos &&
        geometry.find("WIDTH=500\n") == std::string::npos) {
      completion = id;
    } else {
      before.insert(id);
    }
  }
  ASSERT_FALSE(completion.empty());
  std::this_thread::sleep_for(300ms);
  x.Sh("xdotool windowfocus --sync " + completion + " key Return");
  ASSERT_TRUE(x.Gone(completion));
}

// A real drag through the X server (XDND) from a drag source program onto the main window: a
// folder gives its PDF files (not those of its subfolder, not a text file or a broken PDF); the
// same folder dropped with Shift held adds the subfolder's file and nothing twice. The new row's
// range is then edited with a double click and converted as edited.
// The whole path with the keyboard alone: Tab between the skinned controls (each shows the
// skin's focus mark), Space presses, the list's own keys, the dialogs' Enter and Esc.
TEST_F(DesktopTest, APersonWorksTheWindowWithTheKeyboardAlone) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(0);
  auto e = env(x.Display());
  e["LANG"] = "zh_CN.UTF-8";
  Process p(std::vector<std::string>{(kBin / "quillon").string()}, e, m_dir / "run.log");
  const std::string main = x.FindWindow("wrenfield");
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "run.log");
  std::this_thread::sleep_for(700ms);
  // The add button has the focus from the start.
  x.Shot("kbd-main-focus.png");

  // Add two files through the dialog: Space on the add button.
  auto before = x.Visible();
  x.KeysTo(main, "space");
  const std::string dialog = x.FindNew(before);
  ASSERT_FALSE(dialog.empty());
  std::this_thread::sleep_for(500ms);
  x.Type(kCorpus.string() + "/");
  x.Keys("Return");
  std::this_thread::sleep_for(700ms);
  // Named in the order the dialog's list sorts them: the dialog returns a typed selection either
  // as typed or in its list's order, depending on whether the folder had finished loading.
  x.Type("\"bug900822.pdf\" \"freeculture.pdf\"");
  x.Keys("Return");
  ASSERT_TRUE(x.Gone(dialog));
  std::this_thread::sleep_for(500ms);

  // Into the list (start, remove, clear, settings, service, list): End selects the last row,
  // Delete removes it.
  x.KeysTo(main, "Tab Tab Tab Tab Tab Tab End");
  std::this_thread::sleep_for(300ms);
  x.Shot("kbd-main-list.png");
  x.KeysTo(main, "Delete");

  // Back to the start button, Space: the confirmation (Enter: Yes), the progress dialog, its
  // stop question (Esc asks, Esc answers No), the completion question (Esc: No).
  x.KeysTo(main, "shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab");
  std::this_thread::sleep_for(300ms);
  x.Shot("kbd-main-start.png");
  before = x.Visible();
  x.KeysTo(main, "space");
  const std::string confirm = x.FindNew(before);
  ASSERT_FALSE(confirm.empty());
  x.KeysTo(confirm, "Return");
  ASSERT_TRUE(x.Gone(confirm));
  const std::string progress = x.FindNew(before);
  ASSERT_FALSE(progress.empty());
  before.insert(progress);
  x.KeysTo(progress, "Escape");
  const std::string stop = x.FindNew(before, 60s);
  ASSERT_FALSE(stop.empty());
  before.insert(stop);
  x.Shot("kbd-stop-question.png");
  x.KeysTo(stop, "Escape");
  ASSERT_TRUE(x.Gone(stop));
  const std::string completion = x.FindNew(before, 120s);
  ASSERT_FALSE(completion.empty());
  x.KeysTo(completion, "Escape");
  ASSERT_TRUE(x.Gone(completion));
  // The bottom row (the first file the dialog returned) went with Delete; the other converted.
  EXPECT_FALSE(fs::exists(outDir() / "bug900822.docx"));
  EXPECT_TRUE(fs::exists(outDir() / "freeculture.docx"));
  EXPECT_TRUE(browserCalls().size() <= 1);  // at most the welcome page of a first start

  // Settings: Tab from the start button to the settings button, Space; Tab round to the check
  // box (OK has the focus first: Cancel, close, folder box, folder button, type box, check box),
  // Space unticks it, Enter stores it as OK does.
  before = x.Visible();
  x.KeysTo(main, "Tab Tab Tab space");
  const std::string settings = x.FindNew(before);
  ASSERT_FALSE(settings.empty());
  std::this_thread::sleep_for(500ms);
  x.KeysTo(settings, "Tab Tab Tab Tab Tab Tab");
  std::this_thread::sleep_for(300ms);
  x.Shot("kbd-settings-focus.png");
  x.KeysTo(settings, "space Return");
  ASSERT_TRUE(x.Gone(settings));
  std::int32_t prompt = -1;
  ConfigFile::ReadRecord(platform::ToUtf16(cfg().string()), ConfigFile::kRecPrompt, &prompt,
                         sizeof prompt);
  EXPECT_EQ(prompt, 0);

  // Close: from the settings button on to the caption buttons (service, list, help, minimise,
  // close), Space.
  x.KeysTo(main, "Tab Tab Tab Tab Tab");
  std::this_thread::sleep_for(300ms);
  x.Shot("kbd-main-close.png");
  x.KeysTo(main, "space");
  EXPECT_EQ(p.Wait(20s), 0) << readFile(m_dir / "run.log");
}

// Larger text: Qt's scale factor 1.5 keeps the windows inside a 1280 x 800 screen; at 2 the
// main window's 700 x 450 bitmap needs 1400 x 900 pixels, more than such a screen has, so that
// run uses a larger screen.
TEST_F(DesktopTest, TheWindowsAtLargerScaleFactors) {
  for (const char* scale : {"1.5", "2"}) {
    const bool two = std::string(scale) == "2";
    Xvfb x(two ? "2560x1600x24" : "1280x800x24");
    ASSERT_FALSE(x.Display().empty());
    writeSettings(0);
    auto e = env(x.Display());
    e["LANG"] = "zh_CN.UTF-8";
    e["QT_SCALE_FACTOR"] = scale;
    Process p(std::vector<std::string>{(kBin / "quillon").string()}, e, m_dir / "scale.log");
    const std::string main = x.FindWindow("wrenfield");
    ASSERT_FALSE(main.empty()) << readFile(m_dir / "scale.log");
    std::this_thread::sleep_for(700ms);
    const auto g = x.Geometry(main);
    EXPECT_EQ(g.w, two ? 1400 : 1050) << scale;
    EXPECT_EQ(g.h, two ? 900 : 675) << scale;
    if (!two) {
      EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= 1280 && g.y + g.h <= 800) << scale;
    }
    // The settings dialog over it, its focus on OK.
    auto before = x.Visible();
    x.KeysTo(main, "Tab Tab Tab Tab space");
    const std::string settings = x.FindNew(before);
    ASSERT_FALSE(settings.empty()) << scale;
    std::this_thread::sleep_for(700ms);
    const auto s = x.Geometry(settings);
    EXPECT_EQ(s.w, two ? 1000 : 750) << scale;
    if (!two) {
      EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x + s.w <= 1280 && s.y + s.h <= 800) << scale;
    }
    x.Shot(two ? "scale2-settings.png" : "scale15-settings.png");
    x.KeysTo(settings, "Escape");
    ASSERT_TRUE(x.Gone(settings));
    x.Shot(two ? "scale2-main.png" : "scale15-main.png");
    // Close with the keyboard: settings, service, list, help, minimise, close.
    x.KeysTo(main, "Tab Tab Tab Tab Tab space");
    EXPECT_EQ(p.Wait(20s), 0) << scale;
  }
}

TEST_F(DesktopTest, APersonDropsAFolderOnTheWindowAndAgainWithShift) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(1);
  const fs::path folder = m_dir / "drop";
  fs::create_directories(folder / "sub");
  fs::copy_file(kCorpus / "bug900822.pdf", folder / "a.pdf");
  fs::copy_file(kCorpus / "bug900822.pdf", folder / "b.pdf");
  fs::copy_file(kCorpus / "hello_world_rotated.pdf", folder / "sub" / "c.pdf");
  std::ofstream(folder / "notes.txt") << "not for the queue";
  std::ofstream(folder / "broken.pdf") << "not a PDF either";
  auto e = env(x.Display());
  e["LANG"] = "zh_CN.UTF-8";
  Process p({(kBin / "quillon").string()}, e, m_dir / "run.log");
  const std::string main = x.FindWindow("wrenfield");
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "run.log");
  const auto at = x.Position(main);
  Process source({QUILLON_DRAG_SOURCE, folder.string()}, e, m_dir / "drag.log");
  ASSERT_FALSE(x.FindWindow("^quillon-drag-source$").empty());
  std::this_thread::sleep_for(500ms);

  // Pressed in the source (at 20,20 on the screen), moved in steps over the window's list and
  // let go there; with Shift held from before the press until after the release.
  auto drag = [&](bool shift, int dragsBefore) {
    const std::string to = std::to_string(at.first + 350) + " " + std::to_string(at.second + 280);
    x.Sh(std::string("xdotool ") + (shift ? "keydown shift " : "") +
         "mousemove 100 80 sleep 0.3 mousedown 1 sleep 0.3 mousemove 200 150 sleep 0.2 "
         "mousemove 400 300 sleep 0.2 mousemove " +
         to +
         " sleep 0.3 mousemove_relative 5 5 "
         "sleep 0.5 mouseup 1 sleep 0.3" +
         (shift ? " keyup shift" : ""));
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string log;
    while (std::chrono::steady_clock::now() < end) {
      log = readFile(m_dir / "drag.log");
      std::size_t n = 0;
      for (std::size_t i = log.find("drag-ended 1"); i != std::string::npos;
           i = log.find("drag-ended 1", i + 1)) {
        ++n;
      }
      if (static_cast<int>(n) > dragsBefore) return true;
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "the window did not take the drop: " << log;
    return false;
  };

  ASSERT_TRUE(drag(false, 0));
  std::this_thread::sleep_for(500ms);
  convertAll(x, at);
  EXPECT_TRUE(fs::exists(outDir() / "a.txt"));
  EXPECT_TRUE(fs::exists(outDir() / "b.txt"));
  EXPECT_FALSE(fs::exists(outDir() / "c.txt")) << "the subfolder is left alone without Shift";
  EXPECT_FALSE(fs::exists(outDir() / "notes.txt"));
  EXPECT_FALSE(fs::exists(outDir() / "broken.txt"));
  fs::remove(outDir() / "a.txt");

  // The completion's Yes hands the folder to the desktop's opener, which the window waits for:
  // a drag arriving meanwhile would find nobody answering.
  for (int i = 0; i < 100 && browserCalls().size() < 1; ++i) std::this_thread::sleep_for(100ms);
  ASSERT_EQ(browserCalls().size(), 1u);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(drag(true, 1));
  std::this_thread::sleep_for(500ms);
  x.Shot("desk-drop-folder.png");
  // c.pdf (5 pages) is the top row now: a double click on its range cell, "2-3" and Enter.
  x.Sh("xdotool mousemove " + std::to_string(at.first + 515) + " " +
       std::to_string(at.second + 183) + " sleep 0.2 click --repeat 2 --delay 80 1");
  std::this_thread::sleep_for(500ms);
  x.Type("2-3");
  x.Shot("desk-range-edit.png");
  x.Keys("Return");
  std::this_thread::sleep_for(300ms);
  convertAll(x, at);
  EXPECT_TRUE(fs::exists(outDir() / "c.txt"));
  const std::string c = readFile(outDir() / "c.txt");
  const std::u16string cText(reinterpret_cast<const char16_t*>(c.data()), c.size() / 2);
  int pages = 0;
  for (std::size_t i = cText.find(u"Hello world"); i != std::u16string::npos;
       i = cText.find(u"Hello world", i + 1)) {
    ++pages;
  }
  EXPECT_EQ(pages, 2) << "pages 2 and 3 of the five";
  EXPECT_TRUE(fs::exists(outDir() / "a.txt")) << "the queued files are converted again";
  const std::u16string text = [&] {
    const std::string bytes = readFile(outDir() / "a.txt");
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  }();
  EXPECT_NE(text.find(u"Pdf Test 1"), std::u16string::npos);
  kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(20s), 0);
}

// The desktop's "open with" (or a terminal) names files after the launcher's -Loader: the readable
// ones are queued, an encrypted one after its password (asked again after a wrong one), and the
// conversion opens it with that password. A missing file and a folder on the line are ignored.
TEST_F(DesktopTest, FilesOnTheCommandLineAreQueuedAndAnEncryptedOneAsksForItsPassword) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(2);
  const fs::path secret = m_dir / "secret.pdf";
  const fs::path plain = m_dir / "plain.pdf";
  fs::copy_file(kCorpus / "pr6531_1.pdf", secret);
  fs::copy_file(kCorpus / "bug900822.pdf", plain);
  auto e = env(x.Display());
  e["LANG"] = "zh_CN.UTF-8";
  Process p({(kBin / "quillon").string(), "-Loader", secret.string(), plain.string(),
             (m_dir / "missing.pdf").string(), m_dir.string()},
            e, m_dir / "run.log");
  const std::string main = x.FindWindow("wrenfield", 30s);
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "run.log");
  const auto at = x.Position(main);

  std::set<std::string> before = {main};
  const std::string ask = x.FindNew(before);
  ASSERT_FALSE(ask.empty());
  std::this_thread::sleep_for(500ms);
  x.Sh("xdotool windowfocus --sync " + ask + " type --delay 20 wrong");
  std::this_thread::sleep_for(300ms);
  x.Shot("desk-password.png");
  x.Keys("Return");
  ASSERT_TRUE(x.Gone(ask));
  before.insert(ask);
  const std::string again = x.FindNew(before);
  ASSERT_FALSE(again.empty()) << "a wrong password asks again";
  std::this_thread::sleep_for(500ms);
  x.Shot("desk-password-wrong.png");
  // The repeated question has the keyboard without being given it.
  x.Type("asdfasdf");
  x.Keys("Return");
  ASSERT_TRUE(x.Gone(again));
  std::this_thread::sleep_for(500ms);

  convertAll(x, at);
  std::vector<std::string> jpegs;
  for (const auto& entry : fs::recursive_directory_iterator(outDir())) {
    if (entry.path().extension() == ".jpg") jpegs.push_back(entry.path().filename().string());
  }
  std::sort(jpegs.begin(), jpegs.end());
  ASSERT_EQ(jpegs.size(), 2u) << readFile(m_dir / "run.log");
  EXPECT_EQ(jpegs[0].rfind("plain", 0), 0u) << jpegs[0];
  EXPECT_EQ(jpegs[1].rfind("secret", 0), 0u) << jpegs[1];
  kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(20s), 0);
}

// One running copy per user and display: a second start without files only brings the first
// copy's window forward and ends with 0; one with files hands them over (the first copy queues
// and converts them). A start on another display is a copy of its own.
TEST_F(DesktopTest, ASecondStartHandsItsFilesToTheRunningCopyAndEnds) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(1);
  Process a({(kBin / "quillon").string()}, env(x.Display()), m_dir / "a.log");
  const std::string main = x.FindWindow("wrenfield");
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "a.log");
  Process b({(kBin / "quillon").string()}, env(x.Display()), m_dir / "b.log");
  EXPECT_EQ(b.Wait(20s), 0) << readFile(m_dir / "b.log");
  const fs::path good = m_dir / "handed.pdf";
  fs::copy_file(kCorpus / "multicolumn.pdf", good);
  Process c({(kBin / "quillon").string(), "-Loader", good.string()}, env(x.Display()),
            m_dir / "c.log");
  EXPECT_EQ(c.Wait(20s), 0) << readFile(m_dir / "c.log");
  std::this_thread::sleep_for(1s);
  const std::string visible = x.Sh("xdotool search --onlyvisible --name 'wrenfield'");
  EXPECT_EQ(visible, main + "\n") << "one main window";
  const std::string hidden = x.Sh("xdotool search --name '^A9D4F2C7-1E6B-4C83-8F5A-6B2D9E1C7F30$'");
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), '\n'), 1) << hidden;
  x.Shot("desk-handed-over.png");
  convertAll(x, x.Position(main));
  EXPECT_TRUE(fs::exists(outDir() / "handed.txt")) << readFile(m_dir / "a.log");
  // Another display: a copy of its own, running beside the first.
  Xvfb other;
  Process d({(kBin / "quillon").string()}, env(other.Display()), m_dir / "d.log");
  EXPECT_FALSE(other.FindWindow("wrenfield").empty()) << readFile(m_dir / "d.log");
  EXPECT_TRUE(d.Running());
  kill(a.Pid(), SIGTERM);
  kill(d.Pid(), SIGTERM);
  EXPECT_EQ(a.Wait(20s), 0);
  EXPECT_EQ(d.Wait(20s), 0);
}

// A file whose repair runs for minutes named before a good one: the window is painted at once,
// the good file is queued and converted, and SIGTERM still ends the program at once.
TEST_F(DesktopTest, AStuckFileOnTheCommandLineHoldsUpNeitherTheWindowNorItsEnd) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(1);
  const fs::path slow = m_dir / "damaged.pdf";
  const fs::path good = m_dir / "good.pdf";
  fs::copy_file(fs::path(QUILLON_SOURCE_DIR) / "testdata/fixtures/slow-repair.pdf", slow);
  fs::copy_file(kCorpus / "multicolumn.pdf", good);
  const auto started = std::chrono::steady_clock::now();
  Process p({(kBin / "quillon").string(), "-Loader", slow.string(), good.string()},
            env(x.Display()), m_dir / "run.log");
  const std::string main = x.FindWindow("wrenfield", 30s);
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "run.log");
  // Painted: the window's pixels are the skin's, not black.
  double mean = 0;
  while (std::chrono::steady_clock::now() - started < 10s) {
    const std::string m = x.Sh("import -window " + main + " -format '%[fx:mean]' info:");
    mean = m.empty() ? 0 : std::stod(m);
    if (mean > 0.2) break;
    std::this_thread::sleep_for(50ms);
  }
  std::printf("first paint seen after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
  EXPECT_GT(mean, 0.2);
  std::this_thread::sleep_for(3s);  // the slow file now shows as opening, the good one is queued
  x.Shot("desk-stuck-opening.png");
  // Start waits for every file to open: the slow one's row (the second, below the good file) is
  // selected and removed with the remove button. Enter on the window meanwhile does nothing.
  const auto at = x.Position(main);
  const auto before = x.Visible();
  x.Sh("xdotool windowfocus --sync " + main + " key Return");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(x.Visible(), before) << "Enter opened something";
  x.Click(at.first + 150, at.second + kSecondRowY);
  x.Click(at.first + 305 + 30, at.second + 85 + 12);
  std::this_thread::sleep_for(300ms);
  x.Shot("desk-stuck-removed.png");
  convertAll(x, at);
  EXPECT_TRUE(fs::exists(outDir() / "good.txt")) << readFile(m_dir / "run.log");
  EXPECT_FALSE(fs::exists(outDir() / "damaged.txt"));
  const auto term = std::chrono::steady_clock::now();
  kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(20s), 0);
  std::printf("SIGTERM to exit: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - term)
                                         .count()));
}

// A scanned two-page letter (pictures of the pages, no text) queued from the command line and
// converted to Word: the progress dialog says which page is being read, the .docx holds the
// letter's words as editable text and no page pictures, and the row names the pages read.
TEST_F(DesktopTest, AScannedLetterBecomesEditableWordText) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  writeSettings(0);
  const fs::path letter = m_dir / "scanned-letter.pdf";
  const fs::path fixtures = fs::path(QUILLON_SOURCE_DIR) / "testdata/fixtures";
  fs::copy_file(fixtures / "scanned-letter.pdf", letter);
  Process p({(kBin / "quillon").string(), letter.string()}, env(x.Display()), m_dir / "run.log");
  const std::string main = x.FindWindow("wrenfield", 30s);
  ASSERT_FALSE(main.empty()) << readFile(m_dir / "run.log");
  const auto [mx, my] = x.Position(main);
  std::this_thread::sleep_for(1s);  // the file opens in a helper; its row comes with the answer

  auto before = x.Visible();
  x.Click(mx + 205, my + 90);
  x.Sh("xdotool mousemove 5 790");
  const std::string box = x.FindNew(before);
  ASSERT_FALSE(box.empty());
  x.Sh("xdotool windowfocus --sync " + box + " key Return");
  ASSERT_TRUE(x.Gone(box));
  before.insert(box);
  // The progress dialog (500 pixels wide) while the pages are read (seconds each), then the
  // completion question.
  const std::string progress = x.FindNew(before, 30s);
  ASSERT_FALSE(progress.empty());
  ASSERT_NE(x.Sh("xdotool getwindowgeometry --shell " + progress).find("WIDTH=500\n"),
            std::string::npos);
  before.insert(progress);
  std::this_thread::sleep_for(1500ms);
  x.Shot("ocr-progress.png");
  const std::string completion = x.FindNew(before, 180s);
  ASSERT_FALSE(completion.empty());
  std::this_thread::sleep_for(300ms);
  x.Sh("xdotool windowfocus --sync " + completion + " key Return");
  ASSERT_TRUE(x.Gone(completion));
  std::this_thread::sleep_for(500ms);
  // The state column is narrow: for the shot the file name column gives up 220 pixels and the
  // state column takes 190 (dragging their headers' right edges), as a person would to read it.
  auto drag = [&](int from, int by) {
    x.Sh("xdotool mousemove " + std::to_string(mx + from) + " " + std::to_string(my + 162) +
         " sleep 0.2 mousedown 1 sleep 0.2 mousemove_relative --sync -- " + std::to_string(by / 2) +
         " 0 sleep 0.2 mousemove_relative --sync -- " + std::to_string(by - by / 2) +
         " 0 sleep 0.2 mouseup 1");
  };
  drag(314, -220);
  drag(491, 190);
  x.Sh("xdotool mousemove 5 790");
  std::this_thread::sleep_for(300ms);
  x.Shot("ocr-main-done.png");

  const fs::path out = outDir() / "scanned-letter.docx";
  ASSERT_TRUE(fs::exists(out)) << readFile(m_dir / "run.log");
  // The letter's words in the document's paragraphs, in order (word similarity, as the OCR
  // benchmark counts it), and no picture left.
  const std::string reading = x.Sh(
      "/usr/bin/python3 -c \"import docx,sys,difflib; d=docx.Document(sys.argv[1]); "
      "got=' '.join(p.text for p in d.paragraphs).split(); "
      "want=open(sys.argv[2]).read().split(); "
      "print(round(difflib.SequenceMatcher(None,got,want,autojunk=False).ratio(),3), "
      "len(d.inline_shapes))\" '" +
      out.string() + "' '" + (fixtures / "scanned-letter.txt").string() + "'");
  std::istringstream in(reading);
  double similarity = 0;
  int pictures = -1;
  in >> similarity >> pictures;
  EXPECT_GE(similarity, 0.95) << reading;
  EXPECT_EQ(pictures, 0) << reading;
  std::printf("scanned letter in Word: word similarity %.3f\n", similarity);
  kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(20s), 0);
}

}  // namespace
