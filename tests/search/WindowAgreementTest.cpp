// The search library and the word pattern search window find the same entries in the
// same order: the window's scans are what the index must reproduce.
#include <random>

#include "SearchFixture.h"
#include "dialogs/WordsPatternf.h"

namespace tudien::search::test {

namespace {

std::vector<int> WindowScan(std::string_view pattern, bool data) {
  std::vector<int> found;
  TScanHooks hooks;
  hooks.YieldInterval = 1000;
  hooks.Match = [&found](int i) { found.push_back(i); };
  EXPECT_TRUE(data ? ScanEntryTexts(pattern, hooks) : ScanEntryWords(pattern, hooks));
  return found;
}

std::vector<int> LibraryScan(std::string_view pattern, bool data) {
  std::vector<int> found;
  TSearchHooks hooks;
  hooks.Match = [&found](int i) { found.push_back(i); };
  EXPECT_TRUE(data ? ScanTexts(pattern, false, hooks) : ScanWords(pattern, false, hooks));
  return found;
}

}  // namespace

TEST_F(SearchTest, TheWindowsScansTheLibrarysScansAndTheIndexAgree) {
  Generate(400, 5);
  TSearchIndex index(Dict);
  RefreshAll(index);
  std::mt19937 random(3);
  const std::string alphabet = "aeinotx*?[ " + OneByte("ếĐđƯư");
  for (int i = 0; i < 300; ++i) {
    std::string pattern;
    if (i % 2 == 0) {
      const std::string word = ReadWord(static_cast<int>(random() % EntryCount()));
      pattern = word.substr(0, 1 + random() % word.size());
      if (random() % 2) pattern += '*';
    } else {
      const std::string text = EntrySearchableBytes(static_cast<int>(random() % EntryCount()));
      const std::size_t start = text.empty() ? 0 : random() % text.size();
      pattern = text.substr(start, 3 + random() % 6);
    }
    if (pattern.empty()) continue;
    if (random() % 3 == 0) pattern[random() % pattern.size()] = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(pattern);
    const std::vector<int> words = WindowScan(pattern, false);
    EXPECT_EQ(LibraryScan(pattern, false), words);
    const std::vector<int> texts = WindowScan(pattern, true);
    EXPECT_EQ(LibraryScan(pattern, true), texts);
    if (const std::optional<std::vector<int>> indexed = index.Search(pattern, false)) {
      EXPECT_EQ(*indexed, texts);
    }
  }
}

}  // namespace tudien::search::test
