// quillon-cli as a user runs it: a real process over real files, its exit status, what it writes
// and what it says on standard error. Settings live in a private home made for each test.
#ifdef _WIN32
#include <gtest/gtest.h>

// These cases start quillon-cli with fork and exec, watch it through poll and end it with
// signals; on Windows the program's outputs are checked against the Linux ones by
// scripts/windows-test.sh instead.
TEST(QuillonCli, RunsOnLinuxOnly) {
  GTEST_SKIP() << "drives quillon-cli with fork, poll and signals (POSIX)";
}
#else
#include <gtest/gtest.h>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "common/paths.h"
#include "folium/tests/TestPdf.h"
#include "quillon/cli/JsonText.h"
#include "quillon/cli/PageRange.h"
#include "quillon/services/ConfigFile.h"

namespace fs = std::filesystem;
using testpdf::Page;

namespace {

const fs::path kCli = fs::path(QUILLON_BIN_DIR) / "quillon-cli";
const fs::path kCorpus = QUILLON_CORPUS_DIR;

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  Result run(const std::vector<std::string>& args) {
    return runWith(" XDG_DATA_HOME=" + quote((home() / "data").string()) +
                       " XDG_CONFIG_HOME=" + quote((home() / "config").string()) +
                       " XDG_DOCUMENTS_DIR=" + quote((home() / "docs").string()),
                   args);
  }
  // As a user's login runs it: HOME and nothing of XDG, so ~/.local/share and ~/Documents.
  Result runAtHome(const std::vector<std::string>& args) { return runWith("", args); }
  Result runWith(const std::string& xdg, const std::vector<std::string>& args,
                 const std::string& launcher = "") {
    Result r;
    const int raw = std::system(command(xdg, args, launcher, "").c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = testpdf::ReadFile(m_dir / "stdout");
    r.err = testpdf::ReadFile(m_dir / "stderr");
    return r;
  }
  // `launcher` runs the program (prlimit ...); `tag` names the files of its output.
  std::string command(const std::string& xdg, const std::vector<std::string>& args,
                      const std::string& launcher, const std::string& tag) {
    std::string command = "cd " + quote(m_dir.path().string()) + " && exec " + launcher +
                          " env -i PATH=/usr/bin:/bin HOME=" + quote(home().string()) + xdg + " " +
                          quote(kCli.string());
    for (const std::string& a : args) command += " " + quote(a);
    command += " >" + quote((m_dir / ("stdout" + tag)).string()) + " 2>" +
               quote((m_dir / ("stderr" + tag)).string());
    return command;
  }
  // Starts the program without waiting; the process id is the program's own (exec all along).
  pid_t start(const std::vector<std::string>& args, const std::string& tag) {
    const std::string line = command("", args, "", tag);
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    return pid;
  }
  Result finish(pid_t pid, const std::string& tag) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1000;
    r.out = testpdf::ReadFile(m_dir / ("stdout" + tag));
    r.err = testpdf::ReadFile(m_dir / ("stderr" + tag));
    return r;
  }
  fs::path home() const { return m_dir / "home"; }
  fs::path pdf(const std::string& name, std::vector<Page> pages) {
    const fs::path path = m_dir / name;
    testpdf::WriteFile(path, testpdf::Build(pages));
    return path;
  }
  // Many pages of many lines of text that compresses poorly: every output type grows large. With
  // `photoSide`, the first page also shows a photo of that many pixels square, of noise.
  fs::path bigPdf(const std::string& name, int pages, int photoSide = 0) {
    std::vector<Page> list;
    unsigned seed = 7;
    for (int p = 1; p <= pages; ++p) {
      std::string content;
      if (p == 1 && photoSide > 0) {
        std::string noise(static_cast<std::size_t>(photoSide) * photoSide * 3, '\0');
        for (char& b : noise) b = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
        const std::string side = std::to_string(photoSide);
        content += "q 500 0 0 700 40 60 cm BI /W " + side + " /H " + side + " /CS /RGB /BPC 8 ID " +
                   noise + "\nEI Q\n";
      }
      for (int l = 0; l < 40; ++l) {
        std::string words = "p" + std::to_string(p) + " l" + std::to_string(l);
        while (words.size() < 70) {
          seed = seed * 1103515245u + 12345u;
          words += " " + std::to_string(seed % 100000);
        }
        content += testpdf::Text(40, 780 - 19 * l, words, "F1", 9);
      }
      list.push_back(Page{content});
    }
    return pdf(name, list);
  }
  static std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string utf16(const std::string& bytes) {
    std::string out;  // the ASCII characters of a UTF-16LE file
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      if (bytes[i + 1] == 0) out += bytes[i];
    }
    return out;
  }

  testpdf::TempDir m_dir;
};

}  // namespace

TEST_F(CliTest, HelpVersionAndUsageErrors) {
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: quillon-cli"), std::string::npos);
  Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quillon-cli 1.0.0\n");
  for (const auto& args : std::vector<std::vector<std::string> >{{},
                                                                 {"-t", "pdf", "x.pdf"},
                                                                 {"-j", "0", "x.pdf"},
                                                                 {"--dpi", "5", "x.pdf"},
                                                                 {"--frobnicate", "x.pdf"},
                                                                 {"-o"},
                                                                 {"--timeout", "-1", "x.pdf"},
                                                                 {"--threads", "0", "x.pdf"}}) {
    Result r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("quillon-cli: "), std::string::npos);
  }
}

