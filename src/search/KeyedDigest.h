// SipHash-2-4: a short keyed digest, for marks that only a holder of the key can make
// (a cache file vouched for by the settings that hold its key).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tudien::search {

// The digest of `message` under a 16-byte key.
std::uint64_t SipHash24(const unsigned char (&key)[16], std::string_view message);

// The key written as 32 hexadecimal digits; nullopt for anything else.
std::optional<std::string> KeyFromHex(std::string_view hex);

// SipHash24 with a key from KeyFromHex, as 16 hexadecimal digits.
std::string KeyedDigestHex(const std::string& key, std::string_view message);

}  // namespace tudien::search
