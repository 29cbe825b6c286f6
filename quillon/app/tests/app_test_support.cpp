// Fixtures are written on the spot, so the window tests need no files of their own, and every test
// gets its own settings file and output folder.
#include "quillon/app/tests/app_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/app/OpenFileDialog.h"
#include "quillon/services/ConfigFile.h"

namespace apptest {

void WritePdf(const std::filesystem::path& path, int pages) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " +
                      std::to_string(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    const std::string content = "BT /F1 18 Tf 40 100 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  std::ostringstream out;
  out << "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(static_cast<std::size_t>(out.tellp()));
    out << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
  }
  const std::size_t xref = static_cast<std::size_t>(out.tellp());
  out << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out << line;
  }
  out << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n"
      << xref << "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << out.str();
}

ScratchSettings::ScratchSettings(int outputType, int prompt) {
  char tmpl[] = "/tmp/quillon-app-XXXXXX";
  m_dir = mkdtemp(tmpl);
  std::filesystem::create_directories(OutDir());
  const std::u16string cfg = ConfigPath();
  ConfigFile::MarkInitialised(cfg);
  ConfigFile::WriteOutputFolder(cfg, platform::ToUtf16(OutDir().string()).c_str());
  // Records are stored as raw bytes, so fixed 32-bit copies set their size.
  const std::int32_t type = outputType;
  const std::int32_t ask = prompt;
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecOutputType, sizeof type, &type);
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecPrompt, sizeof ask, &ask);
  // Set last, once the file holds all its values.
  ConfigFile::SetProcessPath(cfg);
}

ScratchSettings::~ScratchSettings() {
  ConfigFile::SetProcessPath(u"");
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

std::u16string ScratchSettings::ConfigPath() const {
  return platform::ToUtf16((m_dir / "quillon.cfg").string());
}

// The hooks capture this object's address, so it must stay in place until the destructor clears
// them.
Seams::Seams() {
  platform::SetMessageBoxHook(
      [this](const std::u16string& text, const std::u16string& caption, unsigned flags) {
        boxes.push_back({text, caption, flags});
        // The box is recorded first, so a custom answer already finds it counted in boxes.
        if (answer) return answer(boxes.back());
        return (flags & platform::mb::kButtonMask) == platform::mb::kYesNo ? platform::mb::kIdYes
                                                                           : platform::mb::kIdOk;
      });
  platform::SetShellOpenHook([this](const std::u16string& target) {
    opened.push_back(target);
    return true;
  });
  SetOpenFileNamesHook([this](QWidget*, const QString&) {
    ++fileDialogRuns;
    // The list is not used up: repeated runs return the same files until a test changes it.
    return nextFiles;
  });
}

Seams::~Seams() {
  platform::SetMessageBoxHook({});
  platform::SetShellOpenHook({});
  SetOpenFileNamesHook({});
}

}  // namespace apptest
