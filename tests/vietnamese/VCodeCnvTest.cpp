/*
 * Tests TVnCodeConverter. It reads a source and a destination code table, each a list of letters,
 * maps each source letter to the destination letter at the same position, and copies any byte that
 * starts no complete letter. ConverterTest writes small tables into its own temp folder and loads
 * them by name. ShippedTablesTest checks that the installed VNI tables list VniLetterTable row by
 * row and convert exactly as OneByteToTwoByte and TwoByteToOneByte do.
 */
#include "vietnamese/VCodeCnv.h"

#include <gtest/gtest.h>

#include <random>

#include "TempFolder.h"
#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

using test::TTempFolder;

class ConverterTest : public ::testing::Test {
 protected:
  std::string Run(std::string_view input) {
    std::string out;
    EXPECT_TRUE(Converter.Convert(input, out));
    return out;
  }
  // Both codes are set again each time, so tables rewritten in the folder are reloaded.
  void Use(std::string_view source, std::string_view dest) {
    Tables.Write("src.qdc", source);
    Tables.Write("dst.qdc", dest);
    Converter.SetDestCode("dst");
    Converter.SetSourceCode("src");
  }

  TTempFolder Tables;
  // Declared after Tables, so the folder already exists when the converter is built with its path.
  TVnCodeConverter Converter{Tables.Path};
};

