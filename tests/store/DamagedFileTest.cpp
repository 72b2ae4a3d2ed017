// Damaged dictionaries: truncated files, bad records, bad blocks. Each must give nil,
// false or an exception of the EBZip2Error family, never a crash or a read outside a
// file, and the checker must name the damage.
#include <functional>
#include <random>

#include "StoreFixture.h"
#include "store/IndexRecord.h"
#include "store/dictcheck.h"

namespace tudien {
namespace {

using test::StoreTest;

struct TDamageCase;

// Each case damages the files of a closed dictionary, then checks that the checker reports the
// damage and that opening, reading and changing the dictionary neither crash nor read outside a
// file.
class DamagedFile : public StoreTest, public ::testing::WithParamInterface<TDamageCase> {
 protected:
  // Leaves entries an, ba, ca and em, with ba carrying a user text and ca an attachment, and da on
  // the free list. The dictionary is closed so that the damage goes straight to the files.
  void SetUp() override {
    StoreTest::SetUp();
    MakeAndOpen();
    ImportOriginals({{"an", "original an"}, {"ba", "original ba"}, {"ca", "original ca"}, {"da", "original da"}});
    ASSERT_TRUE(WriteEntryText(1, "user ba"));
    WriteFile(Root + "/c.zip", "zip of ca");
    ASSERT_TRUE(ImportAttachment(2, Root + "/c.zip"));
    ASSERT_TRUE(DeleteEntry(3));
    int i;
    ASSERT_TRUE(AddEntry("em", i));
    CloseDictionary();
  }

 public:
  // Changes one record of a record file.
  void Patch(std::string_view file, int index, const std::function<void(IndexRecord&)>& change) {
    std::string bytes = ReadFile(PathOf(file));
    // Records have a fixed size, so record `index` starts at index times IndexRecordSize; it is
    // decoded, changed and encoded back in place.
    auto* p = reinterpret_cast<unsigned char*>(bytes.data()) + index * IndexRecordSize;
    IndexRecord r = DecodeRecord(p);
    change(r);
    EncodeRecord(r, p);
    WriteFile(PathOf(file), bytes);
  }
  void Resize(std::string_view file, std::int64_t size) { std::filesystem::resize_file(PathOf(file), size); }
  void Append(std::string_view file, const std::string& bytes) {
    WriteFile(PathOf(file), ReadFile(PathOf(file)) + bytes);
  }
  void Flip(std::string_view file, std::size_t at, unsigned char mask) {
    std::string bytes = ReadFile(PathOf(file));
    // The position wraps at the file's size, so the large random positions from IndexRandomFlips
    // land inside the file.
    bytes[at % bytes.size()] ^= static_cast<char>(mask);
    WriteFile(PathOf(file), bytes);
  }

  // Reads every word, text, attachment and deleted entry, and tries the lookups.
  int ReadEverything() {
    int errors = 0;
    // Only EBZip2Error is counted; any other exception escapes and fails the test.
    auto guarded = [&](const std::function<void()>& f) {
      try {
        f();
      } catch (const EBZip2Error&) {
        ++errors;
      }
    };
    // Indices run from -1 to EntryCount(), so the out-of-range neighbours on both sides are tried
    // too.
    for (int i = -1; i <= EntryCount(); ++i) {
      const char* w = ReadWord(i);
      std::string word = w ? w : "";
      guarded([&] { Text(i); });
      HasUserText(i);
      AttachmentName(i);
      HasAttachment(i);
      ExportAttachment(i, Root + "/out.bin");
      bool found;
      // A missing word is replaced by a probe, and whatever FindWord returns must still be usable:
      // an index inside the entries, or 0.
      int at = FindWord(word.empty() ? "b" : word, found);
      EXPECT_TRUE(at >= 0 && (at < EntryCount() || at == 0));
      FindInsertPosition(word.empty() ? "zz" : word);
    }
    for (int i = -1; i <= DeletedCount(); ++i) {
      ReadDeletedWord(i);
      guarded([&] { ReadDeletedText(i); });
    }
    HasPassword();
    return errors;
  }

