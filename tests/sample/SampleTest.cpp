// The sample dictionary "Poetry" as the build lays it out beside the programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "vietnamese/MarkedText.h"
#include "vietnamese/Unicode.h"
#include "vietnamese/VnConstants.h"

namespace tudien {
namespace {

// Reads the whole file as bytes, with no newline translation, so it can be compared byte for byte.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on CRLF only and always returns at least one line: "a\r\nb" gives {"a", "b"}, and a text
// ending in CRLF would end with an empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

class SampleTest : public testing::Test {
 protected:
  // The program folder is set before opening, so Poetry is opened from the build folder, where its
  // data sits under +Poetry; a failed open stops the test here.
  void SetUp() override {
    SetProgramFolder(TUDIEN_BIN_DIR);
    ASSERT_TRUE(OpenDictionary("Poetry"));
  }
  // Closing and clearing the folder leaves no open dictionary or folder behind for the next test.
  void TearDown() override {
    CloseDictionary();
    SetProgramFolder("");
  }

  // The UTF-8 word is decoded and put into the one-byte code that FindWord searches; the index is
  // returned only when found is set, otherwise -1.
  int Find(const char* utf8) {
    TEncoded word = UnicodeToOneByte(DecodeUtf8(utf8));
    bool found = false;
    int index = FindWord(word.Bytes, found);
    return found ? index : -1;
  }
};

// Each word must sort strictly after the one before it by CompareVnText, which reports that with
// '<'.
TEST_F(SampleTest, HoldsAboutAHundredEntriesInCollationOrder) {
  int count = EntryCount();
  EXPECT_GE(count, 90);
  EXPECT_LE(count, 150);
  std::string previous;
  for (int i = 0; i < count; ++i) {
    const char* word = ReadWord(i);
    ASSERT_NE(word, nullptr) << i;
    std::string current = word;
    if (i > 0) {
      EXPECT_EQ(CompareVnText(previous, current), '<') << i;
    }
    previous = current;
  }
  EXPECT_EQ(DeletedCount(), 0);
}

TEST_F(SampleTest, KnownWordsAreFound) {
  for (const char* word : {"Nguyễn Du", "Truyện Kiều", "lục bát", "song thất lục bát", "ca dao", "Hàn Mặc Tử",
                           "thanh trắc", "Đoàn Thị Điểm", "ẩn dụ"})
    EXPECT_GE(Find(word), 0) << word;
}

// Rich entries start with "{\rtf", end with '}' and are 7-bit. The rest are marked text: each line
// starts with '*', '-' or '/', the first with '*', and ends in a space, and the text renders to
// one starting with RenderHeader.
TEST_F(SampleTest, EveryTextIsMarkedOrRichAndReadable) {
  int marked = 0, rich = 0;
  for (int i = 0; i < EntryCount(); ++i) {
    bool inRange = false;
    const char* p = ReadEntryText(i, inRange);
    ASSERT_TRUE(inRange);
    ASSERT_NE(p, nullptr) << i;
    std::string text = p;
    EXPECT_FALSE(HasUserText(i)) << i;
    if (text.rfind("{\\rtf", 0) == 0) {
      ++rich;
      EXPECT_EQ(text.back(), '}') << i;
      for (unsigned char c : text) ASSERT_LT(c, 0x80) << "rich text stays 7-bit, entry " << i;
      continue;
    }
    ++marked;
    std::vector<std::string> lines = SplitLines(text);
    EXPECT_EQ(lines.front().front(), '*') << i;
    for (const std::string& line : lines) {
      // At least three bytes, so no line is empty, which also rules out a trailing CRLF.
      ASSERT_GE(line.size(), 3u) << i;
      EXPECT_NE(std::string("*-/").find(line.front()), std::string::npos) << i << ": " << line;
      EXPECT_EQ(line.back(), ' ') << "the byte the renderer drops, entry " << i;
    }
    std::string rendered = RenderMarkedText(text);
    EXPECT_EQ(rendered.rfind(RenderHeader, 0), 0u) << i;
    EXPECT_EQ(rendered.back(), '}') << i;
  }
  EXPECT_GE(rich, 5);
  EXPECT_GE(marked, 80);
}

TEST_F(SampleTest, HeadwordRendersInTwoByteVniWithoutItsTrailingByte) {
  int index = Find("Nguyễn Du");
  ASSERT_GE(index, 0);
  bool inRange = false;
  std::string rendered = RenderMarkedText(ReadEntryText(index, inRange));
  // The headword with its dates in the two-byte code; the rendered text must hold it between
  // RenderFirstHeadword plus a space and RenderBullet.
  TEncoded name = UnicodeToTwoByte(U"Nguyễn Du (1765-1820)");
  ASSERT_TRUE(name.Ok());
  EXPECT_NE(rendered.find(std::string(RenderFirstHeadword) + " " + name.Bytes + std::string(RenderBullet)),
            std::string::npos);
}

TEST_F(SampleTest, RichTextUsesUnicodeEscapesOrVniFonts) {
  bool inRange = false;
  int kieu = Find("Truyện Kiều");
  ASSERT_GE(kieu, 0);
  std::string text = ReadEntryText(kieu, inRange);
  // 7879 and 7873 are the decimal codes of ệ (U+1EC7) and ề (U+1EC1).
  EXPECT_NE(text.find("Truy\\u7879?n Ki\\u7873?u"), std::string::npos);

  int ho = Find("Hồ Xuân Hương");
  ASSERT_GE(ho, 0);
  text = ReadEntryText(ho, inRange);
  EXPECT_NE(text.find("VNI-Times"), std::string::npos);
  EXPECT_NE(text.find("Ho\\'e0"), std::string::npos) << "Hồ as o and its mark byte";
}

TEST_F(SampleTest, OneEntryCarriesThePoemAsAttachment) {
  int withAttachment = -1, attachments = 0;
  for (int i = 0; i < EntryCount(); ++i) {
    if (HasAttachment(i)) {
      ++attachments;
      withAttachment = i;
    }
  }
  // Exactly one entry has an attachment; it is exported to the temp folder, compared byte for byte
  // with the source file, then deleted.
  ASSERT_EQ(attachments, 1);
  EXPECT_EQ(withAttachment, Find("Bánh trôi nước"));
  EXPECT_STREQ(AttachmentName(withAttachment), "banh-troi-nuoc.txt");

  std::filesystem::path out = std::filesystem::temp_directory_path() / "tudien-sample-attachment.txt";
  ASSERT_TRUE(ExportAttachment(withAttachment, out.string()));
  EXPECT_EQ(ReadAll(out), ReadAll(std::filesystem::path(TUDIEN_SAMPLE_DIR) / "banh-troi-nuoc.txt"));
  std::filesystem::remove(out);
}

TEST_F(SampleTest, HasNoPasswordAndItsNameInTheHeader) {
  EXPECT_FALSE(HasPassword());
  // The first seven bytes of the data file are the name and a zero byte.
  std::string header = ReadAll(std::filesystem::path(TUDIEN_BIN_DIR) / "+Poetry" / "qddat.dic").substr(0, 7);
  EXPECT_EQ(header, std::string("Poetry\0", 7));
}

TEST(SampleSettings, RendersMarkedTextsOfPoetry) {
  TIniFile settings(std::string(TUDIEN_BIN_DIR) + "/tudien.ini");
  // The Formated key under Poetry must read 1; a missing key returns 0 and fails.
  EXPECT_EQ(settings.ReadInteger("Poetry", "Formated", 0), 1);
}

}  // namespace
}  // namespace tudien
