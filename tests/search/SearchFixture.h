// A generated dictionary in a temporary folder, its index in a cache folder of the test's
// own, and the scan that the index must agree with.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "search/SearchIndex.h"
#include "search/SearchScan.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien::search::test {

inline std::string OneByte(std::u32string_view text) {
  TEncoded e = UnicodeToOneByte(text);
  EXPECT_TRUE(e.Ok());
  return e.Bytes;
}
inline std::string OneByte(std::string_view utf8) { return OneByte(DecodeUtf8(utf8)); }

// The dictionary open in the store, which the fixture opens and the tests reopen.
inline TDictionary& Current() { return *CurrentDictionary(); }

// The generated texts are marked text: the first byte of each line is a mark.
inline const TDictionarySettings& MarkedTexts() {
  static const TDictionarySettings settings = [] {
    TDictionarySettings s;
    s.Formated = true;
    return s;
  }();
  return settings;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tudien-search-XXXXXX").string();
    Root = mkdtemp(pattern.data());
    SetProgramFolder(Root);
    SetSettingsFileName(Root + "/tudien.ini");
    SetCacheFolder(Root + "/cache/tudien");
    Dict = Root + "/+test/";
    std::filesystem::create_directory(Dict);
    ASSERT_TRUE(CreateDictionaryFiles(Dict, "test"));
    ASSERT_TRUE(OpenDictionaryFolder(Dict, "test"));
  }
  void TearDown() override {
    CloseDictionary();
    SetCacheFolder("");
    SetProgramFolder("");
    SetSettingsFileName("");
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }

  // Words and texts from Vietnamese syllables, marked text and rich text, user versions
  // over some originals, some entries deleted again.
  void Generate(int count, unsigned seed = 7) {
    std::mt19937 random(seed);
    const std::vector<std::string> syllables = {OneByte("tiếng"),
                                                OneByte("Việt"),
                                                OneByte("đường"),
                                                OneByte("ăn"),
                                                OneByte("ơi"),
                                                OneByte("người"),
                                                OneByte("nước"),
                                                OneByte("Hà"),
                                                OneByte("nội"),
                                                OneByte("xin"),
                                                OneByte("chào"),
                                                OneByte("tieng"),
                                                OneByte("viet"),
                                                "photo",
                                                "synthesis",
                                                "a[b]c",
                                                "x-ray",
                                                OneByte("Đà"),
                                                OneByte("lạt"),
                                                "the",
                                                "of",
                                                "and",
                                                "42",
                                                OneByte("ĐƯỜNG")};
    auto pick = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) {
        if (i) s += random() % 9 == 0 ? ", " : " ";
        s += syllables[random() % syllables.size()];
      }
      return s;
    };
    std::vector<TImportEntry> entries;
    for (int i = 0; i < count; ++i) {
      TImportEntry e;
      e.Word = NormalizeWordSpaces(pick(1 + static_cast<int>(random() % 3)) + " " + std::to_string(i));
      e.HasText = random() % 11 != 0;
      if (random() % 4 == 0)
        e.Text =
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + pick(5) + " \\u7871? " + pick(4) + "\\par " + pick(3) + "}";
      else
        e.Text = "\x01" + pick(6 + static_cast<int>(random() % 10)) + "\r\n\x02" + pick(4);
      entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const TImportEntry& a, const TImportEntry& b) { return CompareVnText(a.Word, b.Word) == '<'; });
    entries.erase(
        std::unique(entries.begin(), entries.end(),
                    [](const TImportEntry& a, const TImportEntry& b) { return CompareVnText(a.Word, b.Word) == '='; }),
        entries.end());
    std::vector<TImportSkipped> skipped;
    ASSERT_TRUE(ImportEntries(entries, skipped));
    for (int i = 0; i < EntryCount(); i += 5) ASSERT_TRUE(WriteEntryText(i, "\x01" + pick(8) + " user"));
    for (int i = EntryCount() - 1; i >= 0; i -= 13) ASSERT_TRUE(DeleteEntry(i));
  }

  // The index brought up to date in small slices, as the program does it from a timer.
  static void RefreshAll(TSearchIndex& index) {
    for (int i = 0; i < 100000; ++i)
      if (index.RefreshStep(std::chrono::milliseconds(2)).Finished) return;
    ADD_FAILURE() << "the refresh never finished";
  }

  static std::vector<int> ScanResults(std::string_view pattern, bool loose) {
    std::vector<int> found;
    TSearchHooks hooks;
    hooks.Match = [&found](int i) { found.push_back(i); };
    EXPECT_TRUE(ScanTexts(Current(), MarkedTexts(), pattern, loose, hooks));
    return found;
  }

  // The index answers, and exactly as the scan does.
  static void ExpectSameAsScan(TSearchIndex& index, std::string_view pattern, bool loose) {
    std::optional<std::vector<int>> indexed = index.Search(pattern, loose);
    const std::vector<int> scanned = ScanResults(pattern, loose);
    if (indexed)
      EXPECT_EQ(*indexed, scanned) << "pattern \"" << EncodeUtf8(OneByteToUnicode(pattern)) << "\" loose " << loose;
    else
      ADD_FAILURE() << "no answer from the index for \"" << EncodeUtf8(OneByteToUnicode(pattern)) << "\"";
  }

  // A second dictionary beside the test's, filled by fill and with its index built; the
  // test's dictionary is open again afterwards. Its folder.
  std::string OtherDictionaryWithIndex(const std::function<void()>& fill) {
    const std::string other = Root + "/+other/";
    CloseDictionary();
    std::filesystem::create_directory(other);
    EXPECT_TRUE(CreateDictionaryFiles(other, "other"));
    EXPECT_TRUE(OpenDictionaryFolder(other, "other"));
    fill();
    {
      TSearchIndex index(Current(), MarkedTexts());
      RefreshAll(index);
    }
    CloseDictionary();
    EXPECT_TRUE(OpenDictionaryFolder(Dict, "test"));
    return other;
  }

  std::string Root, Dict;
};

}  // namespace tudien::search::test
