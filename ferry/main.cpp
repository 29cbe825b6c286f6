// ferry: the update downloader the main program starts. It trusts exactly one signing key,
// compiled in from update_key.h (the release key, or a test build's own key).
#include <string>
#include <vector>

#include "ferry/Ferry.h"
#include "platform/process_env.h"
#include "update_key.h"

#ifndef QUILLON_FERRY_MAX_BYTES
#define QUILLON_FERRY_MAX_BYTES (1ull << 30)
#endif

int main(int argc, char** argv) {
  // Windows hands main its arguments in the ANSI code page: read them again as UTF-8.
  platform::Utf8Argv utf8(argc, argv);
  argc = utf8.argc();
  argv = utf8.argv();
  TransferLimits limits;
  limits.maxBytes = QUILLON_FERRY_MAX_BYTES;
  return FerryMain(argc, argv, QUILLON_UPDATE_PUBLIC_KEY, limits);
}
