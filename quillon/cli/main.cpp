// quillon-cli: converts PDF files from the command line on the same engine as the window, with
// the same settings file: without -o it writes into the settings' output folder and without -t it
// uses the settings' output type (creating the first-run defaults when there are none yet).
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "common/paths.h"
#include "folium/folium.h"
#include "lector/Recognizer.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/process_env.h"
#include "platform/shared_file.h"
#include "platform/utf.h"
#include "quillon/cli/BatchConverter.h"
#include "quillon/cli/CliOptions.h"
#include "quillon/cli/LayoutDump.h"
#include "quillon/cli/PasswordSource.h"
#include "quillon/cli/RunReport.h"
#include "quillon/convert/PageOcr.h"
#include "quillon/services/ConfigFile.h"

#ifndef QUILLON_VERSION
#define QUILLON_VERSION "0.0.0"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// Where the root of an absolute path ends ("/", or "C:/" on Windows); 0 for a relative path.
std::size_t rootLength(const std::string& path) {
  return platform::RootLength(platform::ToUtf16(path.substr(0, 3)));
}

std::string absolutePath(const std::string& given) {
  const std::string path = platform::WithSlashes(given);
  if (rootLength(path) > 0) return path;
  std::string result = platform::CurrentFolder();
  if (result.empty()) return path;
  if (result.back() != '/') result += '/';
  return result + path;
}

// Normalises "a/./b" and "a//b" so that the folder checks see plain components; ".." never
// climbs above the root.
std::string tidyFolder(const std::string& path) {
  const std::size_t root = rootLength(path);
  const std::string base = path.substr(0, root > 0 ? root - 1 : 0);  // "" or "C:"
  std::string out = base;
  std::size_t i = root;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    if (part == "..") {
      const std::size_t cut = out.rfind('/');
      out.erase(cut == std::string::npos || cut < base.size() ? base.size() : cut);
    } else if (!part.empty() && part != ".") {
      out += '/';
      out += part;
    }
    i = j + 1;
  }
  return out.size() == base.size() ? base + "/" : out;
}

// A file made and removed through its UTF-16 name, as the outputs will be.
bool folderWritable(const std::string& folder) {
  std::u16string probe = platform::ToUtf16(folder);
  if (probe.back() != u'/') probe += u'/';
  std::random_device random;
  probe += platform::ToUtf16(".quillon-write-test-" + std::to_string(platform::CurrentProcessId()) +
                             "-" + std::to_string(random()));
  platform::File file;
  if (file.Open(probe, platform::FileAccess::ReadWrite, platform::ShareMode::Exclusive,
                platform::Disposition::CreateAlways) != platform::OpenStatus::Ok) {
    return false;
  }
  file.Close();
  platform::DeleteFileAt(probe);
  return true;
}

// Half the physical memory shared among the files converted at once, so that a decompression
// bomb fails its page instead of pushing the machine into swap, at least 256 MiB each.
std::uint64_t defaultMemoryLimit(int workers) {
  const std::uint64_t physical = platform::PhysicalMemoryBytes();
  if (physical == 0) return GetMemoryLimit();
  const std::uint64_t half = physical / 2;
  return std::max<std::uint64_t>(half / std::max(1, workers), std::uint64_t{256} << 20);
}

std::string formatDuration(double seconds) {
  if (seconds < 0 || seconds > 359999) return "--:--";
  const int s = static_cast<int>(seconds + 0.5);
  char buf[32];
  if (s >= 3600) {
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  }
  return buf;
}

void drawProgress(const BatchProgress& p, double elapsed, bool final) {
  const std::int64_t done = p.pagesDone;
  const std::int64_t total = std::max<std::int64_t>(p.totalPages, done);
  const double rate = elapsed > 0 ? done / elapsed : 0;
  const double left = rate > 0 ? (total - done) / rate : -1;
  constexpr int kWidth = 30;
  const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '-');
  std::fprintf(stderr, "\r[%s] %lld/%lld pages  %.1f pages/s  %s left  %d/%d files\033[K%s",
               bar.c_str(), static_cast<long long>(done), static_cast<long long>(total), rate,
               formatDuration(left).c_str(), p.filesDone, p.filesTotal, final ? "\n" : "");
  std::fflush(stderr);
}

// Each step of main either lets it go on (no value) or ends the program with the status it holds.
using Exit = std::optional<int>;

