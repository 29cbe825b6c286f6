// Test helpers shared by the scriba and Word convertor tests: read a package's entries with
// libzip, run the real clients (python-docx through read_docx.py, LibreOffice headless) and read
// back what they say. Header-only; link PkgConfig::LIBZIP.
#pragma once

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <sys/wait.h>
#endif
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace docx_test {

// An entry's bytes, inflated (libzip checks the size and CRC-32 it states) or as stored.
enum class ZipBytes { Inflated, Stored };

inline std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name,
                                               ZipBytes bytes = ZipBytes::Inflated) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) return std::nullopt;
  std::optional<std::string> out;
  zip_stat_t st;
  if (zip_stat(z, name.c_str(), 0, &st) == 0) {
    const bool stored = bytes == ZipBytes::Stored;
    if (zip_file_t* f = zip_fopen(z, name.c_str(), stored ? ZIP_FL_COMPRESSED : 0)) {
      const zip_uint64_t size = stored ? st.comp_size : st.size;
      std::string data(size, '\0');
      if (zip_fread(f, data.data(), size) == static_cast<zip_int64_t>(size)) out = data;
      zip_fclose(f);
    }
  }
  zip_close(z);
  return out;
}

inline std::vector<std::string> ZipEntryNames(const std::string& path) {
  std::vector<std::string> names;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
    names.emplace_back(zip_get_name(z, i, 0));
  zip_close(z);
  return names;
}

// The readers (python-docx, LibreOffice) are programs of the Linux host, which a Windows test
// under Wine cannot start: the tests that use them skip there (QUILLON_HOST_READERS is 0).
#ifdef _WIN32
#define QUILLON_NEEDS_HOST_READERS()                                                              \
  GTEST_SKIP() << "reads through python-docx or LibreOffice, or runs quillon-cli, with fork and " \
                  "exec: Linux host only"
#define QUILLON_HOST_READERS 0
#else
#define QUILLON_NEEDS_HOST_READERS() static_cast<void>(0)
#define QUILLON_HOST_READERS 1
#endif

