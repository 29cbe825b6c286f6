// When the libraries loaded on first need are mapped, seen in the process's own memory map:
// files without a scan, converted to text and JPEG with recognition on its default, leave the
// Word library (libscriba.so and its libzip), liblector.so, Tesseract and the OpenMP runtime
// unmapped; converted to Word they map the Word library and still not the engine; the scanned
// letter maps the engine and is read; and the runtime came up with the thread limit the front set
// (1), or with the one the user gave. The libraries load once per process and never unload, so
// each case runs in a child forked from this test program, which itself never loads them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/utf.h"
#include "quillon/convert/ConvertJob.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = QUILLON_CORPUS_DIR;
const fs::path kLetter = fs::path(QUILLON_SOURCE_DIR) / "testdata/fixtures/scanned-letter.pdf";

struct Mapped {
  bool lector = false, tesseract = false, gomp = false, scriba = false, zip = false;
};

Mapped mappedNow() {
  std::ifstream maps("/proc/self/maps");
  Mapped m;
  for (std::string line; std::getline(maps, line);) {
    const std::string file = fs::path(line.substr(line.find_last_of(' ') + 1)).filename();
    m.lector |= file == "liblector.so";
    m.tesseract |= file.rfind("libtesseract.so", 0) == 0;
    m.gomp |= file.rfind("libgomp.so", 0) == 0;
    m.scriba |= file == "libscriba.so";
    m.zip |= file.rfind("libzip.so", 0) == 0;
  }
  return m;
}

// What a child saw, written back to the test through a pipe.
struct Report {
  bool converted = false;  // every plain file, every type, and the letter
  Mapped afterTextAndJpeg, afterWord, afterLetter;
  bool letterRecognised = false;  // both pages, and the words in the text file
  int ompThreadLimit = -1;        // as the loaded OpenMP runtime holds it
};

bool convert(const std::vector<fs::path>& files, OutputType type, const fs::path& out,
             ConvertJob* job) {
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    ConvertItem item;
    const std::u16string path = platform::ToUtf16(it->string());
    path.copy(item.path, path.size());
    item.firstPage = 1;
    item.lastPage = INT32_MAX;
    job->AddItem(item);
  }
  fs::create_directories(out);
  job->SetOutputFolder(platform::ToUtf16(out.string()));
  job->SetThreads(4);  // the letter's two pages reach the engine from two threads at once
  job->SetOcr(OcrSettings{OcrMode::Auto, "eng"});
  job->Start(type, nullptr);
  job->Join();
  bool all = true;
  for (std::int32_t i = 0; i < job->Count(); ++i) {
    all &= job->Outcome(i).result == ItemResult::Converted;
  }
  return all;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Report observe(const fs::path& out) {
  Report r;
  r.converted = true;
  const std::vector<fs::path> plain{kCorpus / "standard_fonts.pdf", kCorpus / "tracemonkey.pdf",
                                    kCorpus / "images.pdf"};
  for (OutputType type : {kOutputText, kOutputJpeg, kOutputDocx}) {
    ConvertJob job;
    r.converted &= convert(plain, type, out / std::to_string(type), &job);
    if (type == kOutputJpeg) r.afterTextAndJpeg = mappedNow();
  }
  r.afterWord = mappedNow();

  ConvertJob job;
  r.converted &= convert({kLetter}, kOutputText, out / "letter", &job);
  r.afterLetter = mappedNow();
  const std::vector<OcrPage>& pages = job.Outcome(0).ocrPages;
  // UTF-16LE after its byte-order mark.
  const std::string bytes = readFile(out / "letter/scanned-letter.txt");
  std::u16string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  r.letterRecognised = pages.size() == 2 && pages[0].result == OcrResult::Recognised &&
                       pages[1].result == OcrResult::Recognised &&
                       text.find(u"Dear Ms Whitfield") != std::u16string::npos;
  if (void* gomp = ::dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    using Limit = int (*)();
    if (auto limit = reinterpret_cast<Limit>(::dlsym(gomp, "omp_get_thread_limit"))) {
      r.ompThreadLimit = limit();
    }
    ::dlclose(gomp);
  }
  return r;
}

// Runs observe() in a child whose environment holds OMP_THREAD_LIMIT=`limit` (none when null).
Report observeInChild(const char* limit, const fs::path& out) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (limit != nullptr) {
      ::setenv("OMP_THREAD_LIMIT", limit, 1);
    } else {
      ::unsetenv("OMP_THREAD_LIMIT");
    }
    const Report r = observe(out);
    const bool written = ::write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  Report r;
  const bool read = ::read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? r : Report{};
}

TEST(LibraryLoading, WordLoadsScribaAScanLoadsTheEngineWithItsThreadLimit) {
  ASSERT_FALSE(mappedNow().lector);
  char tmpl[] = "/tmp/library-loading-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  const struct {
    const char* environment;  // OMP_THREAD_LIMIT as the program starts
    int runtimeLimit;
  } cases[] = {{nullptr, 1}, {"3", 3}};
  for (const auto& c : cases) {
    const std::string name = c.environment ? c.environment : "unset";
    SCOPED_TRACE("OMP_THREAD_LIMIT " + name);
    const Report r = observeInChild(c.environment, dir / name);
    ASSERT_TRUE(r.converted);
    EXPECT_FALSE(r.afterTextAndJpeg.scriba);
    EXPECT_FALSE(r.afterTextAndJpeg.zip);
    EXPECT_TRUE(r.afterWord.scriba);
    EXPECT_TRUE(r.afterWord.zip);
    EXPECT_FALSE(r.afterWord.lector);
    EXPECT_FALSE(r.afterWord.tesseract);
    EXPECT_FALSE(r.afterWord.gomp);
    EXPECT_TRUE(r.afterLetter.lector);
    EXPECT_TRUE(r.afterLetter.tesseract);
    EXPECT_TRUE(r.afterLetter.gomp);
    EXPECT_TRUE(r.letterRecognised);
    EXPECT_EQ(r.ompThreadLimit, c.runtimeLimit);
  }
  fs::remove_all(dir);
}

}  // namespace
