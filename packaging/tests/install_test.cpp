// `cmake --install` into a fresh prefix (with a space, a quote and a dollar sign in its name, which
// the desktop entry must quote), then the installed copy as a desktop would use it: the entry and
// the AppStream file checked by their own validators, the icons read back, the installed
// command-line converter run, and the installed launcher started exactly as the entry's Exec line
// says, with a PDF file, under a private Xvfb, with a fresh HOME and no XDG variables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kCorpus = QUILLON_CORPUS_DIR;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; returns its exit status and puts its output (both streams) in *out.
int sh(const std::string& command, std::string* out = nullptr) {
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  const int raw = ::pclose(p);
  if (out) *out = text;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Starts argv with exactly the environment `env`; output to `log`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status, or -1 when `pid` did not end within `limit`.
int waitFor(pid_t pid, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit;
       std::chrono::steady_clock::now() < end;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

// A private X server on a display it picks itself (-displayfd).
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  ~Xvfb() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && line[0] != '#') keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// The Exec value split into arguments as a desktop does: string escapes first, then the quoting
// rules of the Exec key.
std::vector<std::string> execArguments(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
    unescaped += value[i];
  }
  std::vector<std::string> args;
  std::string current;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted && c == '\\' && i + 1 < unescaped.size()) {
      current += unescaped[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !current.empty()) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
    }
  }
  if (any || !current.empty()) args.push_back(current);
  return args;
}

// Width and height from a PNG file's IHDR chunk.
std::pair<int, int> pngSize(const fs::path& file) {
  const std::string bytes = readFile(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  return {be32(16), be32(20)};
}

std::vector<std::string> cmdlineOf(pid_t pid) {
  const std::string raw = readFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  std::string current;
  for (char c : raw) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return args;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon-install-XXXXXX";
    m_dir = ::mkdtemp(tmpl);
    m_prefix = m_dir / "my \"apps\" $HOME";
    ASSERT_NO_FATAL_FAILURE(install(m_prefix));
  }
  static void install(const fs::path& prefix) {
    std::string log;
    ASSERT_EQ(sh(quote(QUILLON_CMAKE) + " --install " + quote(QUILLON_BUILD_DIR) + " --prefix " +
                     quote(prefix.string()),
                 &log),
              0)
        << log;
  }
  // The program's main window on `display`: its process id once it shows, else 0.
  static pid_t mainWindowProcess(const std::string& display) {
    std::string ids;
    if (sh("DISPLAY=" + display +
               " timeout 30 xdotool search --sync --onlyvisible --name wrenfield",
           &ids) != 0) {
      return 0;
    }
    std::istringstream first(ids);
    std::string window;
    first >> window;
    std::string pidText;
    sh("DISPLAY=" + display + " xdotool getwindowpid " + window, &pidText);
    return static_cast<pid_t>(std::atoi(pidText.c_str()));
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path m_dir, m_prefix;
};

}  // namespace

TEST_F(InstallTest, DesktopEntryIconsAndAppStreamFile) {
  const fs::path bin = m_prefix / "bin";
  for (const char* name :
       {"loader", "quillon", "quillon-opener", "quillon-cli", "ferry", "tessel.dat", "loader.ini",
        "libfolium.so", "libscriba.so", "libplatform.so", "libkestrel.so", "liblector.so"}) {
    EXPECT_TRUE(fs::is_regular_file(bin / name)) << name;
  }
  const fs::path entry = m_prefix / "share/applications/quillon.desktop";
  const fs::path metainfo = m_prefix / "share/metainfo/com.wrenfield.Quillon.metainfo.xml";
  std::string out;
  EXPECT_EQ(sh("desktop-file-validate " + quote(entry.string()), &out), 0) << out;
  EXPECT_EQ(sh("appstreamcli validate --no-net " + quote(metainfo.string()), &out), 0) << out;

  const auto keys = desktopKeys(readFile(entry));
  EXPECT_EQ(keys.at("Type"), "Application");
  EXPECT_EQ(keys.at("Name"), "Quillon");
  EXPECT_EQ(keys.at("Name[zh_CN]"), "BrennockPDF转换成WORD转换器");
  EXPECT_FALSE(keys.at("Comment").empty());
  EXPECT_EQ(keys.at("MimeType"), "application/pdf;");
  EXPECT_NE(keys.at("Categories").find("Office;"), std::string::npos);
  EXPECT_EQ(keys.at("Icon"), "quillon");
  EXPECT_EQ(execArguments(keys.at("Exec")),
            (std::vector<std::string>{(bin / "loader").string(), "%F"}));
  EXPECT_EQ(keys.at("TryExec"), (bin / "loader").string());

  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string box = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(pngSize(m_prefix / "share/icons/hicolor" / box / "apps/quillon.png"),
              std::make_pair(size, size))
        << box;
  }
  const std::string svg = readFile(m_prefix / "share/icons/hicolor/scalable/apps/quillon.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);

  // The installed converter finds its libraries beside it.
  EXPECT_EQ(sh(quote((bin / "quillon-cli").string()) + " -q -t txt -o " +
                   quote((m_dir / "out").string()) + " " +
                   quote((kCorpus / "standard_fonts.pdf").string()),
               &out),
            0)
      << out;
  EXPECT_GT(fs::file_size(m_dir / "out/standard_fonts.txt"), 100u);
}