// The command line read: --help, --version and --dump-layout end here, and the password comes from
// its file or the terminal.
Exit readOptions(int argc, char** argv, CliOptions* options) {
  std::string error;
  if (!ParseCliOptions(argc, argv, options, &error)) {
    std::fprintf(stderr, "quillon-cli: %s\nTry 'quillon-cli --help'.\n", error.c_str());
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(CliUsage().c_str(), stdout);
    return kExitOk;
  }
  if (options->version) {
    std::printf("quillon-cli %s\n", QUILLON_VERSION);
    return kExitOk;
  }
  if ((options->passwordFile &&
       !ReadPasswordFile(*options->passwordFile, &options->password, &error)) ||
      (options->askPassword && !AskPassword(&options->password, &error))) {
    std::fprintf(stderr, "quillon-cli: %s\n", error.c_str());
    return kExitUsage;
  }
  if (options->dumpLayout) {
    return DumpLayouts(options->files, *options->dumpLayout, options->password) ? kExitOk
                                                                                : kExitFailed;
  }
  return std::nullopt;
}

// Before any file could be tried: the report still has a line for each.
int noneConverted(const CliOptions& options, cli::RunReport& report, const std::string& reason) {
  for (const std::string& file : options.files) {
    FileOutcome outcome;
    outcome.path = absolutePath(file);
    outcome.reason = reason;
    report.write(cli::ReportLine(outcome, {}, false));
  }
  return kExitFailed;
}

// Without -t or -o the settings decide, exactly as in the window.
Exit fillFromSettingsFile(CliOptions* options, cli::RunReport& report) {
  if (options->type && options->outputFolder) return std::nullopt;
  const std::u16string cfg = ConfigFile::DefaultPath();
  if (cfg.empty()) {
    std::fprintf(stderr, "quillon-cli: cannot create the settings folder; give -t and -o\n");
    return noneConverted(*options, report, "not converted: cannot create the settings folder");
  }
  ConfigFile::ApplyFirstRunDefaults(cfg);
  ConfigFile::SetProcessPath(cfg);
  if (!options->outputFolder) {
    char16_t folder[kMaxPath] = {};
    ConfigFile::ReadOutputFolder(cfg, folder, sizeof folder);
    options->outputFolder = platform::ToUtf8(folder);
    if (options->outputFolder->empty()) {
      std::fprintf(stderr, "quillon-cli: the settings hold no output folder; give -o\n");
      return noneConverted(*options, report, "not converted: the settings hold no output folder");
    }
  }
  if (!options->type) {
    std::int32_t type = kOutputDocx;
    ConfigFile::ReadRecord(cfg, ConfigFile::kRecOutputType, &type, sizeof type);
    if (type != kOutputDocx && type != kOutputText && type != kOutputJpeg) {
      std::fprintf(stderr, "quillon-cli: the settings hold an unknown output type %d; give -t\n",
                   static_cast<int>(type));
      return noneConverted(*options, report,
                           "not converted: the settings hold an unknown output type");
    }
    options->type = type;
  }
  return std::nullopt;
}

// The output folder made absolute and tidy, refused when it is too long, not a folder or not
// writable: nothing is converted then.
Exit checkOutputFolder(const CliOptions& options, cli::RunReport& report, BatchSettings* settings) {
  const std::string folder = tidyFolder(absolutePath(*options.outputFolder));
  settings->outputFolder = platform::ToUtf16(folder);
  if (settings->outputFolder.size() >= static_cast<std::size_t>(kMaxPath - 1) ||
      CheckFolderPath(settings->outputFolder.c_str(), true) != kPathOk || !folderWritable(folder)) {
    std::fprintf(stderr, "quillon-cli: cannot write the output folder %s\n", folder.c_str());
    for (const std::string& file : options.files) {
      std::fprintf(stderr, "quillon-cli: %s: not converted: cannot write the output folder\n",
                   file.c_str());
    }
    return noneConverted(options, report, "not converted: cannot write the output folder");
  }
  return std::nullopt;
}

