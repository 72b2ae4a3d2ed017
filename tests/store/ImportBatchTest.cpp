// The bulk import compresses its texts in batches on every core: the files must hold the
// same bytes as one block after another in entry order, and a caller may stop it between
// batches, leaving the dictionary as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "StoreFixture.h"
#include "store/BZip2Block.h"

namespace tudien::test {
namespace {

using ImportBatches = StoreTest;

// Enough entries for several batches, texts of many sizes (one past a batch's bytes
// alone), entries without text, an existing word and an unusable one.
std::vector<TImportEntry> ManyEntries() {
  std::vector<TImportEntry> list;
  char word[16];
  for (int i = 0; i < 9000; ++i) {
    std::snprintf(word, sizeof word, "w%05d", i);
    std::string text;
    if (i % 7 != 3) text = "nghia " + std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26));
    if (i == 4500) text = std::string(5 << 20, 'x') + "end";
    list.push_back({word, text, i % 7 != 3});
  }
  list[100].Word = "";  // unusable: skipped
  // list[200], "w00200", is in the dictionary already: skipped
  return list;
}

TEST_F(ImportBatches, TheFilesHoldEveryBlockInEntryOrder) {
  WriteSettings("[test]\nBufferSize=8000000\n");  // room for the long text
  MakeAndOpen();
  ImportOriginals({{"w00200", "already here"}});
  const std::string before = ReadFile(PathOf(DataFileName));
  const std::vector<TImportEntry> list = ManyEntries();
  std::vector<TImportSkipped> skipped;
  int asked = 0;
  ASSERT_TRUE(ImportEntries(list, skipped, {}, [&] { return ++asked > 0; })) << StoreErrorText();
  EXPECT_GE(asked, 3) << "keepGoing is asked before every batch";
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].Entry, 100u);
  EXPECT_EQ(skipped[0].Reason, TImportSkip::BadWord);
  EXPECT_EQ(skipped[1].Entry, 200u);
  EXPECT_EQ(skipped[1].Reason, TImportSkip::Duplicate);

  std::string expected = before;
  for (std::size_t e = 0; e < list.size(); ++e)
    if (e != 100 && e != 200 && list[e].HasText) expected += CompressBlock(list[e].Text);
  const std::string after = ReadFile(PathOf(DataFileName));
  EXPECT_EQ(after.size(), expected.size());
  EXPECT_TRUE(after == expected) << "the blocks differ from a serial import's";

  ASSERT_EQ(EntryCount(), 8999);
  bool found;
  for (int e : {0, 3, 4500, 8999}) {
    const int index = FindWord(list[static_cast<std::size_t>(e)].Word, found);
    ASSERT_TRUE(found) << e;
    EXPECT_EQ(Text(index).value_or("<none>"),
              list[static_cast<std::size_t>(e)].HasText ? list[static_cast<std::size_t>(e)].Text : "<none>")
        << e;
  }
}

TEST_F(ImportBatches, StoppingBetweenBatchesChangesNothing) {
  MakeAndOpen();
  ImportOriginals({{"w00200", "already here"}});
  std::map<std::string_view, std::string> before;
  for (std::string_view f : {IndexFileName, DataFileName, WordFileName, FreeFileName}) before[f] = ReadFile(PathOf(f));
  const std::vector<TImportEntry> list = ManyEntries();
  for (int stopAt : {1, 2, 3}) {
    SCOPED_TRACE(stopAt);
    std::vector<TImportSkipped> skipped;
    int asked = 0;
    EXPECT_FALSE(ImportEntries(list, skipped, {}, [&] { return ++asked < stopAt; }));
    EXPECT_EQ(asked, stopAt);
    EXPECT_EQ(LastStoreError().Kind, TStoreFailure::Cancelled);
    EXPECT_NE(StoreErrorText().find("cancelled"), std::string::npos) << StoreErrorText();
    for (const auto& [f, bytes] : before) EXPECT_TRUE(ReadFile(PathOf(f)) == bytes) << f << " changed";
    EXPECT_EQ(Words(), std::vector<std::string>{"w00200"});
  }
  // A later import still works.
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(ImportEntries({{"a", "text a", true}}, skipped, {}, [] { return true; }));
  EXPECT_EQ(Words(), (std::vector<std::string>{"a", "w00200"}));
}

// Blocks compressed before the import are copied as they are, in entry order; a block
// that cannot be fetched fails the import with the source's name and reason, at whatever
// batch, and the dictionary stays as it was, its files not one byte longer.
TEST_F(ImportBatches, BlocksGivenReadyGoInAsTheyAre) {
  WriteSettings("[test]\nBufferSize=8000000\n");
  MakeAndOpen();
  ImportOriginals({{"w00200", "already here"}});
  std::map<std::string_view, std::string> before;
  for (std::string_view f : {IndexFileName, DataFileName, WordFileName, FreeFileName}) before[f] = ReadFile(PathOf(f));
  const std::vector<TImportEntry> list = ManyEntries();
  std::vector<TBlockEntry> entries;
  for (const TImportEntry& e : list) entries.push_back({e.Word, e.Text.size(), e.HasText});
  std::shared_ptr<TDictionary> dict = CurrentDictionaryHandle();
  for (std::size_t failAt : {std::size_t{7}, std::size_t{4500}, std::size_t{8990}}) {
    SCOPED_TRACE(failAt);
    std::vector<TImportSkipped> skipped;
    EXPECT_FALSE(dict->ImportBlocks(
        entries,
        [&](std::size_t e, std::string& block) {
          if (e == failAt) {
            errno = EIO;
            return false;
          }
          block = CompressBlock(list[e].Text);
          return true;
        },
        "/elsewhere/blocks", skipped));
    EXPECT_EQ(dict->LastError().Kind, TStoreFailure::File);
    EXPECT_EQ(dict->ErrorText(), "/elsewhere/blocks: " + std::string(std::strerror(EIO)));
    for (const auto& [f, bytes] : before) EXPECT_TRUE(ReadFile(PathOf(f)) == bytes) << f << " changed";
  }
  // A fetch that throws, as when memory runs out, takes back what was appended too.
  std::vector<TImportSkipped> skipped;
  EXPECT_THROW(dict->ImportBlocks(
                   entries,
                   [&](std::size_t e, std::string& block) {
                     if (e == 8990) throw std::bad_alloc();
                     block = CompressBlock(list[e].Text);
                     return true;
                   },
                   "/elsewhere/blocks", skipped),
               std::bad_alloc);
  for (const auto& [f, bytes] : before) EXPECT_TRUE(ReadFile(PathOf(f)) == bytes) << f << " changed";
  skipped.clear();
  ASSERT_TRUE(dict->ImportBlocks(
      entries,
      [&](std::size_t e, std::string& block) {
        block = CompressBlock(list[e].Text);
        return true;
      },
      "/elsewhere/blocks", skipped))
      << dict->ErrorText();
  ASSERT_EQ(skipped.size(), 2u);
  std::string expected = before[DataFileName];
  for (std::size_t e = 0; e < list.size(); ++e)
    if (e != 100 && e != 200 && list[e].HasText) expected += CompressBlock(list[e].Text);
  EXPECT_TRUE(ReadFile(PathOf(DataFileName)) == expected);
  bool found;
  const int index = FindWord(list[4500].Word, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(Text(index).value_or("<none>"), list[4500].Text);
}

}  // namespace
}  // namespace tudien::test
