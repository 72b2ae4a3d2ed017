// Writing one-byte VNI test data as readable Unicode.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vietnamese/Unicode.h"

namespace tudien::test {

// One-byte VNI bytes of a UTF-8 literal made of characters the code holds.
inline std::string Vn(std::string_view utf8) {
  TEncoded e = UnicodeToOneByte(DecodeUtf8(utf8));
  EXPECT_TRUE(e.Ok()) << utf8;
  return e.Bytes;
}

inline std::string Utf8(std::string_view oneByte) { return EncodeUtf8(OneByteToUnicode(oneByte)); }

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace tudien::test
