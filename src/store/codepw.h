// The reversible encoding of the password slot in "qddat.dic". It keeps the password
// from being read at a glance; it is not encryption, and the texts are not encrypted.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// Stored by a dictionary without a password: 19 bytes that no keyboard produces.
inline constexpr std::string_view NoPasswordMarker =
    "\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01\x7F\x01";
static_assert(NoPasswordMarker.size() == 19);

// Encode or decode, in place, the bytes before the first zero byte of s.
void EncodePassword(char* s);
void DecodePassword(char* s);

// The key byte for position i. Every key byte lies in E1..FE, so only the control bytes
// 02..1F can encode to a zero, which would cut the stored password short.
unsigned char PasswordKeyByte(std::size_t i);

// A password the slot can hold and give back: at most 19 bytes, none of which is zero or
// encodes to zero.
bool PasswordFits(std::string_view password);

}  // namespace tudien
