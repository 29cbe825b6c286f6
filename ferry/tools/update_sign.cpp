// Signs an update file for publishing: writes FILE.sig, the detached signature that the
// downloader fetches from beside the file and the launcher checks again before offering it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/UpdateSignature.h"
#include "platform/utf.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: update_sign SECRET_KEY_FILE FILE\n");
    return 2;
  }
  std::ifstream keyFile(argv[1], std::ios::binary);
  const std::string keyBytes{std::istreambuf_iterator<char>(keyFile), {}};
  UpdateSecretKey key{};
  if (keyBytes.size() != key.size()) {
    std::fprintf(stderr, "update_sign: %s is not a secret key\n", argv[1]);
    return 1;
  }
  std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
  const auto signature = SignFile(platform::ToUtf16(argv[2]), key);
  if (!signature) {
    std::fprintf(stderr, "update_sign: cannot read %s\n", argv[2]);
    return 1;
  }
  std::ofstream(std::string(argv[2]) + ".sig", std::ios::binary) << *signature;
  return 0;
}