TEST_F(CliTest, EveryFileThatFailsIsNamedWithItsReason) {
  const fs::path good = pdf("good.pdf", {Page{testpdf::Text(72, 700, "all fine")}});
  const fs::path holey = pdf("holey.pdf", {Page{testpdf::Text(72, 700, "one")}, Page{"", true},
                                           Page{testpdf::Text(72, 700, "three")}});
  testpdf::WriteFile(m_dir / "empty.pdf", "");
  testpdf::WriteFile(m_dir / "notes.pdf", "just some text\n");
  const fs::path out = m_dir / "out";
  Result r = run({"-q", "-t", "txt", "-o", out.string(), "good.pdf", "empty.pdf", "notes.pdf",
                  "holey.pdf", (kCorpus / "issue3371.pdf").string(), "missing.pdf",
                  (kCorpus / "issue9418.pdf").string()});
  EXPECT_EQ(r.status, 1);
  auto said = [&r](const std::string& file, const std::string& reason) {
    return r.err.find(file + ": " + reason) != std::string::npos;
  };
  EXPECT_TRUE(said("empty.pdf", "not a PDF file")) << r.err;
  EXPECT_TRUE(said("notes.pdf", "not a PDF file")) << r.err;
  EXPECT_TRUE(said("issue3371.pdf", "needs a password")) << r.err;
  EXPECT_TRUE(said("missing.pdf", "cannot read the file")) << r.err;
  EXPECT_TRUE(said("issue9418.pdf", "damaged PDF file")) << r.err;
  EXPECT_TRUE(said("holey.pdf", "damaged PDF file: 1 of 3 pages could not be read (page 2)"))
      << r.err;
  EXPECT_EQ(r.err.find("good.pdf"), std::string::npos);
  // MuPDF's own warnings and errors about the damaged files stay inside the library.
  EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
  EXPECT_EQ(utf16(testpdf::ReadFile(out / "good.txt")), "all fine\r\n\r\n\r\n\r\n");
  EXPECT_EQ(utf16(testpdf::ReadFile(out / "holey.txt")),
            "one\r\n\r\n\r\n\r\nthree\r\n\r\n\r\n\r\n");
  for (const char* none : {"empty.txt", "notes.txt", "issue3371.txt", "missing.txt"}) {
    EXPECT_FALSE(fs::exists(out / none)) << none;
  }
}