// The rest of the options turned into the batch's settings and the process-wide limits.
Exit fillBatchSettings(const CliOptions& options, BatchSettings* settings) {
  settings->type = *options.type;
  if (options.dpi) SetRenderResolution(*options.dpi);
  settings->password = options.password;
  settings->keepPageImages = options.keepPageImages;
  settings->ocr.mode = options.ocr;
  settings->ocr.languages = options.ocrLanguages;
  // A build without the engine (Windows) reads no scans unless asked to, and then says why not.
  if (!lector::EngineBuiltIn() && options.ocr == OcrMode::Auto) settings->ocr.mode = OcrMode::Off;
  // Without a language of its own, a page is read with the models of its script, English the
  // fallback.
  const std::string languages = quillon::convert::OcrLanguages(settings->ocr);
  if (settings->ocr.mode != OcrMode::Off &&
      !lector::LanguagesInstalled(languages.empty() ? "eng" : languages)) {
    std::fprintf(stderr,
                 "quillon-cli: no recognition models '%s' installed (eng, chi_sim, "
                 "chi_tra come with the program); give --ocr-lang or --ocr off\n",
                 languages.empty() ? "eng" : languages.c_str());
    return kExitUsage;
  }
  settings->timeoutSeconds = options.timeoutSeconds;
  if (options.pages) {
    settings->firstPage = options.pages->first;
    settings->lastPage = options.pages->last;
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Files and their pages share one pool of threads no larger than the cores: the files at once
  // each get an equal share for their pages.
  const int threads = std::min(options.threads > 0 ? options.threads : static_cast<int>(cores),
                               static_cast<int>(cores));
  settings->workers = options.jobs > 0 ? options.jobs : threads;
  const int filesAtOnce =
      std::max(1, std::min(settings->workers, static_cast<int>(options.files.size())));
  settings->pageThreads = std::max(1, threads / filesAtOnce);
  SetMemoryLimit(options.memoryLimitMiB ? static_cast<std::uint64_t>(*options.memoryLimitMiB) << 20
                                        : defaultMemoryLimit(settings->workers));
  return std::nullopt;
}

// Converts the files, writing each one's report line and message as it ends and the progress bar
// on a terminal while they run.
std::vector<FileOutcome> runBatch(const CliOptions& options, const BatchSettings& settings,
                                  cli::RunReport& report, bool* interrupted) {
  std::vector<std::string> files;
  files.reserve(options.files.size());
  for (const std::string& file : options.files) files.push_back(absolutePath(file));

  const bool showBar = !options.quiet && ::isatty(STDERR_FILENO);
  BatchConverter batch(settings);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<FileOutcome> outcomes = batch.run(
      files,
      [&](const FileOutcome& outcome) {
        if (report.isOpen()) {
          report.write(
              cli::ReportLine(outcome, cli::OutputsOf(outcome, settings), batch.interrupted()));
        }
        const std::string ocr = cli::OcrSummary(outcome);
        if (outcome.ok) {
          if (!options.quiet && !showBar) {
            std::fprintf(stderr, "converted %s (%d pages)\n", outcome.path.c_str(),
                         static_cast<int>(outcome.converted));
            if (!ocr.empty()) std::fprintf(stderr, "  %s\n", ocr.c_str());
          }
          return;
        }
        if (showBar) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "quillon-cli: %s: %s\n", outcome.path.c_str(), outcome.reason.c_str());
      },
      [&] {
        if (showBar) drawProgress(batch.progress(), elapsed(), false);
      });
  if (showBar) drawProgress(batch.progress(), elapsed(), true);
  *interrupted = batch.interrupted();
  return outcomes;
}

// The exit status of a finished run, with the count of failed files.
int reportRun(const CliOptions& options, const std::vector<FileOutcome>& outcomes, bool interrupted,
              const cli::RunReport& report) {
  int failed = 0;
  for (const FileOutcome& outcome : outcomes) failed += outcome.ok ? 0 : 1;
  if (interrupted) return kExitInterrupted;
  if (report.writeFailed()) {
    std::fprintf(stderr, "quillon-cli: cannot write the report %s\n", options.report->c_str());
    return kExitFailed;
  }
  if (failed > 0) {
    if (!options.quiet) {
      std::fprintf(stderr, "quillon-cli: %d of %zu files failed\n", failed, outcomes.size());
    }
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // Windows hands main its arguments in the ANSI code page: read them again as UTF-8.
  platform::Utf8Argv utf8(argc, argv);
  argc = utf8.argc();
  argv = utf8.argv();
  platform::TuneHeapForConversion();
  // A file grown past the file-size limit is a write that failed, reported as such, not a death.
#ifdef SIGXFSZ
  ::signal(SIGXFSZ, SIG_IGN);
#endif
  CliOptions options;
  if (const Exit exit = readOptions(argc, argv, &options)) return *exit;

  cli::RunReport report;
  std::string error;
  if (options.report && !report.open(*options.report, &error)) {
    std::fprintf(stderr, "quillon-cli: %s\n", error.c_str());
    return kExitFailed;
  }
  BatchSettings settings;
  if (const Exit exit = fillFromSettingsFile(&options, report)) return *exit;
  if (const Exit exit = checkOutputFolder(options, report, &settings)) return *exit;
  if (const Exit exit = fillBatchSettings(options, &settings)) return *exit;

  bool interrupted = false;
  const std::vector<FileOutcome> outcomes = runBatch(options, settings, report, &interrupted);
  return reportRun(options, outcomes, interrupted, report);
}
