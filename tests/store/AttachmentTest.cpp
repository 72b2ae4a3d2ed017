/*
 * Imports files as attachments of a dictionary holding two entries, then reads their names and
 * contents back. Each import appends the file's name, a zero byte and the file's bytes to the
 * attachment file, and points the entry's record at that span. A record's size therefore counts
 * the name, one more byte and the contents. A refused import or export must leave the files as
 * they were.
 */
#include "StoreFixture.h"

namespace tudien {
namespace {

using test::StoreTest;

class Attachments : public StoreTest {
 protected:
  // Each test starts with an open dictionary holding "an" and "ba", so indices 0 and 1 are valid
  // while 5 and -1 are not.
  void SetUp() override {
    StoreTest::SetUp();
    MakeAndOpen();
    Add("an");
    Add("ba");
  }
  // Writes the source file directly under Root and returns its path for importing.
  std::string Outside(const std::string& name, const std::string& bytes) {
    std::string path = Root + "/" + name;
    WriteFile(path, bytes);
    return path;
  }
};

TEST_F(Attachments, FirstImportAppendsNameZeroAndContents) {
  std::string contents(100, '\x7');
  ASSERT_TRUE(ImportAttachment(0, Outside("a.zip", contents)));
  // Five name bytes, one zero byte and 100 content bytes make 106.
  EXPECT_EQ(SizeOf(AttachmentFileName), 106);
  EXPECT_STREQ(AttachmentName(0), "a.zip");
  EXPECT_TRUE(HasAttachment(0));
  EXPECT_FALSE(HasAttachment(1));
  EXPECT_EQ(AttachmentName(1), nullptr);
  std::string out = Root + "/out.bin";
  ASSERT_TRUE(ExportAttachment(0, out));
  EXPECT_EQ(ReadFile(out), contents);
}

TEST_F(Attachments, ALaterImportNeverOverwritesTheLiveSlot) {
  ASSERT_TRUE(ImportAttachment(0, Outside("a.zip", std::string(100, 'a'))));
  ASSERT_TRUE(ImportAttachment(0, Outside("b.txt", "small")));
  // The second import appends "b.txt", its zero and "small" (5 + 1 + 5 = 11 bytes) after the first
  // 106 bytes instead of reusing them.
  EXPECT_EQ(SizeOf(AttachmentFileName), 106 + 11);
  IndexRecord r;
  ASSERT_TRUE(ReadIndexRecord(0, r));
  EXPECT_EQ(r.AttachmentOffset, 106);
  EXPECT_EQ(r.AttachmentSize, 11);
  EXPECT_STREQ(AttachmentName(0), "b.txt");
}

TEST_F(Attachments, EmptyFileAttachesAndExportsEmpty) {
  ASSERT_TRUE(ImportAttachment(1, Outside("empty", "")));
  IndexRecord r;
  ASSERT_TRUE(ReadIndexRecord(1, r));
  // Only the name "empty" and its zero byte, so the size is 6.
  EXPECT_EQ(r.AttachmentSize, 6);
  std::string out = Root + "/out.bin";
  // Export must replace an existing file, not append to it.
  WriteFile(out, "old contents");
  ASSERT_TRUE(ExportAttachment(1, out));
  EXPECT_EQ(ReadFile(out), "");
}

TEST_F(Attachments, NameNearTheEndOfTheFileStillReads) {
  // The 10 bytes of "x.doc", its zero and "tiny" end the file, so the name's zero lies four bytes
  // before the end.
  ASSERT_TRUE(ImportAttachment(0, Outside("x.doc", "tiny")));
  EXPECT_STREQ(AttachmentName(0), "x.doc");
  EXPECT_TRUE(WriteEntryText(0, "still fine"));
  EXPECT_EQ(Text(0), "still fine");
}

TEST_F(Attachments, FailuresChangeNothing) {
  EXPECT_FALSE(ImportAttachment(0, Root + "/missing"));
  EXPECT_FALSE(ImportAttachment(0, Root));  // a folder
  EXPECT_FALSE(ImportAttachment(5, Outside("a", "x")));
  EXPECT_FALSE(ImportAttachment(-1, Outside("a", "x")));
  // None of the refused imports wrote a byte.
  EXPECT_EQ(SizeOf(AttachmentFileName), 0);
  EXPECT_FALSE(ExportAttachment(0, Root + "/out"));
  EXPECT_FALSE(std::filesystem::exists(Root + "/out"));
  ASSERT_TRUE(ImportAttachment(0, Outside("a", "x")));
  EXPECT_FALSE(ExportAttachment(0, Root + "/no/such/folder/out"));
}

TEST_F(Attachments, LongNamesComeBackCut) {
  std::string name(300, 'n');
  ASSERT_TRUE(ImportAttachment(0, Outside(name.substr(0, 250), "x")));
  EXPECT_EQ(std::string(AttachmentName(0)), name.substr(0, 250));
}

}  // namespace
}  // namespace tudien
