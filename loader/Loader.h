// The launcher's logic, free of any window toolkit: offer a pending update that ferry left in the
// Update folder (its digest and its signature checked first), otherwise start the main program
// named in loader.ini. The question goes through the platform's message-box seam and the update
// is opened through its shell seam, so the program decides how both look and tests answer them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/UpdateSignature.h"

// The question and its caption.
inline constexpr char16_t kUpdateQuestion[] = u"软件已经更新,您是否现在升级?";
inline constexpr char16_t kUpdateCaption[] = u"更新提示";

// MD5 of the whole file as 32 lowercase hex digits, read under an exclusive open in pieces of at
// most 1 MiB; empty when the file cannot be opened (missing, or held open by another program) or
// a buffer cannot be had. `reads`, when given, receives the number of reads made.
std::string ComputeFileMd5(const std::u16string& path, int* reads = nullptr);

enum class LoaderOutcome { UpdateOpened, MainStarted, MainNotStarted };

// Offers the update that `updateIni` names when the file exists, its MD5 equals the note's md5
// byte for byte, its detached signature verifies with `key`, and the user says Yes; true when the
// shell then opened it. Never changes or deletes the note or the update.
bool OfferUpdate(const std::u16string& updateIni, const UpdatePublicKey& key);

// Starts folder + loader.ini's [run] file with the arguments -Loader and then `paths` (the files
// the launcher was asked to open), in `folder`, with default signal dispositions and an empty
// signal mask, inheriting no descriptors beyond the standard three. Each path is one argument of
// its own, never read by a shell. Does not wait. False when loader.ini names nothing, the program
// and -Loader would exceed 259 characters, or the process cannot be started.
bool StartMainProgram(const std::u16string& folder, const std::vector<std::string>& paths = {});

// The launcher's own arguments as the main program receives them: relative paths made absolute
// against the launcher's working folder (the program starts in its own folder), empty ones
// dropped. Since every result starts with '/', none can be taken for an option by the program or
// its toolkit.
std::vector<std::string> PathsToPassOn(int argc, const char* const* argv);

// The whole run: the update in the per-user Update folder, else the main program beside the
// launcher, given `paths`. Without a key no update is offered.
LoaderOutcome RunLoader(const std::optional<UpdatePublicKey>& key,
                        const std::vector<std::string>& paths = {});
