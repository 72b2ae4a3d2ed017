// The wildcard match of the word pattern search: '*' stands for any run of bytes, '?'
// for one byte, every other byte for itself. Callers fold both sides first.
//
// One rule differs from the usual globbing and is kept because the search has always
// worked so: a run of two or more stars at the end of the pattern needs at least one
// byte to stand for ("a**" matches "ab" but not "a"), while a single trailing star may
// stand for nothing.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// A pattern prepared once for many texts. No recursion and no backtracking beyond the
// last star, so a hostile pattern costs at most length(text) x length(pattern) steps.
class TWordPattern {
 public:
  explicit TWordPattern(std::string_view pattern);

  bool Matches(std::string_view text) const;
  // The bytes before the first wildcard: every matching text begins with them.
  std::string_view LiteralPrefix() const;

 private:
  std::string FPattern;  // runs of stars made one, a trailing run of several made "?*"
};

bool MatchPattern(std::string_view text, std::string_view pattern);

// The pattern that finds `pattern` anywhere inside a text: the stars at its ends are
// dropped and one put at each end.
std::string ContainsPattern(std::string_view pattern);

}  // namespace tudien
