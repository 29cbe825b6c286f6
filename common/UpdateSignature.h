// Detached Ed25519 signatures of update files (libsodium). The signature is the 64-byte
// pre-hashed form (Ed25519ph) over the whole file, so a file of any size is checked in bounded
// memory. Only the public half of a key pair ever reaches a program: the release key is compiled
// in, its secret half stays with whoever publishes releases.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using UpdatePublicKey = std::array<std::uint8_t, 32>;
using UpdateSecretKey = std::array<std::uint8_t, 64>;
constexpr std::size_t kUpdateSignatureBytes = 64;

// 64 hexadecimal digits (either case) → key; nothing for anything else.
std::optional<UpdatePublicKey> ParsePublicKeyHex(std::string_view hex);

// True only when `signature` is a valid signature of the file's bytes under `key`. A file that
// cannot be read, or a signature of the wrong size, is not valid.
bool VerifyFileSignature(const std::u16string& path, std::string_view signature,
                         const UpdatePublicKey& key);

// The signature of the file's bytes; nothing when the file cannot be read.
std::optional<std::string> SignFile(const std::u16string& path, const UpdateSecretKey& key);

// A fresh key pair; false when the library cannot start.
bool GenerateUpdateKeyPair(UpdatePublicKey& pub, UpdateSecretKey& secret);
