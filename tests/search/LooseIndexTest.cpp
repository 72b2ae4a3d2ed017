// The loose index against the plain answer: every entry whose loose form begins with the
// key, those equal to it first, then the others, each group in entry order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search/LooseIndex.h"
#include "vietnamese/LooseForm.h"

namespace tudien::search {
namespace {

std::vector<int> Expected(const std::vector<std::string>& loose, const std::string& key, std::size_t limit) {
  std::vector<int> equal, longer;
  for (std::size_t i = 0; i < loose.size(); ++i) {
    if (loose[i] == key)
      equal.push_back(static_cast<int>(i));
    else if (loose[i].starts_with(key))
      longer.push_back(static_cast<int>(i));
  }
  equal.insert(equal.end(), longer.begin(), longer.end());
  if (key.empty()) equal.clear();
  if (equal.size() > limit) equal.resize(limit);
  return equal;
}

TEST(LooseIndex, SuggestsWhatAScanOfEveryWordFinds) {
  // Short words over a few letters, capitals and marked letters of the one-byte code, so
  // that many words share a loose form and many more share a prefix.
  const std::string letters = "abAB\xE1\xE0\xF4 ";
  std::mt19937 random(20);
  std::vector<std::string> words, loose;
  TLooseWords gathered;
  for (int i = 0; i < 3000; ++i) {
    std::string word;
    const int length = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < length; ++k) word += letters[random() % letters.size()];
    words.push_back(word);
    loose.push_back(LooseFormOfVniWord(word));
    gathered.Add(word);
  }
  const TLooseIndex index(gathered);
  std::map<std::string, std::set<std::string>> spellings;
  for (std::size_t i = 0; i < words.size(); ++i) spellings[loose[i]].insert(words[i]);
  EXPECT_TRUE(std::any_of(spellings.begin(), spellings.end(), [](const auto& s) { return s.second.size() > 2; }));
  ASSERT_EQ(index.Count(), words.size());
  std::vector<std::string> keys = {"", "a", "b", "ab", "aaaa", "zz", " ", "a b"};
  for (int i = 0; i < 200; ++i) keys.push_back(loose[random() % loose.size()].substr(0, 1 + random() % 3));
  std::vector<int> got;
  for (const std::string& key : keys) {
    for (const std::size_t limit : {std::size_t{1}, std::size_t{7}, TLooseIndex::MaxSuggestions, words.size()}) {
      SCOPED_TRACE("\"" + key + "\" " + std::to_string(limit));
      index.Suggest(key, got, limit);
      EXPECT_EQ(got, Expected(loose, key, limit));
    }
  }
}

TEST(LooseIndex, AnEmptyIndexSuggestsNothing) {
  const TLooseIndex index{TLooseWords{}};
  std::vector<int> got{1, 2};
  index.Suggest("a", got);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(index.Count(), 0u);
}

}  // namespace
}  // namespace tudien::search
