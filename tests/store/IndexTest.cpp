/*
 * Tests how the sorted index finds words and insert positions, which word indexes may be read,
 * which words are refused, and the byte layout of the index record and the word file. When a word
 * is absent, FindWord gives its nearest entry: the first word that starts with the key, otherwise
 * the word just before the key, or 0 if there is none. LargeLookup checks that, with many entries,
 * the result is the same as a plain binary search over the sorted words, also after edits.
 */
#include <algorithm>

#include "StoreFixture.h"
#include "store/IndexRecord.h"
#include "vietnamese/Collation.h"

namespace tudien {
namespace {

using test::StoreTest;

class Lookup : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MakeAndOpen();
    // Added out of order; the store keeps them sorted as an, anh, ba.
    for (const char* w : {"ba", "an", "anh"}) Add(w);
  }
};

TEST_F(Lookup, WordsAreKeptInCollationOrder) { EXPECT_EQ(Words(), (std::vector<std::string>{"an", "anh", "ba"})); }

struct TFindCase {
  const char* Key;
  int Index;
  bool Found;
};

class FindWordCase : public Lookup, public ::testing::WithParamInterface<TFindCase> {};

TEST_P(FindWordCase, NearestEntryRule) {
  // Preset to the opposite value, so the test fails unless FindWord writes found.
  bool found = !GetParam().Found;
  EXPECT_EQ(FindWord(GetParam().Key, found), GetParam().Index);
  EXPECT_EQ(found, GetParam().Found);
}

// "b" gives 2 and "a" gives 0 because "ba" and "an" start with them; "ao" gives 1 ("anh", just
// before it); "am" gives 0, since nothing comes before it.
INSTANTIATE_TEST_SUITE_P(Cases, FindWordCase,
                         ::testing::Values(TFindCase{"anh", 1, true}, TFindCase{"ANH", 1, true},
                                           TFindCase{"b", 2, false}, TFindCase{"am", 0, false},
                                           TFindCase{"c", 2, false}, TFindCase{"", 0, false}, TFindCase{"a", 0, false},
                                           TFindCase{"an", 0, true}, TFindCase{"ao", 1, false},
                                           TFindCase{"ban", 2, false}));

struct TInsertCase {
  const char* Word;
  int Index;
};

class InsertCase : public Lookup, public ::testing::WithParamInterface<TInsertCase> {};

TEST_P(InsertCase, FindInsertPosition) { EXPECT_EQ(FindInsertPosition(GetParam().Word), GetParam().Index); }

// -1 marks a word already present, "Ba" included; otherwise it is the sorted slot, so "bo" goes at
// 3, after every entry.
INSTANTIATE_TEST_SUITE_P(Cases, InsertCase,
                         ::testing::Values(TInsertCase{"ao", 2}, TInsertCase{"a", 0}, TInsertCase{"bo", 3},
                                           TInsertCase{"anh", -1}, TInsertCase{"Ba", -1}));

TEST_F(Lookup, ReadWordRange) {
  EXPECT_EQ(ReadWord(-1), nullptr);
  EXPECT_EQ(ReadWord(3), nullptr);
  EXPECT_STREQ(ReadWord(2), "ba");
}

TEST_F(StoreTest, EmptyDictionaryLookup) {
  MakeAndOpen();
  bool found = true;
  EXPECT_EQ(FindWord("a", found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(FindInsertPosition("a"), 0);
}

TEST_F(StoreTest, LongWordsAndMaskBytesReadBack) {
  MakeAndOpen();
  std::string longest(255, 'a');
  // The word file stores each byte XORed with WordScrambleMask, so the middle byte is stored as
  // zero and must still read back.
  std::string masked = std::string("x") + static_cast<char>(WordScrambleMask) + "y";
  Add(longest);
  Add(masked);
  bool found;
  EXPECT_EQ(ReadWord(FindWord(longest, found)), longest);
  EXPECT_TRUE(found);
  EXPECT_EQ(ReadWord(FindWord(masked, found)), masked);
  EXPECT_TRUE(found);
}

struct TBadWord {
  std::string Word;
};

class RefusedWord : public StoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedWord, AddEntryRefusesAndChangesNothing) {
  MakeAndOpen();
  int index = 7;
  EXPECT_FALSE(AddEntry(GetParam(), index));
  // A refused word leaves the out index untouched and writes nothing to the word file.
  EXPECT_EQ(index, 7);
  EXPECT_EQ(EntryCount(), 0);
  EXPECT_EQ(SizeOf(WordFileName), 0);
}

INSTANTIATE_TEST_SUITE_P(Words, RefusedWord,
                         ::testing::Values(std::string(), std::string(256, 'a'), std::string("a\0b", 3)));

TEST_F(StoreTest, NilWordIsRefused) {
  MakeAndOpen();
  int index = 7;
  EXPECT_FALSE(AddEntry(static_cast<const char*>(nullptr), index));
  EXPECT_EQ(index, 7);
}

TEST_F(StoreTest, RecordIsWrittenFieldByFieldLittleEndian) {
  MakeAndOpen();
  Add("xy");
  Add("ab");
  std::string idx = ReadFile(PathOf(IndexFileName));
  // Two records of IndexRecordSize (35) bytes.
  ASSERT_EQ(idx.size(), 70u);
  // "ab" went to offset 2 of the word file and sorts first.
  const std::string expected(
      "\x02\0\0\0\x02"
      "\xFF\xFF\xFF\xFF"
      "\0\0\0\0"
      "\xFF\xFF\xFF\xFF"
      "\0\0\0\0"
      "\xFF\xFF\xFF\xFF"
      "\0\0"
      "\xFF\xFF\xFF\xFF"
      "\0\0\0\0",
      35);
  EXPECT_EQ(idx.substr(0, 35), expected);
  std::string words = ReadFile(PathOf(WordFileName));
  // Words are appended in the order they were added, with no separator, and only the records are
  // sorted.
  EXPECT_EQ(words, std::string({static_cast<char>('x' ^ WordScrambleMask), static_cast<char>('y' ^ WordScrambleMask),
                                static_cast<char>('a' ^ WordScrambleMask), static_cast<char>('b' ^ WordScrambleMask)}));
}

TEST(IndexRecord, RoundTripsEveryField) {
  IndexRecord r{0x01020304, 255, -1, 0x7FFFFFFF, 120, -2, -1, 0xBEEF, 17, 3};
  unsigned char raw[IndexRecordSize];
  EncodeRecord(r, raw);
  // 0x01020304 is stored low byte first.
  EXPECT_EQ(raw[0], 0x04);
  EXPECT_EQ(raw[3], 0x01);
  // 0xBEEF, the two-byte eighth field, lies at offsets 25 and 26 under the layout above.
  EXPECT_EQ(raw[25], 0xEF);
  EXPECT_EQ(raw[26], 0xBE);
  EXPECT_EQ(DecodeRecord(raw), r);
}

TEST_F(StoreTest, CharsAndTextsEqualFollowTheCollation) {
  // Case folding: 'a' and 'A' are equal.
  EXPECT_TRUE(CharsEqual('a', 'A'));
  EXPECT_FALSE(CharsEqual('a', 'b'));
  EXPECT_TRUE(TextsEqual("Anh", "aNH"));
  EXPECT_FALSE(TextsEqual("an", "anh"));
}

}  // namespace
}  // namespace tudien