TEST_F(CliTest, PasswordOpensEncryptedFiles) {
  Result r = run({"-q", "-t", "txt", "-o", "out", "--password", "ELXRTQWS",
                  (kCorpus / "issue3371.pdf").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(m_dir / "out" / "issue3371.txt"));
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsReportedAndLeavesNoFile) {
  pdf("doc.pdf", {Page{testpdf::Text(72, 700, "x")}});
  // The output folder is a file.
  testpdf::WriteFile(m_dir / "afile", "x");
  Result r = run({"-t", "txt", "-o", "afile", "doc.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("doc.pdf: not converted: cannot write the output folder"), std::string::npos)
      << r.err;
  // The output file's name is taken by a folder.
  fs::create_directories(m_dir / "out" / "doc.txt");
  r = run({"-t", "txt", "-o", "out", "doc.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("doc.pdf: cannot write the output file"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(m_dir / "out" / "doc.txt"));
}

TEST_F(CliTest, WithoutOptionsTheSettingsDecideAsInTheWindow) {
  pdf("doc.pdf", {Page{testpdf::Text(72, 700, "settings")}});
  // First run: the defaults are created (folder <documents>/Quillon, output type Word).
  Result r = run({"-q", "-t", "txt", "doc.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(home() / "docs" / "Quillon" / "doc.txt"));
  const std::u16string cfg =
      testpdf::U16(home() / "data" / "Wrenfield" / "Quillon" / "quillon.cfg");
  ASSERT_TRUE(ConfigFile::IsInitialised(cfg));
  // The settings' type and folder are used when -t and -o are absent.
  const fs::path chosen = m_dir / "chosen";
  ConfigFile::WriteOutputFolder(cfg, testpdf::U16(chosen).c_str());
  const std::int32_t text = 1;
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecOutputType, sizeof text, &text);
  r = run({"-q", "doc.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(chosen / "doc.txt"));
  const std::int32_t unknown = 9;
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecOutputType, sizeof unknown, &unknown);
  r = run({"-q", "doc.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unknown output type 9"), std::string::npos) << r.err;
}

// A real account keeps its settings below a hidden folder (~/.local/share) and may name its
// documents folder in its own language through ~/.config/user-dirs.dirs.
TEST_F(CliTest, FirstRunInARealHomeCreatesTheSettingsAndTheDocumentsFolder) {
  const struct {
    const char* userDirs;  // null: no user-dirs.dirs
    const char* documents;
  } cases[] = {
      {nullptr, "Documents"},
      {"# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "文档"},
  };
  for (const auto& c : cases) {
    fs::remove_all(home());
    fs::create_directories(home());
    if (c.userDirs != nullptr) {
      fs::create_directories(home() / ".config");
      testpdf::WriteFile(home() / ".config" / "user-dirs.dirs", c.userDirs);
    }
    pdf("doc.pdf", {Page{testpdf::Text(72, 700, "at home")}});
    Result r = runAtHome({"-q", "-t", "txt", "doc.pdf"});
    EXPECT_EQ(r.status, 0) << c.documents << ": " << r.err;
    const fs::path cfgPath = home() / ".local" / "share" / "Wrenfield" / "Quillon" / "quillon.cfg";
    ASSERT_TRUE(fs::exists(cfgPath)) << c.documents;
    EXPECT_EQ(fs::file_size(cfgPath), 1756u);
    const fs::path output = home() / c.documents / "Quillon";
    EXPECT_TRUE(fs::exists(output / "doc.txt")) << output;
    const std::u16string cfg = testpdf::U16(cfgPath);
    char16_t folder[kMaxPath] = {};
    EXPECT_EQ(ConfigFile::ReadOutputFolder(cfg, folder, sizeof folder), 520);
    EXPECT_EQ(std::u16string(folder), testpdf::U16(output));
    std::int32_t type = -1, prompt = -1;
    EXPECT_EQ(ConfigFile::ReadRecord(cfg, ConfigFile::kRecOutputType, &type, sizeof type), 4);
    EXPECT_EQ(ConfigFile::ReadRecord(cfg, ConfigFile::kRecPrompt, &prompt, sizeof prompt), 4);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(prompt, 1);
    // A second run is no first run: the settings stay as they are.
    const auto before = testpdf::ReadFile(cfgPath);
    r = runAtHome({"-q", "-t", "txt", "doc.pdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testpdf::ReadFile(cfgPath), before);
  }
}

TEST_F(CliTest, SeveralWorkersConvertEveryFileOnce) {
  std::vector<std::string> args = {"-t", "txt", "-o", "out", "-j", "3"};
  for (int i = 0; i < 7; ++i) {
    const std::string name = "f" + std::to_string(i) + ".pdf";
    pdf(name, {Page{testpdf::Text(72, 700, "file " + std::to_string(i))},
               Page{testpdf::Text(72, 700, "second")}});
    args.push_back(name);
  }
  Result r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(utf16(testpdf::ReadFile(m_dir / "out" / ("f" + std::to_string(i) + ".txt"))),
              "file " + std::to_string(i) + "\r\n\r\n\r\n\r\nsecond\r\n\r\n\r\n\r\n");
    // Standard error is not a terminal here: one plain line per converted file, no bar.
    EXPECT_NE(r.err.find("converted " + (m_dir / ("f" + std::to_string(i) + ".pdf")).string() +
                         " (2 pages)"),
              std::string::npos);
  }
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

// The pages of a JPEG output carry their numbers in the document, also after a page that could
// not be read; the report names that page.
TEST_F(CliTest, JpegPagesKeepTheirNumbersAfterAPageThatFailed) {
  pdf("holey.pdf",
      {Page{testpdf::Text(72, 700, "one")}, Page{"", true}, Page{testpdf::Text(72, 700, "three")}});
  Result r = run({"-q", "-t", "jpg", "--dpi", "36", "-o", "out", "holey.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holey.pdf: damaged PDF file: 1 of 3 pages could not be read (page 2)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(namesIn(m_dir / "out"),
            (std::vector<std::string>{"holey_页面_0001.jpg", "holey_页面_0003.jpg"}));
}

// A full disk (the file-size limit of a process, the one a user without privileges can set):
// every output type fails with its reason, and nothing is left in the folder, neither a
// truncated file under the final name nor a temporary.
TEST_F(CliTest, AFullDiskFailsEveryTypeAndLeavesNothing) {
  bigPdf("big.pdf", 40);
  for (const char* type : {"txt", "docx", "jpg"}) {
    fs::remove_all(m_dir / "out");
    fs::create_directories(m_dir / "out");
    Result r = runWith("", {"-q", "-t", type, "-o", "out", "big.pdf"}, "prlimit --fsize=16384");
    EXPECT_EQ(r.status, 1) << type << ": " << r.err;
    EXPECT_NE(r.err.find("big.pdf: cannot write the output file"), std::string::npos)
        << type << ": " << r.err;
    EXPECT_EQ(namesIn(m_dir / "out"), std::vector<std::string>{}) << type;
  }
}

// Word over an older document on a disk that fills up while the new one is saved (a real small
// file system): the older .docx stays whole under its name and the run reports the failure.
TEST_F(CliTest, WordOverAnOlderDocumentOnAFullDiskKeepsTheOlderOne) {
  const fs::path out = m_dir / "out";
  fs::create_directories(out);
  if (::geteuid() != 0 ||
      std::system(
          ("mount -t tmpfs -o size=1m tmpfs " + quote(out.string()) + " 2>/dev/null").c_str()) !=
          0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  struct Unmount {
    fs::path dir;
    ~Unmount() { std::system(("umount " + quote(dir.string())).c_str()); }
  } unmount{out};
  pdf("doc.pdf", {Page{testpdf::Text(72, 700, "the older document")}});
  Result r = run({"-q", "-t", "docx", "-o", "out", "doc.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string older = testpdf::ReadFile(out / "doc.docx");
  ASSERT_GT(older.size(), 0u);
  // The same name again, now with far more than the space left.
  bigPdf("doc.pdf", 120, 600);
  r = run({"-q", "-t", "docx", "-o", "out", "doc.pdf"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("doc.pdf: cannot write the output file"), std::string::npos) << r.err;
  EXPECT_EQ(testpdf::ReadFile(out / "doc.docx"), older);
  EXPECT_EQ(namesIn(out), std::vector<std::string>{"doc.docx"});
  // And the older file still opens as a document with its text.
  testpdf::WriteFile(m_dir / "text.py",
                     "import docx, sys\n"
                     "print('\\n'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\n");
  const std::string check = "/usr/bin/python3 " + quote((m_dir / "text.py").string()) + " " +
                            quote((out / "doc.docx").string()) + " >" +
                            quote((m_dir / "text").string());
  ASSERT_EQ(std::system(check.c_str()), 0);
  EXPECT_NE(testpdf::ReadFile(m_dir / "text").find("the older document"), std::string::npos);
}

// SIGKILL while the file is written: its name never shows a partial file; the temporary left
// behind is cleared by the next run into that folder. The document's text is compressed before
// the package is written, so a large picture keeps the writing long enough to be seen.
TEST_F(CliTest, AKillMidConversionLeavesNoPartialFileAndTheNextRunClearsTheRest) {
  bigPdf("big.pdf", 300, 2400);
  const pid_t pid = start({"-q", "-t", "docx", "-o", "out", "big.pdf"}, "1");
  // Seen writing, the converting child is held still so that the kill lands mid-write.
  std::string temporary;
  pid_t owner = -1;
  while (temporary.empty()) {
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, WNOHANG), 0) << "ended before it was seen writing";
    for (const std::string& name : namesIn(m_dir / "out")) {
      if (name.find(".~q") == std::string::npos) continue;
      owner = std::stoi(name.substr(name.rfind(".~q") + 3));
      ::kill(owner, SIGSTOP);
      if (fs::exists(m_dir / "out" / name)) {
        temporary = name;
      } else {
        ::kill(owner, SIGCONT);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  EXPECT_EQ(finish(pid, "1").status, -SIGKILL);
  // The child dies with its parent; the next run must find it gone.
  for (int i = 0; i < 5000 && ::kill(owner, 0) == 0; ++i) {
    const std::string stat = testpdf::ReadFile("/proc/" + std::to_string(owner) + "/stat");
    if (stat.find(") Z") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(fs::exists(m_dir / "out" / temporary));
  EXPECT_FALSE(fs::exists(m_dir / "out" / "big.docx"));
  pdf("small.pdf", {Page{testpdf::Text(72, 700, "small")}});
  Result r = run({"-q", "-t", "docx", "-o", "out", "small.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(namesIn(m_dir / "out"), std::vector<std::string>{"small.docx"});
}

// Two runs of the same file into the same folder at once: each writes its own temporaries, and
// the name ends up holding one whole output, never a mix or a part.
TEST_F(CliTest, TwoRunsIntoOneFolderAtOnceBothWriteWholeFiles) {
  bigPdf("big.pdf", 30);
  Result single = run({"-q", "-t", "txt", "-o", "alone", "big.pdf"});
  ASSERT_EQ(single.status, 0) << single.err;
  const std::string expected = testpdf::ReadFile(m_dir / "alone" / "big.txt");
  for (const char* type : {"txt", "docx", "jpg"}) {
    fs::remove_all(m_dir / "out");
    const std::vector<std::string> args = {"-q", "-t", type, "--dpi", "36", "-o", "out", "big.pdf"};
    const pid_t a = start(args, "a");
    const pid_t b = start(args, "b");
    const Result ra = finish(a, "a");
    const Result rb = finish(b, "b");
    EXPECT_EQ(ra.status, 0) << type << ": " << ra.err;
    EXPECT_EQ(rb.status, 0) << type << ": " << rb.err;
    const std::vector<std::string> names = namesIn(m_dir / "out");
    for (const std::string& name : names) {
      EXPECT_EQ(name.find(".~q"), std::string::npos) << name;
      const std::string bytes = testpdf::ReadFile(m_dir / "out" / name);
      if (std::string(type) == "txt") {
        EXPECT_EQ(bytes, expected);
      }
      // A whole zip ends with its end-of-central-directory record; a whole JPEG with EOI.
      if (std::string(type) == "docx") {
        EXPECT_EQ(bytes.rfind("PK\x05\x06"), bytes.size() - 22);
      }
      if (std::string(type) == "jpg") {
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
      }
    }
    EXPECT_EQ(names.size(), std::string(type) == "jpg" ? 30u : 1u) << type;
  }
}

// A file the PDF library cannot finish (its repair runs for many minutes): the time ceiling gives
// it up, and SIGTERM or SIGINT end the program long before the repair could.
TEST_F(CliTest, AFileTheLibraryCannotFinishIsGivenUpAndSignalsEndTheRun) {
  const std::string slow = (kCorpus / ".." / "fixtures" / "slow-repair.pdf").string();
  pdf("fine.pdf", {Page{testpdf::Text(72, 700, "fine")}});
  Result r = run({"-q", "-t", "txt", "-j", "2", "--timeout", "2", "-o", "out", slow, "fine.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("slow-repair.pdf: not converted: still not finished after 2 seconds"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(namesIn(m_dir / "out"), std::vector<std::string>{"fine.txt"});
  for (const int signal : {SIGTERM, SIGINT}) {
    const pid_t pid = start({"-q", "-t", "txt", "-o", "out", slow}, "s");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the repair
    ::kill(pid, signal);
    const Result stopped = finish(pid, "s");
    EXPECT_EQ(stopped.status, 130) << signal;
    EXPECT_NE(stopped.err.find("slow-repair.pdf: stopped"), std::string::npos) << stopped.err;
  }
  EXPECT_EQ(namesIn(m_dir / "out"), std::vector<std::string>{"fine.txt"});
}

// One conversion process takes the files one after another. A file that crashes it or hangs it
// fails alone: the files after it are converted by a fresh process, and nothing is left of the
// failed one, not even a temporary.
TEST_F(CliTest, ACrashOrAHangFailsOnlyItsFileAndTheNextFilesStillConvert) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer takes a SIGSEGV for its own report and exit, so the process does not die of
  // the signal as a user's would: the normal build runs this test.
  GTEST_SKIP() << "the signal is the sanitizer's under AddressSanitizer";
#endif
  pdf("before.pdf", {Page{testpdf::Text(72, 700, "before")}});
  pdf("after.pdf", {Page{testpdf::Text(72, 700, "after")}});
  bigPdf("big.pdf", 300, 2400);
  const pid_t pid = start(
      {"-q", "-j", "1", "-t", "docx", "-o", "crash", "before.pdf", "big.pdf", "after.pdf"}, "c");
  // Seen writing big.docx, its process gets the signal a wild pointer would give it.
  bool sent = false;
  while (!sent) {
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, WNOHANG), 0) << "ended before big.pdf was seen writing";
    for (const std::string& name : namesIn(m_dir / "crash")) {
      if (name.rfind(".big.docx.~q", 0) != 0) continue;
      ::kill(std::stoi(name.substr(name.rfind(".~q") + 3)), SIGSEGV);
      sent = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const Result crashed = finish(pid, "c");
  EXPECT_EQ(crashed.status, 1) << crashed.err;
  EXPECT_NE(crashed.err.find("big.pdf: not converted: the conversion crashed (Segmentation fault)"),
            std::string::npos)
      << crashed.err;
  EXPECT_EQ(namesIn(m_dir / "crash"), (std::vector<std::string>{"after.docx", "before.docx"}));

  const std::string slow = (kCorpus / ".." / "fixtures" / "slow-repair.pdf").string();
  Result hung = run({"-q", "-j", "1", "-t", "txt", "--timeout", "2", "-o", "hang", "before.pdf",
                     slow, "after.pdf"});
  EXPECT_EQ(hung.status, 1);
  EXPECT_NE(hung.err.find("slow-repair.pdf: not converted: still not finished after 2 seconds"),
            std::string::npos)
      << hung.err;
  EXPECT_EQ(namesIn(m_dir / "hang"), (std::vector<std::string>{"after.txt", "before.txt"}));
  EXPECT_EQ(utf16(testpdf::ReadFile(m_dir / "hang" / "after.txt")), "after\r\n\r\n\r\n\r\n");
}

// The pages of one file shared among threads: the same files as one page at a time, for a whole
// document and for a file whose second page cannot be loaded.
TEST_F(CliTest, ThreadsChangeNoByteOfTheOutput) {
  pdf("holey.pdf", {Page{testpdf::Text(72, 700, "one")}, Page{"", true},
                    Page{testpdf::Text(72, 700, "three")}, Page{testpdf::Text(72, 700, "four")}});
  const std::string book = (kCorpus / "TAMReview.pdf").string();
  for (const char* type : {"txt", "jpg"}) {
    SCOPED_TRACE(type);
    Result one = run({"-q", "-t", type, "--threads", "1", "-o", "one", "holey.pdf", book});
    Result many = run({"-q", "-t", type, "--threads", "4", "-o", "many", "holey.pdf", book});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.err, one.err);
    const std::vector<std::string> names = namesIn(m_dir / "one");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(namesIn(m_dir / "many"), names);
    for (const std::string& name : names) {
      EXPECT_TRUE(testpdf::ReadFile(m_dir / "one" / name) ==
                  testpdf::ReadFile(m_dir / "many" / name))
          << name;
    }
  }
}

// A page that needs more memory than one file may use fails alone; the default ceiling leaves
// room for it.
TEST_F(CliTest, AMemoryLimitFailsTheGiantPageOnly) {
  pdf("giant.pdf", {Page{testpdf::Text(72, 700, "one")},
                    Page{testpdf::Text(72, 700, "two"), false, "0 0 8000 8000"},
                    Page{testpdf::Text(72, 700, "three")}});
  auto jpegs = [](const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".jpg";
    return n;
  };
  // At 50 dpi the giant page is a 92 MB bitmap.
  Result limited =
      run({"-q", "-t", "jpg", "--dpi", "50", "--memory-limit", "64", "-o", "small", "giant.pdf"});
  EXPECT_EQ(jpegs(m_dir / "small"), 2) << limited.err;
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("page 2 could not be converted"), std::string::npos) << limited.err;
  Result byDefault = run({"-q", "-t", "jpg", "--dpi", "50", "-o", "default", "giant.pdf"});
  EXPECT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_EQ(jpegs(m_dir / "default"), 3);
  EXPECT_EQ(run({"--memory-limit", "lots", "giant.pdf"}).status, 2);
}

TEST(CliParts, PageRanges) {
  const std::pair<const char*, std::optional<PageRange> > cases[] = {
      {"3-10", PageRange{3, 10}},
      {"7", PageRange{7, 7}},
      {" 3 - 10 ", PageRange{3, 10}},
      {"5-", PageRange{5, INT32_MAX}},
      {"1-1", PageRange{1, 1}},
      {"0-3", std::nullopt},
      {"10-3", std::nullopt},
      {"-4", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"3-4-5", std::nullopt},
      {"+3", std::nullopt},
      {"99999999999", std::nullopt},
      {"3,5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    PageRange range{42, 42};
    EXPECT_EQ(ParsePageRange(text, &range), expected.has_value()) << text;
    EXPECT_EQ(range, expected.value_or(PageRange{42, 42})) << text;
  }
}

TEST(CliParts, JsonStringsStayValidForAnyFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.pdf", "\"plain.pdf\""},
      {"say \"hi\"\\now", "\"say \\\"hi\\\"\\\\now\""},
      {"tab\there\nline", "\"tab\\u0009here\\u000aline\""},
      {"报告.pdf", "\"报告.pdf\""},
      {"emoji \xF0\x9F\x98\x80", "\"emoji \xF0\x9F\x98\x80\""},
      // Bytes that are not UTF-8: a Latin-1 name, a cut sequence, an overlong '/', a surrogate.
      {"caf\xE9.pdf", "\"caf\\ufffd.pdf\""},
      {"cut\xE6\x8A", "\"cut\\ufffd\\ufffd\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JsonString(in), out) << in;
}

TEST_F(CliTest, PagesConvertsOnlyTheRange) {
  std::vector<Page> pages;
  for (int p = 1; p <= 5; ++p)
    pages.push_back(Page{testpdf::Text(72, 700, "page" + std::to_string(p))});
  pdf("five.pdf", pages);
  Result r = run({"-q", "-t", "jpg", "-o", "jpg", "--pages", "2-3", "five.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(namesIn(m_dir / "jpg"),
            (std::vector<std::string>{"five_页面_0002.jpg", "five_页面_0003.jpg"}));
  r = run({"-q", "-t", "txt", "-o", "txt", "--pages=4-", "five.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(utf16(testpdf::ReadFile(m_dir / "txt" / "five.txt")),
            "page4\r\n\r\n\r\n\r\npage5\r\n\r\n\r\n\r\n");
  // A range past the end converts what the document has; one that starts past it converts
  // nothing and says why.
  r = run({"-q", "-t", "txt", "-o", "past", "--pages", "5-90", "five.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(utf16(testpdf::ReadFile(m_dir / "past" / "five.txt")), "page5\r\n\r\n\r\n\r\n");
  r = run({"-q", "-t", "txt", "-o", "none", "--pages", "6", "five.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("five.pdf: not converted: --pages starts after the last page (5 pages)"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(namesIn(m_dir / "none").empty());
  for (const char* bad : {"0-2", "3-2", "two", ""}) {
    r = run({"-t", "txt", "-o", "bad", "--pages", bad, "five.pdf"});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--pages wants a page or a range"), std::string::npos) << r.err;
  }
}

TEST_F(CliTest, PasswordFromAFileAndHelpSaysWhy) {
  const std::string encrypted = (kCorpus / "issue3371.pdf").string();
  testpdf::WriteFile(m_dir / "pw-crlf", "ELXRTQWS\r\nsecond line is not read\n");
  testpdf::WriteFile(m_dir / "pw-bare", "ELXRTQWS");
  testpdf::WriteFile(m_dir / "pw-wrong", "nope\n");
  for (const char* file : {"pw-crlf", "pw-bare"}) {
    fs::remove_all(m_dir / "out");
    Result r = run({"-q", "-t", "txt", "-o", "out", "--password-file", file, encrypted});
    EXPECT_EQ(r.status, 0) << file << r.err;
    EXPECT_TRUE(fs::exists(m_dir / "out" / "issue3371.txt")) << file;
  }
  Result wrong = run({"-q", "-t", "txt", "-o", "out2", "--password-file", "pw-wrong", encrypted});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("issue3371.pdf: needs a password"), std::string::npos) << wrong.err;
  // Nothing is converted when the password cannot be had.
  testpdf::WriteFile(m_dir / "pw-huge", std::string(5000, 'p'));
  const std::vector<std::vector<std::string> > refused = {
      {"--password-file", "absent"},
      {"--password-file", "pw-huge"},
      {"--password-file", "pw-bare", "--password", "x"},
      {"--ask-password", "--password-file", "pw-bare"},
  };
  for (std::vector<std::string> args : refused) {
    args.insert(args.end(), {"-t", "txt", "-o", "out3", encrypted});
    Result r = run(args);
    EXPECT_EQ(r.status, 2) << args[1] << r.err;
    EXPECT_NE(r.err.find("quillon-cli: "), std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir / "out3"));
  }
  const Result help = run({"--help"});
  EXPECT_NE(help.out.find("process list"), std::string::npos);
  EXPECT_NE(help.out.find("prefer\n                           --password-file or --ask-password"),
            std::string::npos)
      << help.out;
  for (const char* status : {"  0 ", "  1 ", "  2 ", "  130 "}) {
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
  }
}

namespace {

// quillon-cli on a terminal of its own (a pseudo-terminal it has as its controlling terminal).
class OnTerminal {
 public:
  explicit OnTerminal(const std::vector<std::string>& argv, const fs::path& dir) {
    m_pid = ::forkpty(&m_master, nullptr, nullptr, nullptr);
    if (m_pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      const std::string home = "HOME=" + dir.string();
      char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(home.c_str()),
                     nullptr};
      ::execve(args[0], args.data(), env);
      ::_exit(127);
    }
    // Kept open so that the terminal's modes can be read after the program ends.
    if (m_pid > 0) m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
  }
  ~OnTerminal() {
    if (m_pid > 0 && !m_reaped) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
  }
  // Reads what the terminal shows until `text` appears (true) or the program ends (false).
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 300 && m_screen.find(text) == std::string::npos; ++i) {
      pollfd p{m_master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(m_master, buf, sizeof buf);
      if (n <= 0) break;
      m_screen.append(buf, static_cast<std::size_t>(n));
    }
    return m_screen.find(text) != std::string::npos;
  }
  void type(const std::string& keys) {
    ASSERT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  bool echoing() const {
    termios modes{};
    ::tcgetattr(m_slave, &modes);
    return (modes.c_lflag & ECHO) != 0;
  }
  // The raw wait status once the program ended; reads the rest of the screen meanwhile (the
  // terminal stays open on our side, so its end is the program's exit, not end of input).
  int finish() {
    int status = 0;
    for (int i = 0; i < 600 && !m_reaped; ++i) {
      m_reaped = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
      pollfd p{m_master, POLLIN, 0};
      while (::poll(&p, 1, m_reaped ? 0 : 50) > 0) {
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) break;
        m_screen.append(buf, static_cast<std::size_t>(n));
      }
    }
    return status;
  }
  const std::string& screen() const { return m_screen; }

 private:
  pid_t m_pid = -1;
  int m_master = -1;
  int m_slave = -1;
  bool m_reaped = false;
  std::string m_screen;
};

}  // namespace

TEST_F(CliTest, AskPasswordReadsTheTerminalWithoutEcho) {
  const std::string encrypted = (kCorpus / "issue3371.pdf").string();
  {
    OnTerminal cli({kCli.string(), "-t", "txt", "-o", "out", "--ask-password", encrypted},
                   m_dir.path());
    ASSERT_TRUE(cli.waitFor("Password: ")) << cli.screen();
    EXPECT_FALSE(cli.echoing());
    cli.type("ELXRTQWS\r");
    const int status = cli.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << cli.screen();
    EXPECT_EQ(cli.screen().find("ELXRTQWS"), std::string::npos) << cli.screen();
    EXPECT_TRUE(cli.echoing());
    EXPECT_TRUE(fs::exists(m_dir / "out" / "issue3371.txt"));
  }
  {
    // Ctrl-C at the question ends the program and gives the terminal its echo back.
    OnTerminal cli({kCli.string(), "-t", "txt", "-o", "out2", "--ask-password", encrypted},
                   m_dir.path());
    ASSERT_TRUE(cli.waitFor("Password: ")) << cli.screen();
    cli.type("ELX\x03");
    const int status = cli.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(cli.echoing());
    EXPECT_FALSE(fs::exists(m_dir / "out2"));
  }
  // Without a terminal (setsid: no controlling terminal) the question cannot be asked.
  Result r = runWith("", {"--ask-password", "-t", "txt", "-o", "out3", encrypted}, "setsid -w");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no terminal to ask for the password on; use --password-file"),
            std::string::npos)
      << r.err;
}

// Every input gets one line, whatever became of it, with the facts the terminal report gives.
TEST_F(CliTest, ReportHasOneJsonLinePerFile) {
  pdf("good.pdf", {Page{testpdf::Text(72, 700, "one")}, Page{testpdf::Text(72, 700, "two")}});
  pdf("holey.pdf",
      {Page{testpdf::Text(72, 700, "one")}, Page{"", true}, Page{testpdf::Text(72, 700, "three")}});
  pdf("odd \"name\" 报告.pdf", {Page{testpdf::Text(72, 700, "x")}});
  const std::string encrypted = (kCorpus / "issue3371.pdf").string();
  const std::string dir = m_dir.path().string();
  Result r = run({"-q", "-j", "1", "-t", "jpg", "--dpi", "30", "-o", "out", "--report", "r.jsonl",
                  "good.pdf", "holey.pdf", encrypted, "missing.pdf", "odd \"name\" 报告.pdf"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(testpdf::ReadFile(m_dir / "r.jsonl"));
  for (std::string line; std::getline(in, line);) {
    // The time varies; the rest is exact.
    const std::size_t at = line.find("\"seconds\": ");
    ASSERT_NE(at, std::string::npos) << line;
    const double seconds = std::stod(line.substr(at + 11));
    EXPECT_TRUE(seconds > 0 && seconds < 60) << line;
    lines.push_back(line.substr(0, at) + "\"seconds\": S}");
  }
  const std::string out = dir + "/out/";
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "{\"path\": \"" + dir +
              "/good.pdf\", \"status\": \"converted\", \"reason\": \"\", "
              "\"pages\": 2, \"pages_converted\": 2, \"pages_failed\": [], \"ocr_pages\": [], "
              "\"outputs\": [\"" +
              out + "good_页面_0001.jpg\", \"" + out + "good_页面_0002.jpg\"], \"seconds\": S}",
          "{\"path\": \"" + dir +
              "/holey.pdf\", \"status\": \"partial\", \"reason\": \"damaged PDF "
              "file: 1 of 3 pages could not be read (page 2)\", \"pages\": 3, \"pages_converted\": "
              "2, "
              "\"pages_failed\": [{\"page\": 2, \"fault\": \"read\"}], \"ocr_pages\": [], "
              "\"outputs\": [\"" +
              out + "holey_页面_0001.jpg\", \"" + out + "holey_页面_0003.jpg\"], \"seconds\": S}",
          "{\"path\": \"" + encrypted +
              "\", \"status\": \"failed\", \"reason\": \"needs a password "
              "(none given, or a wrong one)\", \"pages\": 0, \"pages_converted\": 0, "
              "\"pages_failed\": [], \"ocr_pages\": [], "
              "\"outputs\": [], \"seconds\": S}",
          "{\"path\": \"" + dir +
              "/missing.pdf\", \"status\": \"failed\", \"reason\": \"cannot read "
              "the file\", \"pages\": 0, \"pages_converted\": 0, \"pages_failed\": [], "
              "\"ocr_pages\": [], \"outputs\": [], "
              "\"seconds\": S}",
          "{\"path\": \"" + dir +
              "/odd \\\"name\\\" 报告.pdf\", \"status\": \"converted\", "
              "\"reason\": \"\", \"pages\": 1, \"pages_converted\": 1, \"pages_failed\": [], "
              "\"ocr_pages\": [], "
              "\"outputs\": [\"" +
              out + "odd \\\"name\\\" 报告_页面_0001.jpg\"], \"seconds\": S}",
      }));
  // A real JSON reader takes every line.
  const std::string check =
      "/usr/bin/python3 -c 'import json,sys; [json.loads(l) for l in "
      "open(sys.argv[1], encoding=\"utf-8\")]' " +
      quote(dir + "/r.jsonl");
  EXPECT_EQ(std::system(check.c_str()), 0);
  // An output folder that cannot be written: every file has its line.
  testpdf::WriteFile(m_dir / "afile", "x");
  r = run({"-t", "txt", "-o", "afile", "--report", "r2.jsonl", "good.pdf", "holey.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      testpdf::ReadFile(m_dir / "r2.jsonl"),
      "{\"path\": \"" + dir +
          "/good.pdf\", \"status\": \"failed\", \"reason\": \"not "
          "converted: cannot write the output folder\", \"pages\": 0, \"pages_converted\": 0, "
          "\"pages_failed\": [], \"ocr_pages\": [], \"outputs\": [], \"seconds\": 0.000}\n"
          "{\"path\": \"" +
          dir +
          "/holey.pdf\", \"status\": \"failed\", \"reason\": \"not "
          "converted: cannot write the output folder\", \"pages\": 0, \"pages_converted\": 0, "
          "\"pages_failed\": [], \"ocr_pages\": [], \"outputs\": [], \"seconds\": 0.000}\n");
  // A report that cannot be created stops the run before anything is converted.
  r = run({"-t", "txt", "-o", "out4", "--report", "no/such/folder/r.jsonl", "good.pdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write the report no/such/folder/r.jsonl"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_dir / "out4"));
}

// Files stopped by an interrupt are reported as stopped, those never started too.
TEST_F(CliTest, ReportOfAnInterruptedRun) {
  const std::string slow = (kCorpus / ".." / "fixtures" / "slow-repair.pdf").string();
  pdf("later.pdf", {Page{testpdf::Text(72, 700, "x")}});
  const pid_t pid = start(
      {"-q", "-j", "1", "-t", "txt", "-o", "out", "--report", "r.jsonl", slow, "later.pdf"}, "i");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the repair
  ::kill(pid, SIGTERM);
  EXPECT_EQ(finish(pid, "i").status, 130);
  const std::string report = testpdf::ReadFile(m_dir / "r.jsonl");
  EXPECT_NE(report.find("slow-repair.pdf\", \"status\": \"stopped\", \"reason\": \"stopped while"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("/later.pdf\", \"status\": \"stopped\", \"reason\": \"stopped\""),
            std::string::npos)
      << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
}
#endif
