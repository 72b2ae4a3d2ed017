// libbz2's own one-call compression, with its own allocations: what the store's blocks
// are compared with.
#pragma once

#include <bzlib.h>
#include <gtest/gtest.h>

#include <string>

namespace tudien {

inline std::string LibCompress(const std::string& text, int level) {
  std::string out(text.size() + text.size() / 100 + 600, '\0');
  unsigned size = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                     static_cast<unsigned>(text.size()), level, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}

}  // namespace tudien
