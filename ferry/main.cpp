// ferry: the update downloader the main program starts. It trusts exactly one signing key,
// compiled in from update_key.h (the release key, or a test build's own key).
#include "ferry/Ferry.h"
#include "update_key.h"

#ifndef QUILLON_FERRY_MAX_BYTES
#define QUILLON_FERRY_MAX_BYTES (1ull << 30)
#endif

int main(int argc, char** argv) {
  TransferLimits limits;
  limits.maxBytes = QUILLON_FERRY_MAX_BYTES;
  return FerryMain(argc, argv, QUILLON_UPDATE_PUBLIC_KEY, limits);
}
