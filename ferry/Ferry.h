// The downloader's whole run: fetch the update into a temporary file of the Update folder, check
// its MD5 against the digest it was given and its detached signature against the trusted key,
// and only then move it (and its signature) into place and leave update.ini for the launcher.
// Every failure removes what it fetched and leaves update.ini as it was.
#pragma once

#include "common/UpdateSignature.h"
#include "ferry/FerryRequest.h"
#include "ferry/Transfer.h"

enum class FerryResult {
  Ok = 0,
  BadRequest = 2,      // missing option, digest not 32 lowercase hex digits, save path outside
  DownloadFailed = 3,  // the update or its signature could not be fetched
  DigestMismatch = 4,
  SignatureInvalid = 5,  // missing, malformed or not made with the trusted key
  WriteFailed = 6,
};

FerryResult RunFerry(const FerryRequest& request, const UpdatePublicKey& trustedKey,
                     const TransferLimits& limits);

// The program: parses argv, runs, and returns the exit status (0 only on success).
int FerryMain(int argc, const char* const* argv, const char* trustedKeyHex,
              const TransferLimits& limits);
