// Hand-rolled parsing: short options take their value as the next argument or glued (-tdocx,
// -j4), long ones as the next argument or after '=' (--dpi=300). "--" ends the options.
#include "quillon/cli/CliOptions.h"

#include <charconv>

namespace {

// Accepts a number only when it fills the whole text: from_chars skips no leading blanks and takes
// no plus sign, and "4x" fails because ptr stops before the end. Empty text and overflow come back
// in ec. *value is written only on success, so a field passed in directly keeps its default on
// failure.
bool parseInt(const std::string& text, int low, int high, int* value) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < low || v > high) return false;
  *value = v;
  return true;
}

bool parseType(const std::string& text, OutputType* type) {
  if (text == "docx")
    *type = kOutputDocx;
  else if (text == "txt")
    *type = kOutputText;
  else if (text == "jpg")
    *type = kOutputJpeg;
  else
    return false;
  return true;
}

// The options without a value: true when `arg` is one of them, set in `options`.
bool takeFlag(const std::string& arg, CliOptions* options) {
  if (arg == "--help" || arg == "-h") {
    options->help = true;
  } else if (arg == "--version") {
    options->version = true;
  } else if (arg == "-q" || arg == "--quiet") {
    options->quiet = true;
  } else if (arg == "--keep-images") {
    options->keepPageImages = true;
  } else if (arg == "--ask-password") {
    options->askPassword = true;
  } else {
    return false;
  }
  return true;
}

bool takesValue(const std::string& name) {
  return name == "-t" || name == "-o" || name == "-j" || name == "--dpi" || name == "--password" ||
         name == "--type" || name == "--output" || name == "--jobs" || name == "--timeout" ||
         name == "--dump-layout" || name == "--memory-limit" || name == "--threads" ||
         name == "--pages" || name == "--password-file" || name == "--report" || name == "--ocr" ||
         name == "--ocr-lang";
}

// An option's name and the value given with it ("--name=value", "-xvalue"); `value` is empty
// and false returned when the value is the next argument.
bool splitOption(const std::string& arg, std::string* name, std::string* value) {
  *name = arg;
  if (arg.rfind("--", 0) == 0) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
    *name = arg.substr(0, eq);
    *value = arg.substr(eq + 1);
    return true;
  }
  if (arg.size() > 2) {
    *name = arg.substr(0, 2);
    *value = arg.substr(2);
    return true;
  }
  return false;
}

// Sets option `name` (one that takesValue) from `value`; false with the reason when the value
// does not fit it.
bool takeValue(const std::string& name, const std::string& value, CliOptions* options,
               std::string* error) {
  if (name == "-t" || name == "--type") {
    OutputType type = 0;
    if (!parseType(value, &type)) {
      *error = "unknown output type '" + value + "' (docx, txt or jpg)";
      return false;
    }
    options->type = type;
  } else if (name == "-o" || name == "--output") {
    if (value.empty()) {
      *error = "empty output folder";
      return false;
    }
    options->outputFolder = value;
  } else if (name == "-j" || name == "--jobs") {
    if (!parseInt(value, 1, 256, &options->jobs)) {
      *error = "-j wants a number from 1 to 256";
      return false;
    }
  } else if (name == "--threads") {
    if (!parseInt(value, 1, 256, &options->threads)) {
      *error = "--threads wants a number from 1 to 256";
      return false;
    }
  } else if (name == "--dpi") {
    int dpi = 0;
    if (!parseInt(value, 18, 1200, &dpi)) {
      *error = "--dpi wants a number from 18 to 1200";
      return false;
    }
    options->dpi = dpi;
  } else if (name == "--timeout") {
    if (!parseInt(value, 0, 604800, &options->timeoutSeconds)) {
      *error = "--timeout wants a number of seconds from 0 (none) to 604800";
      return false;
    }
  } else if (name == "--dump-layout") {
    if (value.empty()) {
      *error = "empty layout folder";
      return false;
    }
    options->dumpLayout = value;
  } else if (name == "--memory-limit") {
    int mib = 0;
    if (!parseInt(value, 0, 1 << 24, &mib)) {
      *error = "--memory-limit wants a number of MiB from 0 (none) to 16777216";
      return false;
    }
    options->memoryLimitMiB = mib;
  } else if (name == "--pages") {
    PageRange range;
    if (!ParsePageRange(value, &range)) {
      *error = "--pages wants a page or a range such as 3-10 or 5- (pages count from 1)";
      return false;
    }
    options->pages = range;
  } else if (name == "--ocr") {
    if (value == "on") {
      options->ocr = OcrMode::On;
    } else if (value == "off") {
      options->ocr = OcrMode::Off;
    } else if (value == "auto") {
      options->ocr = OcrMode::Auto;
    } else {
      *error = "--ocr wants on, off or auto";
      return false;
    }
  } else if (name == "--ocr-lang") {
    const bool wellFormed =
        !value.empty() && value.front() != '+' && value.back() != '+' &&
        value.find("++") == std::string::npos &&
        value.find_first_not_of("abcdefghijklmnopqrstuvwxyz_+") == std::string::npos;
    if (!wellFormed) {
      *error = "--ocr-lang wants model names joined by '+', such as eng or chi_sim+eng";
      return false;
    }
    options->ocrLanguages = value;
  } else if (name == "--password-file" || name == "--report") {
    if (value.empty()) {
      *error = "option '" + name + "' needs a file name";
      return false;
    }
    (name == "--report" ? options->report : options->passwordFile) = value;
  } else {
    options->havePassword = true;
    options->password = value;
  }
  return true;
}

