// The background version check: fetches the version page, reads its three tagged values (the
// server's version, the update's download address and its MD5 digest text) and tells the version
// to a vel_IVerSink, on the check's own thread.
//
// The checker and the sink belong to the caller, who keeps both alive until OnVersionChecked has
// returned; StartVersionCheck can hold an extra owner reference for exactly that span so an owner
// that goes away early need not wait for the thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "quillon/services/HttpClient.h"
#include "quillon/services/TaggedValue.h"

class vel_IVerSink {
 public:
  // Called exactly once per check, on the check thread, also when nothing was found (0).
  virtual void OnVersionChecked(std::int32_t nVersion) = 0;

 protected:
  ~vel_IVerSink() = default;
};

struct VersionChecker {
  char16_t szAddress[1024] = {};  // the version page, zero-terminated
  vel_IVerSink* pSink = nullptr;  // borrowed; may be null
  std::int32_t nVersion = 0;      // major in the upper 16 bits, minor in the lower 16 bits
  char szDownload[5120] = {};
  std::int32_t nDownloadLen = 0;
  char szMd5[kTaggedFieldBytes] = {};
  std::int32_t nMd5Len = 0;
};

// The three tag pairs of the version page.
const TaggedPattern& VersionPattern();
const TaggedPattern& DownloadPattern();
const TaggedPattern& DigestPattern();

// A hexadecimal number read the usual way (strtol with base 16 and a 32-bit long): leading white
// space, an optional sign, an optional "0x", digits up to the first non-hexadecimal character; 0
// when there is no digit; a value beyond the 32-bit range gives the nearest limit.
std::int32_t ParseHexVersion(std::string_view text);

// Reads the tagged values of `response` into the checker: the version (0 when absent), and the
// download address and digest text when present (absent ones keep their earlier contents).
void ReadVersionReply(VersionChecker& checker, std::string_view response);

// The thread body: fetch, read, tell the sink. Blocks for the whole exchange.
void RunVersionCheck(VersionChecker& checker, const HttpLimits& limits = {});

// Copies the address (at most 1023 units) and the sink into the checker and runs the check on a
// new, detached thread; returns at once. `keepAlive`, when given, is held by the thread until the
// check has ended.
void StartVersionCheck(VersionChecker* checker, std::u16string_view address, vel_IVerSink* sink,
                       std::shared_ptr<void> keepAlive = nullptr, HttpLimits limits = {});
