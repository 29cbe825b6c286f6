// The halves are compared unsigned: a version with the top bit set is a large major number, not a
// negative one that every server version would beat.
#include "quillon/services/UpdateDecision.h"

UpdateDecision DecideUpdate(std::int32_t localVersion, std::int32_t serverVersion) {
  const auto local = static_cast<std::uint32_t>(localVersion);
  const auto server = static_cast<std::uint32_t>(serverVersion);
  const std::uint32_t localMajor = local >> 16, localMinor = local & 0xFFFFu;
  const std::uint32_t serverMajor = server >> 16, serverMinor = server & 0xFFFFu;
  if (serverMajor > localMajor) return UpdateDecision::Download;
  if (serverMajor == localMajor && serverMinor > localMinor) return UpdateDecision::Ask;
  return UpdateDecision::None;
}