// What holds across the options: one way of giving the password, and files unless only help or
// the version was asked.
bool checkTogether(const CliOptions& options, std::string* error) {
  if (options.havePassword + options.passwordFile.has_value() + options.askPassword > 1) {
    *error = "give the password one way: --password-file, --ask-password or --password";
    return false;
  }
  if (!options.help && !options.version && options.files.empty()) {
    *error = "no PDF files given";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCliOptions(int argc, const char* const* argv, CliOptions* options, std::string* error) {
  *options = CliOptions{};
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options->files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (takeFlag(arg, options)) continue;
    std::string name;
    std::string value;
    const bool haveValue = splitOption(arg, &name, &value);
    if (!takesValue(name)) {
      *error = "unknown option '" + arg + "'";
      return false;
    }
    if (!haveValue) {
      if (i + 1 >= argc) {
        *error = "option '" + name + "' needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (!takeValue(name, value, options, error)) return false;
  }
  return checkTogether(*options, error);
}

std::string CliUsage() {
  return "Usage: quillon-cli [options] FILE.pdf...\n"
         "Converts PDF files to Word documents, UTF-16 text files or one JPEG per page.\n"
         "\n"
         "  -t, --type docx|txt|jpg  output type (default: the output type of the settings)\n"
         "  -o, --output DIR         output folder, created when missing\n"
         "                           (default: the output folder of the settings)\n"
         "  -j, --jobs N             files converted at once (default: as many as threads)\n"
         "      --threads N          threads for all files together, the pages of one file\n"
         "                           sharing them (default and most: one per core; 1: one\n"
         "                           page at a time)\n"
         "      --dpi N              resolution of JPEG pages, 18 to 1200 (default 150)\n"
         "      --pages N-M          convert only pages N to M (N: one page; N-: to the end)\n"
         "      --password-file FILE\n"
         "                           password of encrypted files: the first line of FILE\n"
         "      --ask-password       ask for that password on the terminal, without echo\n"
         "      --password PW        that password on the command line; every user of the\n"
         "                           machine can read it in the process list (ps), so prefer\n"
         "                           --password-file or --ask-password\n"
         "      --timeout S          seconds one file may take before it is given up\n"
         "                           (default 1800; 0: no limit)\n"
         "      --memory-limit MIB   memory one file may use; a page that needs more fails\n"
         "                           (default: half the physical memory shared among the\n"
         "                           files converted at once; 0: no limit)\n"
         "      --report FILE        write one JSON line per file to FILE: path, status\n"
         "                           (converted, partial, failed, stopped), reason, pages,\n"
         "                           pages converted and failed, outputs, seconds, and the\n"
         "                           pages read by text recognition with their confidence\n"
         "      --ocr on|off|auto    read scanned pages as text (default auto: pages that are\n"
         "                           pictures of text, a reading with little confidence\n"
         "                           dropped; on: also scans with their own text layer, and\n"
         "                           every reading kept)\n"
         "      --ocr-lang LANGS     recognition models, joined by '+': eng, chi_sim, chi_tra\n"
         "                           (default: the interface language's, e.g. chi_sim for\n"
         "                           zh_CN, else eng)\n"
         "  -q, --quiet              no progress, only the files that failed\n"
         "      --keep-images        load page images even when the output does not use them\n"
         "      --dump-layout DIR    write each file's page layout (regions, lines, paragraph\n"
         "                           blocks) as DIR/NAME.layout.json instead of converting\n"
         "  -h, --help               show this text\n"
         "      --version            show the version\n"
         "\n"
         "Each file is converted in a process of its own: a file that crashes or hangs the PDF\n"
         "library fails alone. Every file that failed or lost pages is named with the reason and\n"
         "the pages.\n"
         "\n"
         "Exit status:\n"
         "  0    every file converted completely\n"
         "  1    a file failed or lost pages, the output folder or the report could not be\n"
         "       written, or the settings could not be read\n"
         "  2    usage error (also: the password file or the terminal cannot be read)\n"
         "  130  interrupted (Ctrl-C or SIGTERM); files being converted keep their pages\n";
}
