// The reference for quillon-cli's per-file processes: converts every file given in this one
// process, one after another, with a single conversion job as the window does (no process per
// file, so no isolation). bench/bench_smallfiles.sh times it beside `quillon-cli -j 1`. It starts
// the way quillon-cli does (the heap tuning; the recognition engine is loaded, with its thread
// limit, only by a page to read), so that the two differ only in the processes that hold the files.
//
//   bench_one_process -t txt|docx|jpg -o DIR [--threads N] [--ocr on|off|auto] FILE.pdf...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/utf.h"
#include "quillon/convert/ConvertJob.h"

int main(int argc, char** argv) {
  platform::TuneHeapForConversion();
  OutputType type = kOutputText;
  std::string out;
  int threads = 1;
  OcrSettings ocr;  // quillon-cli's default: auto
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-t" && i + 1 < argc) {
      const std::string t = argv[++i];
      type = t == "docx" ? kOutputDocx : t == "jpg" ? kOutputJpeg : kOutputText;
    } else if (arg == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (arg == "--ocr" && i + 1 < argc) {
      const std::string mode = argv[++i];
      if (mode == "on") {
        ocr.mode = OcrMode::On;
      } else if (mode == "off") {
        ocr.mode = OcrMode::Off;
      } else if (mode == "auto") {
        ocr.mode = OcrMode::Auto;
      } else {
        std::fprintf(stderr, "bench_one_process: --ocr wants on, off or auto\n");
        return 2;
      }
    } else {
      files.push_back(arg);
    }
  }
  if (out.empty() || files.empty()) {
    std::fprintf(stderr,
                 "usage: bench_one_process -t txt|docx|jpg -o DIR [--threads N] [--ocr "
                 "on|off|auto] FILE...\n");
    return 2;
  }
  ConvertJob job;
  // The job converts from the last index to the first: queue in reverse to convert in order.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    ConvertItem item;
    const std::u16string path = platform::ToUtf16(*it);
    if (path.size() >= kMaxPath) continue;
    path.copy(item.path, path.size());
    item.pageCount = 0;
    item.firstPage = 1;
    item.lastPage = INT32_MAX;
    job.AddItem(item);
  }
  job.SetOutputFolder(platform::ToUtf16(out));
  job.SetThreads(threads);
  job.SetOcr(ocr);
  job.Start(type, nullptr);
  job.Join();
  int failed = 0;
  for (std::int32_t i = 0; i < job.Count(); ++i) {
    if (job.Outcome(i).result != ItemResult::Converted) ++failed;
  }
  if (failed > 0)
    std::fprintf(stderr, "bench_one_process: %d files not converted completely\n", failed);
  return failed > 0 ? 1 : 0;
}