TEST_F(InstallTest, TheEntrysCommandStartsTheInstalledProgramWithTheFile) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty());
  // The program outlives the launcher that started it: made our child, it can be waited for.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const fs::path home = m_dir / "home";
  fs::create_directories(home);
  const fs::path pdf = m_dir / "a report (final).pdf";
  fs::copy_file(kCorpus / "standard_fonts.pdf", pdf);
  auto args = execArguments(
      desktopKeys(readFile(m_prefix / "share/applications/quillon.desktop")).at("Exec"));
  ASSERT_EQ(args.size(), 2u);
  args[1] = pdf.string();  // %F with one file
  const std::vector<std::string> env = {
      "HOME=" + home.string(), "PATH=/usr/bin:/bin", "DISPLAY=" + x.display(),
      "LANG=C.UTF-8",          "BROWSER=/bin/true",  "QUILLON_UPDATE_BASE_URL=http://127.0.0.1:9"};
  const pid_t launcher = spawn(args, env, m_dir / "launcher.log");
  EXPECT_EQ(waitFor(launcher, 20s), 0) << readFile(m_dir / "launcher.log");

  const pid_t program = mainWindowProcess(x.display());
  ASSERT_GT(program, 0) << readFile(m_dir / "launcher.log");
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program) + "/exe"),
            m_prefix / "bin/quillon");
  EXPECT_EQ(cmdlineOf(program), (std::vector<std::string>{(m_prefix / "bin/quillon").string(),
                                                          "-Loader", pdf.string()}));
  // Qt brings the OpenMP runtime in at start (libb2): the program started again with the
  // recognition engine's thread limit, which the entry's environment lacks.
  std::istringstream environment(readFile("/proc/" + std::to_string(program) + "/environ"));
  std::vector<std::string> variables;
  for (std::string v; std::getline(environment, v, '\0');) variables.push_back(v);
  EXPECT_NE(std::find(variables.begin(), variables.end(), "OMP_THREAD_LIMIT=1"), variables.end());
  // A first run in the fresh home: the settings under ~/.local/share.
  EXPECT_TRUE(fs::exists(home / ".local/share/Wrenfield/Quillon/quillon.cfg"));
  ::kill(program, SIGTERM);
  EXPECT_EQ(waitFor(program, 20s), 0);
}

// A person double-clicks a PDF: the desktop's opener (xdg-open, here without a desktop session)
// finds the installed entry as the default for application/pdf and runs its Exec line. A plain
// prefix keeps the Exec line unquoted, which this simple opener needs.
TEST_F(InstallTest, TheDesktopsOpenerStartsTheProgramForAPdf) {
  const fs::path prefix = m_dir / "plain";
  ASSERT_NO_FATAL_FAILURE(install(prefix));
  EXPECT_EQ(desktopKeys(readFile(prefix / "share/applications/quillon.desktop")).at("Exec"),
            (prefix / "bin/loader").string() + " %F");
  Xvfb x;
  ASSERT_FALSE(x.display().empty());
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const fs::path config = m_dir / "config";
  fs::create_directories(config);
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\napplication/pdf=quillon.desktop\n";
  const fs::path home = m_dir / "home";
  fs::create_directories(home);
  const fs::path pdf = m_dir / "scanned letter.pdf";
  fs::copy_file(kCorpus / "scan-bad.pdf", pdf);
  const std::vector<std::string> env = {
      "HOME=" + home.string(),
      "PATH=/usr/bin:/bin",
      "DISPLAY=" + x.display(),
      "LANG=C.UTF-8",
      "BROWSER=/bin/true",
      "QUILLON_UPDATE_BASE_URL=http://127.0.0.1:9",
      "XDG_CONFIG_HOME=" + config.string(),
      "XDG_DATA_DIRS=" + (prefix / "share").string() + ":/usr/share"};
  const pid_t opener = spawn({"/usr/bin/xdg-open", pdf.string()}, env, m_dir / "opener.log");
  EXPECT_EQ(waitFor(opener, 30s), 0) << readFile(m_dir / "opener.log");
  const pid_t program = mainWindowProcess(x.display());
  ASSERT_GT(program, 0) << readFile(m_dir / "opener.log");
  EXPECT_EQ(cmdlineOf(program),
            (std::vector<std::string>{(prefix / "bin/quillon").string(), "-Loader", pdf.string()}));
  ::kill(program, SIGTERM);
  EXPECT_EQ(waitFor(program, 20s), 0);
}

