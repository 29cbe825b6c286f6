// An output file that appears under its final name only when it is complete. The bytes go to a
// hidden temporary file in the same folder, ".<name>.~q<pid>-<tag>.part", created exclusively and
// locked for as long as this object holds it; Commit renames it over the final name (atomic within
// one folder). A failed write, a failed rename, or an object destroyed without Commit removes the
// temporary and leaves the final name as it was. A process killed while writing leaves only the
// temporary, which RemoveStaleTemporaries clears on a later run into that folder.
#pragma once

#include <cstddef>
#include <string>

#include "platform/shared_file.h"

namespace quillon::convert {

class TempOutput {
 public:
  TempOutput() = default;
  ~TempOutput();  // discards what was not committed
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  // Creates and locks the temporary for `finalPath` (UTF-16). False when it cannot be created
  // (missing or read-only folder); nothing exists then. Never throws.
  bool Create(const std::u16string& finalPath) noexcept;
  // Chooses the temporary's name without making a file, for a writer of its own (the DOCX
  // library, which writes its package under a name of its own beginning with this one and renames
  // it there only when complete): nothing has a name before that. False when no name can be formed.
  bool Reserve(const std::u16string& finalPath) noexcept;
  bool IsOpen() const { return m_file.IsOpen(); }
  // Whether Create or Reserve succeeded and neither Commit nor Discard came since.
  bool IsActive() const { return !m_temp.empty(); }
  const std::u16string& TempPath() const { return m_temp; }

  // Appends all bytes. False, and the output marked failed for good, when any could not be written.
  bool Append(const void* data, std::size_t size) noexcept;
  // Every write so far succeeded.
  bool Intact() const { return m_file.IsOpen() && !m_failed; }

  // Closes the temporary and, when every write succeeded and `complete` holds, renames it (or the
  // file another writer put at a reserved name) over the final name. True when the final name now
  // holds the complete file; otherwise the temporary is removed and the final name left alone.
  bool Commit(bool complete = true) noexcept;
  // Removes the temporary; the final name is left alone.
  void Discard() noexcept;

 private:
  platform::File m_file;
  std::u16string m_temp;
  std::u16string m_final;
  bool m_failed = false;
};

// Removes the temporaries in `folder` whose owner is gone: the file is not locked and the process
// its name carries no longer runs. Temporaries of running programs (this one included) are left
// alone, so two runs into one folder never touch each other's files. Returns the count removed.
int RemoveStaleTemporaries(const std::u16string& folder) noexcept;

}  // namespace quillon::convert
