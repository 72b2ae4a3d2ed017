/*
 * Checks entry texts. A new entry has none, and nil and empty texts are different. Indexes outside
 * the entries read as nil and refuse writes. Each save appends a block to the user file, restoring
 * goes back to the imported original without writing, and BufferSize bounds a text.
 */
#include "StoreFixture.h"

namespace tudien {
namespace {

using test::StoreTest;

TEST_F(StoreTest, NewEntryHasNoText) {
  MakeAndOpen();
  int i = Add("an");
  bool inRange = false;
  EXPECT_EQ(ReadEntryText(i, inRange), nullptr);
  EXPECT_TRUE(inRange);
  EXPECT_FALSE(HasUserText(i));
  EXPECT_FALSE(RestoreOriginal(i));
}

TEST_F(StoreTest, OutOfRangeTextIsNil) {
  MakeAndOpen();
  Add("an");
  for (int i : {-1, 1}) {
    bool inRange = true;
    EXPECT_EQ(ReadEntryText(i, inRange), nullptr);
    EXPECT_FALSE(inRange);
    EXPECT_FALSE(WriteEntryText(i, "x"));
    EXPECT_FALSE(HasUserText(i));
  }
}

TEST_F(StoreTest, SavedTextReadsBackAndEachSaveIsANewBlock) {
  MakeAndOpen();
  int i = Add("an");
  ASSERT_TRUE(WriteEntryText(i, "first text"));
  EXPECT_EQ(Text(i), "first text");
  EXPECT_TRUE(HasUserText(i));
  IndexRecord first;
  ASSERT_TRUE(ReadIndexRecord(i, first));
  // The first block starts the empty user file, so the file's size is that block's size, and the
  // next save must begin there.
  EXPECT_EQ(first.UserOffset, 0);
  std::int64_t size = SizeOf(UserFileName);
  EXPECT_EQ(size, first.UserSize);
  // The new block never overwrites the live one: it goes to the end.
  ASSERT_TRUE(WriteEntryText(i, "second"));
  IndexRecord second;
  ASSERT_TRUE(ReadIndexRecord(i, second));
  EXPECT_EQ(second.UserOffset, size);
  EXPECT_EQ(Text(i), "second");
}

TEST_F(StoreTest, NilTextStoresNothing) {
  MakeAndOpen();
  int i = Add("an");
  EXPECT_TRUE(WriteEntryText(i, static_cast<const char*>(nullptr)));
  // Nil is accepted but leaves the user file at zero bytes.
  EXPECT_EQ(SizeOf(UserFileName), 0);
}

TEST_F(StoreTest, EmptyTextIsATextNotNil) {
  MakeAndOpen();
  int i = Add("an");
  ASSERT_TRUE(WriteEntryText(i, ""));
  EXPECT_EQ(Text(i), "");
}

TEST_F(StoreTest, RestoreBringsBackTheOriginal) {
  MakeAndOpen();
  ImportOriginals({{"an", "original"}, {"ba", "other"}});
  ASSERT_TRUE(WriteEntryText(0, "mine"));
  EXPECT_EQ(Text(0), "mine");
  std::int64_t user = SizeOf(UserFileName), data = SizeOf(DataFileName);
  ASSERT_TRUE(RestoreOriginal(0));
  EXPECT_EQ(Text(0), "original");
  EXPECT_FALSE(HasUserText(0));
  // Restoring writes to neither file: both sizes stay as they were.
  EXPECT_EQ(SizeOf(UserFileName), user);
  EXPECT_EQ(SizeOf(DataFileName), data);
  EXPECT_EQ(Text(1), "other");
}

TEST_F(StoreTest, TextSizeLimitIsTheBufferSize) {
  WriteSettings("[test]\nBufferSize=1000\n");
  MakeAndOpen();
  int i = Add("an");
  // At 1001 bytes the text exceeds BufferSize 1000, so it is refused with nothing written and no
  // user text.
  EXPECT_FALSE(WriteEntryText(i, std::string(1001, 'x')));
  EXPECT_EQ(SizeOf(UserFileName), 0);
  EXPECT_FALSE(HasUserText(i));
  ASSERT_TRUE(WriteEntryText(i, std::string(1000, 'x')));  // the spare byte holds its zero
  EXPECT_EQ(Text(i), std::string(1000, 'x'));
}

TEST_F(StoreTest, TextLongerThanTheBufferReadsAsNil) {
  MakeAndOpen();
  int i = Add("an");
  ASSERT_TRUE(WriteEntryText(i, std::string(5000, 'x')));
  CloseDictionary();
  // The 5000-byte text was saved before BufferSize was set; reopened with 4000 it no longer fits,
  // so it reads as nil while the index is still in range.
  WriteSettings("[test]\nBufferSize=4000\n");
  ASSERT_TRUE(OpenDictionary("test"));
  bool inRange = false;
  EXPECT_EQ(ReadEntryText(0, inRange), nullptr);
  EXPECT_TRUE(inRange);
}

}  // namespace
}  // namespace tudien
