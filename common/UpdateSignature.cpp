// Files are read in 1 MiB pieces into the signature state; nothing but the state and one piece
// is held at a time.
#include "common/UpdateSignature.h"

#include <sodium.h>

#include <fstream>
#include <vector>

#include "platform/utf.h"

namespace {

constexpr std::size_t kPieceBytes = 1u << 20;

// sodium_init() returns 1 when the library is already initialised, so this can run before every
// operation; only a negative result is a failure.
bool ready() { return sodium_init() >= 0; }

// `state` must already be initialised. After false it may have taken in part of the file and must
// not be finalised.
bool hashFile(const std::u16string& path, crypto_sign_state& state) {
  std::ifstream in(platform::ToUtf8(path), std::ios::binary);
  if (!in) return false;
  std::vector<char> piece(kPieceBytes);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually falls short and sets failbit, yet its bytes belong to the message, so
    // the count decides and not the stream's state.
    if (in.gcount() > 0) {
      crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                         static_cast<unsigned long long>(in.gcount()));
    }
  }
  // Reaching the end also sets failbit; only badbit tells a read error from a normal finish.
  return !in.bad();
}

}  // namespace

std::optional<UpdatePublicKey> ParsePublicKeyHex(std::string_view hex) {
  UpdatePublicKey key{};
  if (hex.size() != key.size() * 2) return std::nullopt;
  std::size_t written = 0;
  // No separators are accepted, and `written` shows whether the key was filled: 62 digits followed
  // by "zz" have the right length but yield only 31 bytes.
  if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &written, nullptr) !=
          0 ||
      written != key.size()) {
    return std::nullopt;
  }
  return key;
}

bool VerifyFileSignature(const std::u16string& path, std::string_view signature,
                         const UpdatePublicKey& key) {
  // The size test also protects the copy into the fixed 64-byte array below.
  if (!ready() || signature.size() != kUpdateSignatureBytes) return false;
  crypto_sign_state state;
  crypto_sign_init(&state);
  if (!hashFile(path, state)) return false;
  std::array<unsigned char, kUpdateSignatureBytes> sig{};
  std::copy(signature.begin(), signature.end(), sig.begin());
  return crypto_sign_final_verify(&state, sig.data(), key.data()) == 0;
}

std::optional<std::string> SignFile(const std::u16string& path, const UpdateSecretKey& key) {
  if (!ready()) return std::nullopt;
  crypto_sign_state state;
  crypto_sign_init(&state);
  if (!hashFile(path, state)) return std::nullopt;
  std::string sig(kUpdateSignatureBytes, '\0');
  crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                           key.data());
  return sig;
}

bool GenerateUpdateKeyPair(UpdatePublicKey& pub, UpdateSecretKey& secret) {
  if (!ready()) return false;
  return crypto_sign_keypair(pub.data(), secret.data()) == 0;
}