#ifdef _WIN32
// Runs argv, collecting stdout; returns the exit status (-1 when it could not run). The C
// runtime's spawn waits and finds "quillon-cli" as quillon-cli.exe; it joins the arguments with
// spaces, so none may hold one. The child's standard output and error are this process's, moved
// to a scratch file and to NUL for the run: tests call it from one thread.
inline int RunProcess(const std::vector<std::string>& argv, std::string* output = nullptr) {
  std::vector<const char*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* captured = output ? std::tmpfile() : nullptr;
  FILE* null = std::fopen("NUL", "w");
  const int savedOut = _dup(1), savedErr = _dup(2);
  if (captured) _dup2(_fileno(captured), 1);
  if (null) _dup2(_fileno(null), 2);
  const intptr_t rc = _spawnv(_P_WAIT, args[0], args.data());
  _dup2(savedOut, 1);
  _dup2(savedErr, 2);
  _close(savedOut);
  _close(savedErr);
  if (null) std::fclose(null);
  if (captured) {
    std::string text;
    std::rewind(captured);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, captured)) > 0;) text.append(buf, n);
    std::fclose(captured);
    *output = std::move(text);
  }
  return rc < 0 ? -1 : static_cast<int>(rc);
}
#else
inline int RunProcess(const std::vector<std::string>& argv, std::string* output = nullptr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(pipefd[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    close(pipefd[0]);
    close(pipefd[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = std::move(text);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

struct DocxReading {
  bool ok = false;
  int pictures = 0;
  std::vector<std::string> paragraphs;  // UTF-8
  // ReadStructureWithPythonDocx only, one per paragraph: the style's name ("Normal", "Heading 1")
  // and for a list item its numbering's "FORMAT/LEVEL" ("bullet/0", "decimal/1"), else "".
  std::vector<std::string> styles;
  std::vector<std::string> lists;
};

// Opens the document with python-docx (and checks CRCs and XML well-formedness first).
inline DocxReading ReadWithPythonDocx(const std::string& docxPath, bool structure = false) {
  DocxReading r;
  std::string out;
  const std::string script = std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/read_docx.py";
  std::vector<std::string> command{"timeout", "300", "/usr/bin/python3", script};
  if (structure) command.push_back("--structure");
  command.push_back(docxPath);
  if (RunProcess(command, &out) != 0) return r;
  std::size_t start = 0;
  bool first = true;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1e') continue;
    std::string rec = out.substr(start, i - start);
    start = i + 1;
    if (first) {
      r.pictures = std::stoi(rec.substr(rec.find('=') + 1));
      first = false;
    } else if (structure) {
      const std::size_t a = rec.find('\x1f');
      const std::size_t b = rec.find('\x1f', a + 1);
      if (a == std::string::npos || b == std::string::npos) return r;
      r.styles.push_back(rec.substr(0, a));
      r.lists.push_back(rec.substr(a + 1, b - a - 1));
      r.paragraphs.push_back(rec.substr(b + 1));
    } else {
      r.paragraphs.push_back(std::move(rec));
    }
  }
  r.ok = !first;
  return r;
}

// As ReadWithPythonDocx, with each paragraph's style and list format.
inline DocxReading ReadStructureWithPythonDocx(const std::string& docxPath) {
  return ReadWithPythonDocx(docxPath, true);
}

// Converts the document to PDF with LibreOffice headless (own profile folder, time limit); the
// PDF's path, or empty when the conversion failed.
inline std::filesystem::path LibreOfficePdf(const std::string& docxPath,
                                            const std::filesystem::path& workDir) {
  namespace fs = std::filesystem;
  const fs::path profile = workDir / "lo-profile";
  const fs::path outDir = workDir / "lo-out";
  fs::create_directories(outDir);
  if (RunProcess({"timeout", "300", "soffice", "-env:UserInstallation=file://" + profile.string(),
                  "--headless", "--norestore", "--convert-to", "pdf", "--outdir", outDir.string(),
                  docxPath}) != 0) {
    return {};
  }
  const fs::path pdf = outDir / fs::path(docxPath).filename().replace_extension(".pdf");
  return fs::exists(pdf) ? pdf : fs::path{};
}

// The page count of LibreOffice's PDF of the document, or -1 when the conversion failed.
inline int LibreOfficePageCount(const std::string& docxPath, const std::filesystem::path& workDir) {
  const std::filesystem::path pdf = LibreOfficePdf(docxPath, workDir);
  std::string info;
  if (pdf.empty() || RunProcess({"pdfinfo", pdf.string()}, &info) != 0) return -1;
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

// What read_sections.py says of a document's sections (one line of JSON), or empty when it failed.
inline std::string ReadSections(const std::string& docxPath) {
  std::string out;
  const std::string script = std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/read_sections.py";
  if (RunProcess({"timeout", "300", "/usr/bin/python3", script, docxPath}, &out) != 0) return {};
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A word of LibreOffice's PDF of a document, where pdftotext finds it (points, y down).
struct PlacedWord {
  std::string text;
  int page = 0;  // from 1
  double left = 0, top = 0;
  double pageWidth = 0;
};

// Every word of the document as LibreOffice lays it out; empty when the conversion failed.
inline std::vector<PlacedWord> LibreOfficeWords(const std::string& docxPath,
                                                const std::filesystem::path& workDir) {
  const std::filesystem::path pdf = LibreOfficePdf(docxPath, workDir);
  std::string html;
  if (pdf.empty() || RunProcess({"pdftotext", "-bbox", pdf.string(), "-"}, &html) != 0) return {};
  std::vector<PlacedWord> words;
  const std::regex tag(
      "<page width=\"([0-9.]+)\"|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
  int page = 0;
  double width = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      ++page;
      width = std::stod(m[1]);
    } else {
      words.push_back({m[4], page, std::stod(m[2]), std::stod(m[3]), width});
    }
  }
  return words;
}

// All values of `attribute` on elements named `element` in an XML text, in order.
inline std::vector<std::string> AttributeValues(const std::string& xml, const std::string& element,
                                                const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex tag("<" + element + "\\b[^>]*>");
  const std::regex attr("\\b" + attribute + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::string t = it->str();
    std::smatch m;
    if (std::regex_search(t, m, attr)) values.push_back(m[1]);
  }
  return values;
}

inline std::size_t CountOf(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace docx_test