namespace tudien {
namespace {

// With enough entries the search first narrows down among words kept in memory; it must
// give exactly what a plain search of the sorted words gives, also after changes.
class LargeLookup : public StoreTest {
 protected:
  // The reference rule. For words [an, anh, ba], key "ao" has a lower bound of 2; "ba" does not
  // start with "ao", so the result is 1. Key "b" has the same bound, but "ba" does start with "b",
  // so the result is 2.
  int Expected(const std::vector<std::string>& words, const std::string& key, bool& found) {
    auto less = [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; };
    int pos = static_cast<int>(std::lower_bound(words.begin(), words.end(), key, less) - words.begin());
    found = pos < static_cast<int>(words.size()) && CompareVnText(words[pos], key) == '=';
    if (found) return pos;
    // The prefix is compared under the collation, over the key's length in bytes.
    if (pos < static_cast<int>(words.size()) && words[pos].size() >= key.size() &&
        CompareVnText(words[pos].substr(0, key.size()), key) == '=')
      return pos;
    return pos > 0 ? pos - 1 : 0;
  }

  void ExpectSameAsPlainSearch(const std::vector<std::string>& words) {
    ASSERT_EQ(EntryCount(), static_cast<int>(words.size()));
    // Fixed keys that fall before, after and amid the words, plus keys derived from every seventh
    // word: the word itself, its first two bytes, one byte longer, and one byte shorter.
    std::vector<std::string> keys{"a", "zzzz", "m", "0"};
    for (std::size_t i = 0; i < words.size(); i += 7) {
      keys.push_back(words[i]);
      keys.push_back(words[i].substr(0, 2));
      keys.push_back(words[i] + "a");
      keys.push_back(words[i].substr(0, words[i].size() - 1));
    }
    for (const std::string& key : keys) {
      // Dropping the last byte of a one-byte word, such as "a" added later, leaves an empty key.
      if (key.empty()) continue;
      bool found, expectedFound;
      int expected = Expected(words, key, expectedFound);
      EXPECT_EQ(FindWord(key, found), expected) << key;
      EXPECT_EQ(found, expectedFound) << key;
      EXPECT_EQ(FindInsertPosition(key),
                expectedFound ? -1
                              : static_cast<int>(std::lower_bound(words.begin(), words.end(), key,
                                                                  [](const std::string& a, const std::string& b) {
                                                                    return CompareVnText(a, b) == '<';
                                                                  }) -
                                                 words.begin()))
          << key;
    }
  }
};

TEST_F(LargeLookup, SampledSearchMatchesAPlainSearch) {
  MakeAndOpen();
  std::vector<std::string> words;
  for (int i = 0; i < 1500; ++i)
    words.push_back(std::string(1, static_cast<char>('b' + i % 23)) + std::to_string(i * 37 % 1009) + "x" +
                    std::to_string(i));
  // Sorted by the collation, since the reference search assumes that order.
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; });
  std::vector<TImportEntry> entries;
  for (const auto& w : words) entries.push_back({w, "", false});
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(ImportEntries(entries, skipped));
  ExpectSameAsPlainSearch(words);
  // Changes must be seen by the next search.
  int index;
  // "a" sorts before every other word, so every index shifts by one.
  ASSERT_TRUE(AddEntry("a", index));
  ASSERT_TRUE(AddEntry("k5", index));
  ASSERT_TRUE(DeleteEntry(700));
  // Brings back the entry deleted at 700, which is the only record in the free list.
  ASSERT_TRUE(UndeleteEntry(0));
  ASSERT_TRUE(DeleteEntry(1000));
  int r = 10;
  ASSERT_TRUE(RenameEntry(r, "zz"));
  std::vector<std::string> now;
  // The expected words are read back from the store, after checking that they are still sorted.
  for (int i = 0; i < EntryCount(); ++i) now.push_back(ReadWord(i));
  ASSERT_TRUE(std::is_sorted(now.begin(), now.end(),
                             [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; }));
  ExpectSameAsPlainSearch(now);
}

}  // namespace
}  // namespace tudien
