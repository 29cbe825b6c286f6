// Shared pieces of the window tests: small PDF fixtures written on the spot, a scratch folder with
// its own settings file, and recorders that answer the message-box, shell and open-file seams.
#pragma once

#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

// Writes a valid PDF of `pages` pages, each showing "Page n" in Helvetica.
void WritePdf(const std::filesystem::path& path, int pages);

// A scratch folder with quillon.cfg (initialised: output folder <dir>/out, the given type and
// prompt) set as the process's settings path; removed with the object.
class ScratchSettings {
 public:
  ScratchSettings(int outputType, int prompt);
  ~ScratchSettings();
  const std::filesystem::path& Dir() const { return m_dir; }
  std::filesystem::path OutDir() const { return m_dir / "out"; }
  std::u16string ConfigPath() const;

 private:
  std::filesystem::path m_dir;
};

struct Box {
  std::u16string text;
  std::u16string caption;
  unsigned flags;
};

// Installs itself as the message-box, shell and open-file hook for its lifetime. Each box is
// recorded and answered by `answer` (default: the box's first button, Yes or OK).
class Seams {
 public:
  Seams();
  ~Seams();
  std::vector<Box> boxes;
  std::vector<std::u16string> opened;  // what the shell was asked to open
  QStringList nextFiles;               // the open-file dialog's answer
  int fileDialogRuns = 0;
  std::function<int(const Box&)> answer;
};

}  // namespace apptest