// With entries a, aX and b: "aXY" matches "aX" (entry 2), and the unmatched Y is copied, giving
// "2Y".
TEST_F(ConverterTest, LongestLetterWins) {
  Use("a aX b", "1 2 3");
  const std::pair<const char*, const char*> cases[] = {
      {"aXb", "23"}, {"aab", "113"}, {"aY", "1Y"}, {"aXY", "2Y"}, {"ba", "31"},
      {"", ""},      {"a", "1"},     {"aX", "2"},  {"Xa", "X1"},  {"a\r\nb", "1\r\n3"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Run(in), out) << in;
}

// "x" starts the letter "xy" but is not followed by 'y', so it is copied as it is, both before ','
// and at the end of input.
TEST_F(ConverterTest, UnfinishedLetterIsCopied) {
  Use("xy", "Z");
  EXPECT_EQ(Run("x,y"), "x,y");
  EXPECT_EQ(Run("xyx"), "Zx");
  EXPECT_EQ(Run("xx"), "xx");
}

// Entries are split by spaces or CRLF, and runs of separators count once, so the source still
// holds a, b and c.
TEST_F(ConverterTest, SeparatorsAndCrLf) {
  Use("a\r\n\r\nb  \r\nc\r\n", "1\r\n2\r\n3\r\n");
  EXPECT_EQ(Run("abc"), "123");
}

TEST_F(ConverterTest, EmptyDestinationLetterWritesNothing) {
  // Two spaces in a destination make an empty letter 2; the source reader skips runs.
  Use("p q r", "x  y");
  EXPECT_EQ(Run("pqr"), "xy");
  // As a source table, the double space is skipped, so x and y are entries 1 and 2.
  Use("x  y", "1 2 3");
  EXPECT_EQ(Run("xy"), "12");
}

TEST_F(ConverterTest, CopiesForUnknownOrSameCode) {
  Use("a b", "1 2");
  // Setting "Unknown" does not throw, unlike a missing table. With it, or with source equal to
  // destination, Convert copies the input.
  Converter.SetSourceCode("Unknown");
  EXPECT_EQ(Run("ab"), "ab");
  Converter.SetSourceCode("dst");
  EXPECT_EQ(Run("ab"), "ab");
}

TEST_F(ConverterTest, StreamsAreUsedAsTheRendererDoes) {
  Use("a b", "1 2");
  // The input stream is rewound before Convert. Afterwards the output stream is back at position 0
  // and holds "12c".
  Converter.InStream.Write("abc");
  Converter.InStream.Seek(0);
  ASSERT_TRUE(Converter.Convert());
  EXPECT_EQ(Converter.OutStream.Position(), 0u);
  EXPECT_EQ(Converter.OutStream.Data(), "12c");
}

// With no destination loaded, Convert fails, leaves the input stream where it was and leaves the
// old output untouched.
TEST_F(ConverterTest, NoDestinationConvertsNothing) {
  Tables.Write("src.qdc", "a");
  Converter.SetSourceCode("src");
  Converter.InStream.Write("abc");
  Converter.OutStream.Write("old");
  EXPECT_FALSE(Converter.Convert());
  EXPECT_EQ(Converter.InStream.Position(), 3u);
  EXPECT_EQ(Converter.OutStream.Data(), "old");
}

TEST_F(ConverterTest, MissingTableRaisesAndKeepsTheName) {
  // The name is kept even though loading failed.
  EXPECT_THROW(Converter.SetSourceCode("absent"), EFOpenError);
  EXPECT_EQ(Converter.SourceCode(), "absent");
  EXPECT_THROW(Converter.SetDestCode("absent"), EFOpenError);
  EXPECT_EQ(Converter.DestCode(), "absent");
}

TEST_F(ConverterTest, BadTablesAreRefusedWhole) {
  std::string many;
  // Builds 147 entries, which the loader refuses, naming entry 147.
  for (int i = 0; i < 147; ++i) many += "k" + std::to_string(i) + " ";
  struct {
    std::string Table;
    std::string Entry;
  } cases[] = {
      {many, "entry 147"},
      {"a 0123456789abcdef", "entry 2"},
      {"a b a", "entry 3 repeats entry 1"},
      {"ab b a", "entry 3 begins entry 1"},
  };
  // Cases: too many entries, a 16-byte entry, a duplicate, and a later entry that begins an
  // earlier one ("a" after "ab"). The message names the file and the entry.
  Use("a b", "1 2");
  for (const auto& c : cases) {
    Tables.Write("bad.qdc", c.Table);
    try {
      Converter.SetSourceCode("bad");
      ADD_FAILURE() << c.Entry;
    } catch (const ECodeTableError& e) {
      EXPECT_NE(std::string(e.what()).find("bad.qdc"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Entry), std::string::npos) << e.what();
    }
    // Nothing of the refused table is used: the input is copied.
    EXPECT_EQ(Run("ab"), "ab");
  }
  Tables.Write("bad.qdc", "a 0123456789abcdef");
  EXPECT_THROW(Converter.SetDestCode("bad"), ECodeTableError);
  Tables.Write("bad.qdc", many);
  EXPECT_THROW(Converter.SetDestCode("bad"), ECodeTableError);
  // A longer letter after a shorter one it starts with is how tables are meant to be.
  Tables.Write("good.qdc", "a ab abc");
  EXPECT_NO_THROW(Converter.SetSourceCode("good"));
}

// The shipped tables list the letter table's rows, so converting through them is the
// direct conversion.
class ShippedTablesTest : public ::testing::Test {
 protected:
  TVnCodeConverter OneToTwo, TwoToOne;
  void SetUp() override {
    OneToTwo.SetDestCode(CodeVniAnsi);
    OneToTwo.SetSourceCode(CodeVniAscii);
    TwoToOne.SetDestCode(CodeVniAscii);
    TwoToOne.SetSourceCode(CodeVniAnsi);
  }
};

// Splits the file's bytes at each CRLF. A final CRLF ends the loop without adding an empty entry.
std::vector<std::string> TableEntries(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    entries.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return entries;
}

// The shipped files list one letter per line, in VniLetterTable order.
TEST_F(ShippedTablesTest, ListTheLetterTable) {
  auto ascii = TableEntries(CodeTableFolder() / "VNI-ASCII (DOS).qdc");
  auto ansi = TableEntries(CodeTableFolder() / "VNI-ANSI (Windows).qdc");
  ASSERT_EQ(ascii.size(), VniLetterTable.size());
  ASSERT_EQ(ansi.size(), VniLetterTable.size());
  for (std::size_t i = 0; i < VniLetterTable.size(); ++i) {
    EXPECT_EQ(ascii[i], std::string(1, static_cast<char>(VniLetterTable[i].OneByte))) << i;
    EXPECT_EQ(ansi[i], VniLetterTable[i].TwoByteForm()) << i;
  }
}

TEST_F(ShippedTablesTest, ConvertLikeTheDirectConversion) {
  std::string out;
  for (const TVniLetter& l : VniLetterTable) {
    std::string one(1, static_cast<char>(l.OneByte));
    ASSERT_TRUE(OneToTwo.Convert(one, out));
    EXPECT_EQ(out, l.TwoByteForm());
    ASSERT_TRUE(TwoToOne.Convert(l.TwoByteForm(), out));
    EXPECT_EQ(out, one);
  }
  // Random text of every byte, both ways.
  std::mt19937 rng(7);
  std::string text;
  // The fixed seed 7 makes the 20000 random bytes the same on every run, so any byte value,
  // including ones that are no letter, is checked against the direct conversion.
  for (int i = 0; i < 20000; ++i) text.push_back(static_cast<char>(rng() % 256));
  ASSERT_TRUE(OneToTwo.Convert(text, out));
  EXPECT_EQ(out, OneByteToTwoByte(text));
  ASSERT_TRUE(TwoToOne.Convert(text, out));
  EXPECT_EQ(out, TwoByteToOneByte(text));
}

}  // namespace
}  // namespace tudien