// The Debian package as a user gets it: `cpack -G DEB` builds quillon_<version>_amd64.deb, lintian
// finds no error in it, its dependencies come from the shared libraries, and unpacked with
// dpkg-deb -x its quillon-cli converts and the command of its desktop entry starts the program
// under a private Xvfb (fresh HOME, no XDG variables), which SIGTERM ends.
TEST(DebPackageTest, CpackBuildsAPackageLintianAcceptsAndItsProgramsRun) {
  char tmpl[] = "/tmp/quillon-deb-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  std::string out;
  ASSERT_EQ(sh("cd " + quote(QUILLON_BUILD_DIR) + " && " + quote(QUILLON_CPACK) + " -G DEB -B " +
                   quote((dir / "pkg").string()),
               &out),
            0)
      << out;
  const fs::path deb = dir / "pkg" / ("quillon_" QUILLON_VERSION "_amd64.deb");
  ASSERT_TRUE(fs::exists(deb)) << out;

  // lintian: no error (its warnings and notes are printed for the record).
  sh("lintian --no-tag-display-limit " + quote(deb.string()), &out);
  std::printf("lintian:\n%s", out.c_str());
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  std::string depends;
  ASSERT_EQ(sh("dpkg-deb -f " + quote(deb.string()) + " Depends", &depends), 0);
  for (const char* lib :
       {"libc6", "libqt6widgets6", "libzip4", "libcurl4", "libsodium23", "libtesseract5",
        "tesseract-ocr-eng", "tesseract-ocr-chi-sim", "tesseract-ocr-chi-tra"}) {
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
  }

  const fs::path root = dir / "root";
  ASSERT_EQ(sh("dpkg-deb -x " + quote(deb.string()) + " " + quote(root.string()), &out), 0) << out;
  const fs::path lib = root / "usr/lib/x86_64-linux-gnu/quillon";
  for (const char* name : {"loader", "quillon", "quillon-opener", "quillon-cli", "ferry",
                           "tessel.dat", "loader.ini", "libfolium.so", "liblector.so"}) {
    EXPECT_TRUE(fs::is_regular_file(lib / name)) << name;
  }
  EXPECT_EQ(fs::read_symlink(root / "usr/bin/quillon"), "../lib/x86_64-linux-gnu/quillon/loader");
  EXPECT_TRUE(fs::exists(root / "usr/share/doc/quillon/copyright"));
  EXPECT_TRUE(fs::exists(root / "usr/share/metainfo/com.wrenfield.Quillon.metainfo.xml"));
  EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor/48x48/apps/quillon.png"));

  // The installed converter, through its link in /usr/bin.
  EXPECT_EQ(
      sh(quote((root / "usr/bin/quillon-cli").string()) + " -q -t txt -o " +
             quote((dir / "out").string()) + " " + quote((kCorpus / "standard_fonts.pdf").string()),
         &out),
      0)
      << out;
  EXPECT_GT(fs::file_size(dir / "out/standard_fonts.txt"), 100u);

  // The desktop entry's command, its program path taken inside the unpacked tree.
  const fs::path entry = root / "usr/share/applications/quillon.desktop";
  EXPECT_EQ(sh("desktop-file-validate " + quote(entry.string()), &out), 0) << out;
  auto args = execArguments(desktopKeys(readFile(entry)).at("Exec"));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "/usr/bin/quillon");
  args[0] = (root / args[0].substr(1)).string();
  const fs::path pdf = dir / "report.pdf";
  fs::copy_file(kCorpus / "standard_fonts.pdf", pdf);
  args[1] = pdf.string();
  Xvfb x;
  ASSERT_FALSE(x.display().empty());
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const fs::path home = dir / "home";
  fs::create_directories(home);
  const std::vector<std::string> env = {
      "HOME=" + home.string(), "PATH=/usr/bin:/bin", "DISPLAY=" + x.display(),
      "LANG=C.UTF-8",          "BROWSER=/bin/true",  "QUILLON_UPDATE_BASE_URL=http://127.0.0.1:9"};
  const pid_t launcher = spawn(args, env, dir / "launcher.log");
  EXPECT_EQ(waitFor(launcher, 20s), 0) << readFile(dir / "launcher.log");
  std::string ids;
  ASSERT_EQ(sh("DISPLAY=" + x.display() +
                   " timeout 30 xdotool search --sync --onlyvisible --name wrenfield",
               &ids),
            0)
      << readFile(dir / "launcher.log");
  std::string pidText;
  sh("DISPLAY=" + x.display() + " xdotool getwindowpid " + ids.substr(0, ids.find('\n')), &pidText);
  const pid_t program = static_cast<pid_t>(std::atoi(pidText.c_str()));
  ASSERT_GT(program, 0);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program) + "/exe"), lib / "quillon");
  if (const char* shots = std::getenv("QUILLON_SCREENSHOT_DIR"); shots && *shots) {
    sh("DISPLAY=" + x.display() + " import -window root " +
       quote((fs::path(shots) / "deb-installed.png").string()));
  }
  ::kill(program, SIGTERM);
  EXPECT_EQ(waitFor(program, 20s), 0);
  fs::remove_all(dir);
}