  // Counts the checker's problems and discards their texts.
  int Problems() {
    return CheckDictionary(Folder(), DefaultBufferSize, [](const std::string&, const std::string&) {});
  }
};

struct TDamageCase {
  const char* Name;
  std::function<void(DamagedFile&)> Damage;
  // Runs on the opened dictionary after the damage; may be empty.
  std::function<void(DamagedFile&)> Expect;
  // False for damage that must make opening fail.
  bool Opens = true;
};

void PrintTo(const TDamageCase& c, std::ostream* os) { *os << c.Name; }

TEST_P(DamagedFile, GivesNilOrFalseAndTheCheckerNamesIt) {
  GetParam().Damage(*this);
  EXPECT_GT(Problems(), 0);
  ASSERT_EQ(OpenDictionary("test"), GetParam().Opens);
  if (GetParam().Opens) {
    ReadEverything();
    if (GetParam().Expect) GetParam().Expect(*this);
    // Changing a damaged dictionary must not crash either.
    int i;
    AddEntry("zz", i);
    WriteEntryText(0, "after damage");
    int r = 0;
    try {
      // Renaming may have to decode a damaged text, so an EBZip2Error is allowed here.
      RenameEntry(r, "zzz");
    } catch (const EBZip2Error&) {
    }
    ReadEverything();
  }
}

const TDamageCase Cases[] = {
    {"IndexCutMidRecord", [](DamagedFile& d) { d.Resize(IndexFileName, 4 * 35 - 10); },
     [](DamagedFile&) {
       // With 35-byte records, 140 - 10 = 130 bytes keep three whole records, so em is lost and ca
       // is still the third.
       EXPECT_EQ(EntryCount(), 3);
       EXPECT_STREQ(ReadWord(2), "ca");
     }},
    {"IndexWithTrailingBytes", [](DamagedFile& d) { d.Append(IndexFileName, "xyz"); },
     [](DamagedFile&) { EXPECT_EQ(EntryCount(), 4); }},
    {"WordFileCut", [](DamagedFile& d) { d.Resize(WordFileName, 3); },
     [](DamagedFile&) {
       // Three bytes still hold an's word, while em's word lies beyond them.
       EXPECT_STREQ(ReadWord(0), "an");
       EXPECT_EQ(ReadWord(3), nullptr);
     }},
    {"WordLengthZero", [](DamagedFile& d) { d.Patch(IndexFileName, 0, [](IndexRecord& r) { r.WordLength = 0; }); },
     [](DamagedFile&) { EXPECT_EQ(ReadWord(0), nullptr); }},
    {"WordOffsetNegative", [](DamagedFile& d) { d.Patch(IndexFileName, 1, [](IndexRecord& r) { r.WordOffset = -5; }); },
     [](DamagedFile&) { EXPECT_EQ(ReadWord(1), nullptr); }},
    {"WordOffsetPastEnd",
     [](DamagedFile& d) { d.Patch(IndexFileName, 1, [](IndexRecord& r) { r.WordOffset = 0x7FFFFFF0; }); },
     [](DamagedFile&) { EXPECT_EQ(ReadWord(1), nullptr); }},
    {"OriginalOffsetPastEnd",
     [](DamagedFile& d) { d.Patch(IndexFileName, 0, [](IndexRecord& r) { r.OriginalOffset = 1 << 30; }); },
     [](DamagedFile& d) { EXPECT_EQ(d.Text(0), std::nullopt); }},
    {"OriginalSizeNegative",
     [](DamagedFile& d) { d.Patch(IndexFileName, 0, [](IndexRecord& r) { r.OriginalSize = -100; }); },
     [](DamagedFile& d) { EXPECT_EQ(d.Text(0), std::nullopt); }},
    {"OriginalSizeHuge",
     [](DamagedFile& d) { d.Patch(IndexFileName, 0, [](IndexRecord& r) { r.OriginalSize = 0x7FFFFFFF; }); },
     [](DamagedFile& d) { EXPECT_EQ(d.Text(0), std::nullopt); }},
    {"OriginalInsideTheHeader",
     [](DamagedFile& d) {
       // The text now points at the data file's first 120 bytes, which do not decode as a block.
       d.Patch(IndexFileName, 0, [](IndexRecord& r) {
         r.OriginalOffset = 0;
         r.OriginalSize = 120;
       });
     },
     [](DamagedFile& d) { EXPECT_THROW(d.Text(0), EBZDecompressionError); }},
    {"UserBlockFlipped", [](DamagedFile& d) { d.Flip(UserFileName, 20, 0xFF); },
     [](DamagedFile& d) { EXPECT_THROW(d.Text(1), EBZDecompressionError); }},
    {"UserBlockCut", [](DamagedFile& d) { d.Patch(IndexFileName, 1, [](IndexRecord& r) { r.UserSize -= 8; }); },
     [](DamagedFile& d) { EXPECT_THROW(d.Text(1), EBZDecompressionError); }},
    {"DataFileLosesItsTexts", [](DamagedFile& d) { d.Resize(DataFileName, DataHeaderSize); },
     [](DamagedFile& d) {
       // Cut back to its header, the data file loses the original texts, but ba's user text is
       // kept in the user file and still reads.
       EXPECT_EQ(d.Text(0), std::nullopt);
       EXPECT_EQ(d.Text(1), "user ba");
     }},
    {"AttachmentPastEnd",
     [](DamagedFile& d) { d.Patch(IndexFileName, 2, [](IndexRecord& r) { r.AttachmentOffset = 1 << 30; }); },
     [](DamagedFile& d) {
       // An attachment that starts past the end of the file has no name and cannot be exported.
       EXPECT_EQ(AttachmentName(2), nullptr);
       EXPECT_FALSE(ExportAttachment(2, d.Root + "/x"));
     }},
    {"AttachmentSizeNegative",
     [](DamagedFile& d) { d.Patch(IndexFileName, 2, [](IndexRecord& r) { r.AttachmentSize = -1; }); },
     [](DamagedFile& d) {
       EXPECT_EQ(AttachmentName(2), nullptr);
       EXPECT_FALSE(ExportAttachment(2, d.Root + "/x"));
     }},
    {"AttachmentWithoutName",
     [](DamagedFile& d) {
       d.Patch(IndexFileName, 2, [](IndexRecord& r) {
         // Skipping 6 bytes ("c.zip" and its zero) leaves "zip of ca", which has no zero byte to
         // end a name.
         r.AttachmentOffset += 6;
         r.AttachmentSize -= 6;
       });
     },
     [](DamagedFile& d) { EXPECT_FALSE(ExportAttachment(2, d.Root + "/x")); }},
    {"FreeListCut", [](DamagedFile& d) { d.Resize(FreeFileName, 20); },
     [](DamagedFile&) { EXPECT_EQ(DeletedCount(), 0); }},
    {"FreeRecordWordPastEnd",
     [](DamagedFile& d) { d.Patch(FreeFileName, 0, [](IndexRecord& r) { r.WordOffset = 1 << 30; }); },
     [](DamagedFile&) {
       // Undeleting needs the word, so it fails too.
       EXPECT_EQ(ReadDeletedWord(0), nullptr);
       EXPECT_FALSE(UndeleteEntry(0));
     }},
    {"IndexOutOfOrder",
     [](DamagedFile& d) {
       // Swapping the first and third 35-byte records puts ca before an, which breaks the sorted
       // order of the index.
       std::string bytes = d.ReadFile(d.PathOf(IndexFileName));
       std::swap_ranges(bytes.begin(), bytes.begin() + 35, bytes.begin() + 70);
       d.WriteFile(d.PathOf(IndexFileName), bytes);
     },
     {}},
    {"IndexAllOnes", [](DamagedFile& d) { d.WriteFile(d.PathOf(IndexFileName), std::string(4 * 35, '\xFF')); },
     [](DamagedFile&) { EXPECT_EQ(ReadWord(0), nullptr); }},
    {"IndexRandomFlips",
     [](DamagedFile& d) {
       // A fixed seed makes the twelve flips the same on every run.
       std::mt19937 rng(7);
       for (int k = 0; k < 12; ++k) d.Flip(IndexFileName, rng(), static_cast<unsigned char>(1u << (rng() % 8)));
     },
     {}},
    {"DataFileShort", [](DamagedFile& d) { d.Resize(DataFileName, 119); }, {}, false},
};

// Each test takes its name from the case's Name.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A dictionary that uses every file (a user text, an attachment and a deleted entry) must pass the
// checker with no problems; on failure the collected texts are printed.
TEST_F(StoreTest, CheckerFindsNothingWrongWithAGoodDictionary) {
  MakeAndOpen();
  ImportOriginals({{"an", "x"}, {"ba", "y"}});
  ASSERT_TRUE(WriteEntryText(0, "z"));
  WriteFile(Root + "/a", "a");
  ASSERT_TRUE(ImportAttachment(1, Root + "/a"));
  ASSERT_TRUE(DeleteEntry(0));
  CloseDictionary();
  std::vector<std::string> problems;
  EXPECT_EQ(CheckDictionary(Folder(), DefaultBufferSize,
                            [&](const std::string& f, const std::string& p) { problems.push_back(f + ": " + p); }),
            0)
      << ::testing::PrintToString(problems);
}

TEST_F(StoreTest, CheckerNamesTheFileAndTheRecord) {
  // Made but never opened, so the removed attachment file is the only damage.
  Make();
  std::filesystem::remove(PathOf(AttachmentFileName));
  std::vector<std::string> problems;
  CheckDictionary(Folder(), DefaultBufferSize,
                  [&](const std::string& f, const std::string& p) { problems.push_back(f + ": " + p); });
  EXPECT_EQ(problems, std::vector<std::string>{"qdattach.dic: missing or cannot be read"});
}

// Bytes at the end of the word and data files that no record points at, as a killed
// import leaves them, go at the next change, and the checker notes them until then
// without failing. Bytes that any record points at stay: a deleted entry's text, the
// free list's, is the last block here. A free list cut short may point anywhere: then
// nothing goes.
TEST_F(StoreTest, BytesThatNoRecordPointsAtGoAtTheNextChange) {
  MakeAndOpen();
  ImportOriginals({{"an", "text an"}, {"ba", "text ba"}});
  ASSERT_TRUE(DeleteEntry(1));
  // Sizes at which every byte belongs to a record, including the deleted ba's text.
  const std::int64_t data = SizeOf(DataFileName), words = SizeOf(WordFileName);
  CloseDictionary();
  auto append = [&](std::string_view file, std::size_t n) {
    std::ofstream(PathOf(file), std::ios::binary | std::ios::app) << std::string(n, 'k');
  };
  // Any problem fails the test; only notes are collected, each as its file and then the note.
  auto notes = [&] {
    std::vector<std::string> said;
    EXPECT_EQ(CheckDictionary(
                  Folder(), DefaultBufferSize,
                  [](const std::string& f, const std::string& p) { ADD_FAILURE() << f << ": " << p; },
                  [&](const std::string& f, const std::string& note) { said.push_back(f + ": " + note); }),
              0);
    return said;
  };
  append(DataFileName, 5000);
  append(WordFileName, 300);
  const std::string after = " bytes at the end belong to no entry (left by an interrupted change); the next change of "
                            "the dictionary takes them back";
  // The word file's note comes before the data file's.
  EXPECT_EQ(notes(), (std::vector<std::string>{"qditem.dic: 300" + after, "qddat.dic: 5000" + after}));
  ASSERT_TRUE(OpenDictionary("test"));
  EXPECT_EQ(SizeOf(DataFileName), data + 5000);  // opening alone changes nothing
  // The index now holds an and ca. The change trims the data file back and appends ca's two bytes
  // to the word file.
  EXPECT_EQ(Add("ca"), 1);
  EXPECT_EQ(SizeOf(DataFileName), data);
  EXPECT_EQ(SizeOf(WordFileName), words + 2);
  EXPECT_EQ(notes(), std::vector<std::string>{});
  // ba's text survived the trim because the free list still pointed at it.
  ASSERT_TRUE(UndeleteEntry(0));
  EXPECT_EQ(Text(1), "text ba");
  CloseDictionary();

  append(DataFileName, 5000);
  // One stray byte leaves the free list without whole records, so no tail can be shown to be
  // unowned and nothing is trimmed.
  append(FreeFileName, 1);
  ASSERT_TRUE(OpenDictionary("test"));
  // The index is now an, ba, ca and da.
  EXPECT_EQ(Add("da"), 3);
  EXPECT_EQ(SizeOf(DataFileName), data + 5000);
}

}  // namespace
}  // namespace tudien
