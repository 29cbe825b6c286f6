// One bounded download over libcurl, http and https only: a connect time-out, a low-speed
// time-out, a size cap, at most five redirections (again http(s) only), and an HTTP error status
// counted as a failure.
#pragma once

#include <cstdint>
#include <string>

struct TransferLimits {
  long connectTimeoutSeconds = 30;
  long lowSpeedSeconds = 60;  // less than one byte a second for this long ends the transfer
  std::uint64_t maxBytes = 1ull << 30;
};

// Writes the body to the open descriptor `fd`. False on any failure or when the cap is passed.
bool DownloadToFile(const std::string& url, int fd, const TransferLimits& limits);
// The body in memory; false on any failure or when it is larger than limits.maxBytes.
bool DownloadToMemory(const std::string& url, std::string& body, const TransferLimits& limits);
