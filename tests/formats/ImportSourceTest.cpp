// The preparation of an import: conversion of each entry's fields, the joining of entries
// of one word, synonyms, words the one-byte code cannot hold, resources and the size
// limit, on entries given by a reader made for the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/FormatTexts.h"
#include "formats/ImportSource.h"
#include "formats/TsvFormat.h"
#include "formats/TsvReader.h"
#include "formats/WordLinks.h"
#include "platform/FailingFileSystem.h"
#include "rtf/RtfDocument.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {
namespace {

class TListReader : public TSourceReader {
 public:
  explicit TListReader(std::vector<TSourceEntry> entries, std::string name = {})
      : FEntries(std::move(entries)), FName(std::move(name)) {}
  bool Next(TSourceEntry& entry) override {
    while (FNext < FEntries.size()) {
      TSourceEntry& e = FEntries[FNext++];
      if (e.Word == "<unreadable>") {
        Problem(e.Place, "unreadable");
        continue;
      }
      if (e.Word == "<note>") {
        Problem("file.ifo", "wordcount=9, but file.idx holds 3 entries");
        continue;
      }
      if (e.Word == "<fault>") return Fail("file.dict: damaged");
      entry = e;
      return true;
    }
    return false;
  }
  std::string SuggestedName() const override { return FName; }
  std::size_t ExpectedCount() const override { return FEntries.size(); }

 private:
  std::vector<TSourceEntry> FEntries;
  std::string FName;
  std::size_t FNext = 0;
};

int Counter = 0;

TSourceEntry Entry(std::string word, std::vector<TSourceField> fields) {
  TSourceEntry e;
  e.Word = std::move(word);
  e.Fields = std::move(fields);
  e.Place = "f:" + std::to_string(++Counter);
  return e;
}

TSourceEntry Plain(std::string word, std::string text) { return Entry(std::move(word), {{'m', std::move(text)}}); }

TSourceEntry Synonym(std::string word, std::string of) {
  TSourceEntry e = Entry(std::move(word), {});
  e.SynonymOf = std::move(of);
  return e;
}

struct TResult {
  bool Ok;
  std::string Error;
  TPreparedImport Import;
  std::vector<TReadProblem> Skips;
};

TResult Prepare(std::vector<TSourceEntry> entries, std::size_t max = 1 << 20) {
  TListReader reader(std::move(entries), "Own name");
  TResult r;
  r.Ok = PrepareImport(reader, max, r.Import, r.Error, {}, [&](const TReadProblem& p) { r.Skips.push_back(p); });
  return r;
}

// A stored text as the user reads it: plain text in UTF-8 with LF, rich text as its
// paragraphs and line breaks on lines of their own, with "**" around bold runs.
std::string Shown(const std::string& bytes) {
  if (!IsRichText(bytes)) return TextFromStore(bytes);
  std::string out;
  for (const rtf::TParagraph& p : rtf::ReadRtf(bytes).Paragraphs) {
    if (!out.empty()) out += "\n";
    for (const rtf::TRun& r : p.Runs) {
      std::u32string text = r.Text;
      std::replace(text.begin(), text.end(), U'\u2028', U'\n');
      out += r.Format.Bold ? "**" + EncodeUtf8(text) + "**" : EncodeUtf8(text);
    }
  }
  return out;
}

std::string Words(const TPreparedImport& import) {
  std::string out;
  for (const TPreparedEntry& e : import.Entries) out += WordFromStore(e.Word) + "|";
  return out;
}

TEST(PrepareImport, PlainTextStaysPlainWhenTheCodeHoldsIt) {
  TResult r = Prepare({Plain("nhà", "house\r\nhome\n\n"), Plain("b", "{@}")});
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(Words(r.Import), "b|nhà|");
  EXPECT_TRUE(IsRichText(r.Import.Entries[0].Text)) << "'@' and '{' have no byte of their own";
  EXPECT_EQ(Shown(r.Import.Entries[0].Text), "{@}");
  EXPECT_EQ(r.Import.Entries[1].Text, "house\r\nhome");  // trailing lines trimmed
  EXPECT_TRUE(r.Import.Entries[1].HasText);
}

// Text the one-byte code cannot hold becomes rich text with its lines as they were.
TEST(PrepareImport, PlainTextThatNeedsRichTextKeepsItsLines) {
  TResult r = Prepare({Plain("syn", "a fruit\n  [syn: {apple}]\n\nend")});
  ASSERT_TRUE(r.Ok);
  ASSERT_TRUE(IsRichText(r.Import.Entries[0].Text));
  EXPECT_EQ(rtf::PlainText(rtf::ReadRtf(r.Import.Entries[0].Text)), "a fruit\n  [syn: {apple}]\n\nend");
}

TEST(PrepareImport, FieldsOfOneEntryOnLinesOfTheirOwnThePhoneticFirst) {
  TResult r = Prepare({Entry("house", {{'m', "a building"}, {'t', "hauz"}}),
                       Entry("rich", {{'t', "ri\xCA\xA7"}, {'h', "<b>wealthy</b>"}, {'m', "plain"}})});
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Import.Entries.size(), 2u);
  EXPECT_EQ(r.Import.Entries[0].Text, "[hauz]\r\na building");
  EXPECT_EQ(Shown(r.Import.Entries[1].Text), "[riʧ]\n**wealthy**\nplain");
}

TEST(PrepareImport, MarkupBecomesRichText) {
  TResult r = Prepare(
      {Entry("g", {{'g', "<i>x</i>"}}), Entry("h", {{'h', "plain words"}}), Entry("x", {{'x', "<k>x</k>\ntext"}})});
  ASSERT_TRUE(r.Ok);
  for (const TPreparedEntry& e : r.Import.Entries) EXPECT_TRUE(IsRichText(e.Text)) << e.Word;
  EXPECT_EQ(Shown(r.Import.Entries[2].Text), "**x**\ntext");
}

struct TMergeCase {
  const char* Name;
  std::vector<TSourceEntry> Entries;
  std::string Words;
  std::string Text;  // of the first entry, as shown
  std::size_t Merged;
};

class MergeCase : public ::testing::TestWithParam<TMergeCase> {};

TEST_P(MergeCase, EntriesOfOneWordBecomeOne) {
  const TMergeCase& c = GetParam();
  TResult r = Prepare(c.Entries);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(Words(r.Import), c.Words);
  ASSERT_FALSE(r.Import.Entries.empty());
  EXPECT_EQ(Shown(r.Import.Entries[0].Text), c.Text);
  EXPECT_EQ(r.Import.Merged, c.Merged);
  EXPECT_EQ(r.Import.Skipped, 0u);
  EXPECT_EQ(r.Import.Read, c.Entries.size());
}

INSTANTIATE_TEST_SUITE_P(
    Joining, MergeCase,
    ::testing::Values(
        TMergeCase{"same headword",
                   {Plain("run", "to move"), Plain("sun", "x"), Plain("run", "a race")},
                   "run|sun|",
                   "to move\n\na race",
                   1},
        TMergeCase{"case differs",
                   {Plain("Apple", "a fruit"), Plain("apple", "a company")},
                   "Apple|",
                   "Apple\na fruit\n\napple\na company",
                   1},
        TMergeCase{"punctuation the collation ignores",
                   {Plain("a!b", "one"), Plain("a#b", "two")},
                   "a!b|",
                   "a!b\none\n\na#b\ntwo",
                   1},
        TMergeCase{"one part rich",
                   {Plain("Apple", "a fruit"), Entry("apple", {{'h', "<i>a</i> company"}})},
                   "Apple|",
                   "**Apple**\na fruit\n\n**apple**\na company",
                   1},
        TMergeCase{
            "rich, one headword", {Entry("w", {{'h', "<b>one</b>"}}), Plain("w", "two")}, "w|", "**one**\n\ntwo", 1},
        TMergeCase{"a synonym beside an entry",
                   {Plain("hue", "a colour"), Synonym("hue", "color")},
                   "hue|",
                   "a colour\n\n→ see **color**",
                   1},
        TMergeCase{"a synonym of itself", {Plain("color", "x"), Synonym("Color", "color")}, "color|", "x", 1}),
    [](const auto& info) {
      std::string name = info.param.Name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(PrepareImport, EntriesComeSortedByTheCollation) {
  TResult r = Prepare({Plain("c", "1"), Plain("ă", "2"), Plain("a", "3"), Plain("b", "4"), Plain("â", "5")});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(Words(r.Import), "a|ă|â|b|c|");
  for (std::size_t i = 1; i < r.Import.Entries.size(); ++i)
    EXPECT_EQ(CompareVnText(r.Import.Entries[i - 1].Word, r.Import.Entries[i].Word), '<');
}

TEST(PrepareImport, ASynonymSaysWhichEntryItStandsFor) {
  TResult r = Prepare({Plain("colour", "x"), Synonym("color", "colour")});
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(Words(r.Import), "color|colour|");
  EXPECT_EQ(Shown(r.Import.Entries[0].Text), "→ see **colour**");
  EXPECT_EQ(Shown(SynonymText("tiếng Việt")), "→ see **tiếng Việt**");
  // The headword is a link to its entry, and the entry reads back as the synonym it was.
  for (const char* word : {"colour", "tiếng Việt", "a \"quoted\" {word} 100%"}) {
    const rtf::TDocument doc = rtf::ReadRtf(SynonymText(word));
    ASSERT_EQ(doc.Paragraphs.size(), 1u);
    EXPECT_EQ(WordOfLink(doc.Paragraphs[0].Runs.back().Format.Link), std::optional<std::string>(word));
    EXPECT_EQ(SynonymTarget(doc), std::optional<std::string>(word));
  }
  // A text that only looks like one is not a synonym.
  rtf::TDocument other = rtf::ReadRtf(SynonymText("colour"));
  other.Paragraphs[0].Runs.back().Format.Link = WordLink("color");
  EXPECT_EQ(SynonymTarget(other), std::nullopt);
  EXPECT_EQ(WordOfLink("https://example.org"), std::nullopt);
}

TEST(PrepareImport, WordsTheCodeCannotHoldAreSkippedWithTheirReasonAndPlace) {
  TResult r = Prepare({Plain("naïve", "x"), Plain("Straße", "y"), Plain("a\x01z", "z"),
                       Plain(std::string(256, 'w'), "l"), Plain("ok", "fine"), Plain("bad\xFF", "u")});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(Words(r.Import), "ok|");
  EXPECT_EQ(r.Import.Skipped, 5u);
  ASSERT_EQ(r.Skips.size(), 5u);
  EXPECT_NE(r.Skips[0].What.find("one-byte VNI code (U+00EF)"), std::string::npos) << r.Skips[0].What;
  EXPECT_NE(r.Skips[1].What.find("U+00DF"), std::string::npos) << r.Skips[1].What;
  EXPECT_NE(r.Skips[2].What.find("control character"), std::string::npos) << r.Skips[2].What;
  EXPECT_NE(r.Skips[3].What.find("longer than 255 bytes"), std::string::npos) << r.Skips[3].What;
  EXPECT_NE(r.Skips[4].What.find("UTF-8"), std::string::npos) << r.Skips[4].What;
  for (const TReadProblem& p : r.Skips) EXPECT_TRUE(p.Place.starts_with("f:")) << p.Place;
}

TEST(PrepareImport, ResourcesAreCountedNotImported) {
  TResult r = Prepare({Entry("pic", {{'m', "a picture"}, {'P', "\x89PNG"}, {'r', "img:a.png"}}),
                       Entry("sound", {{'W', "RIFF"}}), Entry("empty", {{'m', ""}})});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Import.Resources, 3u);
  EXPECT_EQ(Words(r.Import), "empty|pic|");
  EXPECT_EQ(r.Import.Entries[1].Text, "a picture");
  EXPECT_FALSE(r.Import.Entries[0].HasText);
  ASSERT_EQ(r.Skips.size(), 1u);
  EXPECT_EQ(r.Skips[0].What, OnlyResourcesReason);
}

TEST(PrepareImport, TextsLongerThanTheBufferAreSkipped) {
  std::string long40(40, 'x');
  TResult r = Prepare({Plain("a", std::string(51, 'y')), Plain("b", long40), Plain("B", long40), Plain("c", "z")}, 50);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(Words(r.Import), "b|c|");
  EXPECT_EQ(r.Import.Entries[0].Text, long40) << "the second part would pass the limit";
  EXPECT_EQ(r.Import.Skipped, 2u);
  EXPECT_EQ(r.Import.Merged, 0u);
  ASSERT_EQ(r.Skips.size(), 2u);
  EXPECT_EQ(r.Skips[0].What, TooLongReason + std::string("50"));
  EXPECT_EQ(r.Skips[1].Place, "f:" + std::to_string(Counter - 1) + " \"B\"");
  for (const TPreparedEntry& e : r.Import.Entries) EXPECT_LE(e.Text.size(), 50u);
}

// A skipped entry is named by its word after its place, so that the user can find it.
TEST(PrepareImport, SkipsNameTheWord) {
  TResult r = Prepare(
      {Plain("čeština", "Czech"), Plain("ok", "fine"), Plain(std::string("a\x01") + std::string(100, 'b'), "x")});
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(r.Skips.size(), 2u);
  EXPECT_EQ(r.Skips[0].Place, "f:" + std::to_string(Counter - 2) + " \"čeština\"");
  EXPECT_EQ(r.Skips[1].Place, "f:" + std::to_string(Counter) + " \"a?" + std::string(78, 'b') + "...\"")
      << "control characters shown as '?', a long word cut short";
}

struct TReferenceCase {
  std::string Text;
  std::string Shown;                   // the text, each link's run in [brackets]
  std::vector<std::string> LinkWords;  // the words the links point to
};

// dictd's {word} references become links to their words, the braces left out, also where
// a reference goes on in the next line (its word then has one space for the break and
// the indent); braces that hold no word stay as they are.
TEST(PrepareImport, DictdReferencesBecomeWordLinks) {
  for (const TReferenceCase& c : std::vector<TReferenceCase>{
           {"  n 1: fruit [syn: {apple}, {Nguyễn Du}]\n    line two",
            "  n 1: fruit [syn: [apple], [Nguyễn Du]]\n    line two",
            {"apple", "Nguyễn Du"}},
           {"{a}{b} {} {x\ny} {{c}} }d{", "[a][b] {} [x\ny] {[c]} }d{", {"a", "b", "x y", "c"}},
           {"chase [syn: {give\n     chase}, {dog}]", "chase [syn: [give\n     chase], [dog]]", {"give chase", "dog"}},
           {"{ x\ny} {x\n} {z}", "{ x\ny} {x\n} [z]", {"z"}},
           {"quote {\"x\"}", "quote [\"x\"]", {"\"x\""}},
       }) {
    TResult r = Prepare({Entry("w", {{DictdTextType, c.Text}})});
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.Import.Entries.size(), 1u);
    ASSERT_TRUE(IsRichText(r.Import.Entries[0].Text)) << c.Text;
    std::string shown;
    std::vector<std::string> words;
    for (const rtf::TParagraph& p : rtf::ReadRtf(r.Import.Entries[0].Text).Paragraphs)
      for (const rtf::TRun& run : p.Runs) {
        std::u32string text = run.Text;
        std::replace(text.begin(), text.end(), U'\u2028', U'\n');
        const std::optional<std::string> word = WordOfLink(run.Format.Link);
        shown += word ? "[" + EncodeUtf8(text) + "]" : EncodeUtf8(text);
        if (word) words.push_back(*word);
      }
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(words, c.LinkWords);
  }
  // Without a reference, a dictd text is plain text like any other.
  TResult plain = Prepare({Entry("w", {{DictdTextType, "  no references\n"}})});
  ASSERT_EQ(plain.Import.Entries.size(), 1u);
  EXPECT_EQ(plain.Import.Entries[0].Text, "  no references");
}

// Texts of one word joined from a dictd database are the text that an export of the
// joined entry gives back to a new import, byte for byte.
TEST(PrepareImport, JoinedDictdTextsComeBackFromTheirExport) {
  TResult joined = Prepare({Entry("op", {{DictdTextType, "OP\n  \u201coriginal poster\u201d"}}),
                            Entry("op", {{DictdTextType, "  /op/, n.\n  see {sysop}."}})});
  ASSERT_EQ(joined.Import.Entries.size(), 1u);
  const std::string text = joined.Import.Entries[0].Text;
  ASSERT_TRUE(IsRichText(text));
  TResult again =
      Prepare({Entry("op", {{DictdTextType, "OP\n  \u201coriginal poster\u201d\n\n  /op/, n.\n  see {sysop}."}})});
  ASSERT_EQ(again.Import.Entries.size(), 1u);
  EXPECT_EQ(again.Import.Entries[0].Text, text);
}

// The same word with the same text twice, as an index line given twice, is one text; the
// same word with another text is joined as before.
TEST(PrepareImport, AnEntryRepeatedIsJoinedOnce) {
  TResult r =
      Prepare({Plain("set", "to put"), Plain("set", "to put"), Plain("set", "a group"), Plain("set", "to put")});
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(r.Import.Entries.size(), 1u);
  EXPECT_EQ(TextFromStore(r.Import.Entries[0].Text), "to put\n\na group");
  EXPECT_EQ(r.Import.Merged, 3u);
  EXPECT_EQ(r.Import.Skipped, 0u);
}

TEST(PrepareImport, TheReadersOwnProblemsCountAsSkipped) {
  int before = 0;
  TListReader reader({Plain("a", "1"), Entry("<unreadable>", {}), Entry("<note>", {}), Plain("b", "2")});
  reader.OnProblem = [&](const TReadProblem&) { ++before; };
  TPreparedImport out;
  std::string error;
  std::vector<std::string> places;
  ASSERT_TRUE(PrepareImport(reader, 100, out, error, {}, [&](const TReadProblem& p) { places.push_back(p.Place); }));
  EXPECT_EQ(out.Skipped, 1u);
  EXPECT_EQ(places.size(), 1u);
  EXPECT_EQ(before, 2) << "the caller's own handler still hears of them";
  EXPECT_EQ(out.Entries.size(), 2u);
  // A remark on the whole file skipped nothing.
  ASSERT_EQ(out.Notes.size(), 1u);
  EXPECT_EQ(out.Notes[0].Place, "file.ifo");
}

TEST(PrepareImport, AFaultOfTheFileFailsWithItsMessage) {
  TResult r = Prepare({Plain("a", "1"), Entry("<fault>", {}), Plain("b", "2")});
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "file.dict: damaged");
}

TEST(PrepareImport, ProgressMayCancel) {
  std::vector<TSourceEntry> many;
  for (int i = 0; i < 100; ++i) many.push_back(Plain("w" + std::to_string(i), "x"));
  TListReader reader(many);
  TPreparedImport out;
  std::string error;
  std::size_t lastDone = 0, lastTotal = 0;
  EXPECT_FALSE(PrepareImport(reader, 100, out, error, [&](std::size_t done, std::size_t total) {
    lastDone = done;
    lastTotal = total;
    return done < 50;
  }));
  EXPECT_EQ(error, CancelledError);
  EXPECT_GE(lastDone, 50u);
  EXPECT_EQ(lastTotal, 100u);

  TListReader again(many);
  std::size_t calls = 0;
  ASSERT_TRUE(PrepareImport(again, 100, out, error, [&](std::size_t done, std::size_t) {
    ++calls;
    lastDone = done;
    return true;
  }));
  EXPECT_EQ(lastDone, 100u);
  EXPECT_GT(calls, 1u);
  EXPECT_EQ(out.Entries.size(), 100u);
}

TEST(PrepareImport, SuggestedNameIsTheFilesOwn) {
  TResult r = Prepare({Plain("a", "1")});
  EXPECT_EQ(r.Import.SuggestedName, "Own name");
}

// TSV is the tool's own export: the first line of a word wins and the others are
// reported as duplicates; rich text is kept as it stands.
TEST(PrepareImport, TsvKeepsTheFirstOfEqualWords) {
  std::istringstream in("ba\tfirst\nno tab\nBA\tsecond\n\nca\t{\\rtf1 {\\b x}}\n");
  TTsvReader reader(in, "in.tsv");
  TPreparedImport out;
  std::string error;
  std::vector<std::string> skips;
  ASSERT_TRUE(PrepareImport(reader, 1000, out, error, {},
                            [&](const TReadProblem& p) { skips.push_back(p.Place + ": " + p.What); }));
  EXPECT_EQ(Words(out), "ba|ca|");
  EXPECT_EQ(out.Entries[0].Text, "first");
  EXPECT_EQ(out.Entries[1].Text, "{\\rtf1 {\\b x}}");
  EXPECT_EQ(out.Merged, 0u);
  EXPECT_EQ(out.Skipped, 2u);
  EXPECT_EQ(skips, (std::vector<std::string>{"in.tsv:2: no TAB between word and definition",
                                             "in.tsv:3: duplicate of line 1"}));
}

TEST(ImportSource, FormatNames) {
  EXPECT_EQ(FormatOfFileName("/x/wn.index"), TSourceFormat::Dictd);
  EXPECT_EQ(FormatOfFileName("a/b.IFO"), TSourceFormat::StarDict);
  EXPECT_EQ(FormatOfFileName("x.tsv"), TSourceFormat::Tsv);
  EXPECT_EQ(FormatOfFileName("x.index.txt"), TSourceFormat::Tsv);
  EXPECT_EQ(FormatOfFileName("-"), TSourceFormat::Tsv);
  EXPECT_EQ(ParseFormatName("stardict"), TSourceFormat::StarDict);
  EXPECT_EQ(ParseFormatName("dictd"), TSourceFormat::Dictd);
  EXPECT_EQ(ParseFormatName("tsv"), TSourceFormat::Tsv);
  EXPECT_FALSE(ParseFormatName("xdxf").has_value());
  for (TSourceFormat f : {TSourceFormat::Tsv, TSourceFormat::StarDict, TSourceFormat::Dictd})
    EXPECT_EQ(ParseFormatName(FormatName(f)), f);
}

TEST(ImportSource, AMissingFileIsNamed) {
  std::string error;
  for (TSourceFormat f : {TSourceFormat::Tsv, TSourceFormat::StarDict, TSourceFormat::Dictd}) {
    error.clear();
    EXPECT_EQ(OpenSource("/nonexistent/dir/x.file", f, error), nullptr);
    EXPECT_NE(error.find("x.file"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tudien::formats

namespace tudien::formats {
namespace {

// A codec that turns every text around, so that a block used as a text shows.
std::string Turned(std::string_view s, std::size_t) { return std::string(s.rbegin(), s.rend()); }

// The same codec, counting its calls.
auto Counted(std::atomic<std::size_t>& count) {
  return [&count](std::string_view s, std::size_t size) {
    ++count;
    return Turned(s, size);
  };
}

// A folder of its own for each test, gone at its end.
class StageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "tudien-stage-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    Folder = name + "/";
  }
  void TearDown() override {
    SetFileSystem(nullptr);
    std::filesystem::remove_all(Folder);
  }
  std::size_t FilesLeft() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()));
  }
  std::string Folder;
};

// Entries over many batches: words that come again far apart, are joined from blocks
// written long before; texts that entries share, within a batch and across batches;
// rich and plain texts; skips of every kind, among them the reader's own.
std::vector<TSourceEntry> MakeManyBatches() {
  std::vector<TSourceEntry> entries;
  const std::string shared[3] = {std::string(1500, 'a'), "<b>" + std::string(1200, 'b') + "</b>",
                                 std::string(3000, 'c')};
  for (int i = 0; i < 1200; ++i) {
    const std::string word = "w" + std::to_string(i % 700);
    TSourceEntry e;
    switch (i % 7) {
      case 0:
        e = Entry(i % 2 ? word : "W" + word.substr(1), {{'h', "<i>" + word + "</i> " + std::to_string(i)}});
        break;
      case 1: e = Synonym("s" + std::to_string(i), word); break;
      case 2: e = Entry(word, {{'h', shared[i % 3]}}); break;
      case 3: e = i % 5 ? Plain(word, "plain " + std::to_string(i)) : Entry("<unreadable>", {}); break;
      case 4:
        e = i % 3 ? Plain(word, std::string(40 + i % 90, 'x')) : Plain("漢" + word, "no byte for the word");
        break;
      case 5: e = Entry(word, {{'r', "picture"}, {'m', "with a picture"}}); break;
      default: e = Plain(word, ""); break;
    }
    if (i % 7 == 2) e.DataKey = "at " + std::to_string(i % 3);
    entries.push_back(std::move(e));
  }
  return entries;
}

const std::vector<TSourceEntry>& ManyBatches() {
  static const std::vector<TSourceEntry> entries = MakeManyBatches();
  return entries;
}

struct TStaged {
  bool Ok = false;
  std::string Error;
  TStagedImport Import;
  std::vector<TPreparedEntry> Entries;  // texts read back from the stage
  std::vector<std::string> Skips;
};

TStaged Stage(TTextStage& stage, std::vector<TSourceEntry> entries, bool share, std::size_t max = 2000,
              bool readBack = true) {
  TListReader reader(std::move(entries), "Own name");
  TStaged r;
  r.Ok = StageImport(
      reader, max, stage, r.Import, r.Error, {},
      [&](const TReadProblem& p) { r.Skips.push_back(p.Place + ": " + p.What); }, share);
  if (!r.Ok || !readBack) return r;
  for (const TStagedEntry& e : r.Import.Entries) {
    TPreparedEntry p{e.Word, {}, e.Block != 0, r.Import.PlaceOf(e)};
    std::string block, error;
    if (e.Block && stage.Read(e.Offset, e.Block, block, error)) p.Text = stage.Unpack(block, e.TextSize);
    EXPECT_EQ(p.Text.size(), e.TextSize) << p.Place;
    EXPECT_EQ(IsRichText(p.Text), e.Rich) << p.Place;
    r.Entries.push_back(std::move(p));
  }
  return r;
}

// The staged import, its texts in a file and each shared text staged once, gives what
// the import of the texts in memory, each converted for itself, gives.
TEST_F(StageFolder, StagedInAFileAsInMemory) {
  TMemoryStage memory;
  TStaged expected = Stage(memory, ManyBatches(), false);
  ASSERT_TRUE(expected.Ok) << expected.Error;
  ASSERT_GT(expected.Import.Merged, 0u);
  ASSERT_GT(expected.Import.Skipped, 0u);
  for (bool share : {false, true}) {
    SCOPED_TRACE(share);
    TFileStage file(Turned, Turned);
    std::string error;
    ASSERT_TRUE(file.Open(Folder, error)) << error;
    EXPECT_EQ(FilesLeft(), 0u) << "the stage lives on only through its handle";
    TStaged got = Stage(file, ManyBatches(), share);
    ASSERT_TRUE(got.Ok) << got.Error;
    ASSERT_EQ(got.Entries.size(), expected.Entries.size());
    for (std::size_t i = 0; i < got.Entries.size(); ++i) {
      EXPECT_EQ(got.Entries[i].Word, expected.Entries[i].Word);
      EXPECT_EQ(got.Entries[i].Text, expected.Entries[i].Text) << got.Entries[i].Place;
      EXPECT_EQ(got.Entries[i].HasText, expected.Entries[i].HasText);
      EXPECT_EQ(got.Entries[i].Place, expected.Entries[i].Place);
    }
    EXPECT_EQ(got.Skips, expected.Skips);
    EXPECT_EQ(got.Import.Read, expected.Import.Read);
    EXPECT_EQ(got.Import.Merged, expected.Import.Merged);
    EXPECT_EQ(got.Import.Skipped, expected.Import.Skipped);
    EXPECT_EQ(got.Import.Resources, expected.Import.Resources);
  }
}

// Runs of entries of one word side by side, some across the bounds of the batches:
// plain and rich texts, headwords that differ in case, an entry given twice, a part too
// long to keep (its neighbour is then left alone), a word that cannot be stored within a
// run. With farApart, words of earlier runs come again at the end, one of them with the
// very text it had.
std::vector<TSourceEntry> MakeNeighbours(bool farApart) {
  std::vector<TSourceEntry> entries, firsts;
  for (int k = 0; entries.size() < 1100; ++k) {
    const std::string word = "n" + std::to_string(k);
    for (int r = 0; r < 1 + k % 4; ++r) {
      const std::string w = r == 1 && k % 3 == 0 ? "N" + word.substr(1) : word;
      const std::string text = w + " " + std::to_string(r);
      if (r == 2 && k % 2) {
        entries.push_back(entries.back());
        continue;
      }
      switch ((k + r) % 5) {
        case 0: entries.push_back(Plain(w, text)); break;
        case 1: entries.push_back(Entry(w, {{'h', "<b>" + text + "</b>"}})); break;
        case 2: entries.push_back(Plain(w, text + " 漢")); break;
        case 3: entries.push_back(Plain(w, std::string(2500, 'x'))); break;
        default: entries.push_back(Plain("漢" + w, "no byte for the word")); break;
      }
      if (r == 0) firsts.push_back(entries.back());
    }
  }
  if (farApart)
    for (std::size_t k = 1; k + 1 < firsts.size(); k += 7) {
      entries.push_back(firsts[k]);
      entries.push_back(Plain(firsts[k + 1].Word, "far apart"));
    }
  return entries;
}

// The texts of entries to be joined with their neighbours wait as they stand: only the
// joined text is packed, none is unpacked, and a text left alone is packed after all.
// Words that come again far apart are joined from their packed blocks, as before, and
// a text given again there is one copy. The entries and texts are those of the import
// in memory.
TEST_F(StageFolder, NeighboursOfOneWordAreJoinedBeforeTheyArePacked) {
  std::map<std::string, std::string> near;  // the texts without the words far apart
  for (bool farApart : {false, true}) {
    SCOPED_TRACE(farApart);
    const std::vector<TSourceEntry> source = MakeNeighbours(farApart);
    TMemoryStage memory;
    TStaged expected = Stage(memory, source, true);
    ASSERT_TRUE(expected.Ok) << expected.Error;
    ASSERT_GT(expected.Import.Merged, 250u);
    ASSERT_GT(expected.Import.Skipped, 100u);
    std::atomic<std::size_t> packed{0}, unpacked{0};
    TFileStage file(Counted(packed), Counted(unpacked));
    std::string error;
    ASSERT_TRUE(file.Open(Folder, error)) << error;
    TStaged got = Stage(file, source, true, 2000, false);
    ASSERT_TRUE(got.Ok) << got.Error;
    std::size_t texts = 0;
    for (const TStagedEntry& e : got.Import.Entries) {
      EXPECT_FALSE(e.Raw) << got.Import.PlaceOf(e);
      texts += e.Block != 0;
    }
    if (farApart) {
      EXPECT_GT(unpacked, 0u);
    } else {
      EXPECT_EQ(unpacked, 0u);
      EXPECT_EQ(packed, texts) << "each text is packed once, as the store keeps it";
    }
    got = Stage(file, source, true);
    ASSERT_TRUE(got.Ok) << got.Error;
    ASSERT_EQ(got.Entries.size(), expected.Entries.size());
    for (std::size_t i = 0; i < got.Entries.size(); ++i) {
      EXPECT_EQ(got.Entries[i].Word, expected.Entries[i].Word);
      EXPECT_EQ(got.Entries[i].Text, expected.Entries[i].Text) << got.Entries[i].Place;
      EXPECT_EQ(got.Entries[i].Place, expected.Entries[i].Place);
      if (!farApart) {
        near[got.Entries[i].Word] = got.Entries[i].Text;
      } else if (Shown(got.Entries[i].Text).find("far apart") == std::string::npos) {
        EXPECT_EQ(got.Entries[i].Text, near[got.Entries[i].Word]) << got.Entries[i].Place;
      }
    }
    EXPECT_EQ(got.Skips, expected.Skips);
    EXPECT_EQ(got.Import.Merged, expected.Import.Merged);
    EXPECT_EQ(got.Import.Skipped, expected.Import.Skipped);
  }
}

// A text that many entries share is packed once, for those left alone, and those
// joined with others read it as it stands: nothing is unpacked, here where the other
// parts stand beside them.
TEST_F(StageFolder, ASharedTextIsJoinedAsItStands) {
  const std::string big[2] = {std::string(1100, 'a'), "<b>" + std::string(1100, 'b') + "</b>"};
  std::vector<TSourceEntry> source;
  for (int i = 0; i < 400; ++i) {
    const std::string word = "s" + std::to_string(i % 100);
    source.push_back(Plain(word, "own " + std::to_string(i)));
    for (const std::string& w : {word, "lone" + std::to_string(i)}) {
      if (w != word && i % 5) continue;
      source.push_back(Entry(w, {{'h', big[i % 2]}}));
      source.back().DataKey = "at " + std::to_string(i % 2);
    }
  }
  TMemoryStage memory;
  TStaged expected = Stage(memory, source, true, 1 << 20);
  ASSERT_TRUE(expected.Ok) << expected.Error;
  std::atomic<std::size_t> packed{0}, unpacked{0};
  TFileStage file(Counted(packed), Counted(unpacked));
  std::string error;
  ASSERT_TRUE(file.Open(Folder, error)) << error;
  TStaged got = Stage(file, source, true, 1 << 20, false);
  ASSERT_TRUE(got.Ok) << got.Error;
  std::set<std::uint64_t> blocks;
  for (const TStagedEntry& e : got.Import.Entries) blocks.insert(e.Offset);
  EXPECT_EQ(unpacked, 0u);
  EXPECT_EQ(packed, blocks.size());
  EXPECT_EQ(got.Import.Entries.size(), 180u);
  got = Stage(file, source, true, 1 << 20);
  ASSERT_TRUE(got.Ok) << got.Error;
  ASSERT_EQ(got.Entries.size(), expected.Entries.size());
  for (std::size_t i = 0; i < got.Entries.size(); ++i) {
    EXPECT_EQ(got.Entries[i].Word, expected.Entries[i].Word);
    EXPECT_EQ(got.Entries[i].Text, expected.Entries[i].Text) << got.Entries[i].Place;
  }
  EXPECT_EQ(got.Import.Merged, expected.Import.Merged);
}

// A word given over and over waits as it stands only up to the size of one text: the
// texts after that are packed as they are read, and left out of the joined text for its
// size as before.
TEST_F(StageFolder, AWordGivenOverAndOverWaitsAsItStandsOnlyUpToOneText) {
  std::vector<TSourceEntry> source;
  for (int i = 0; i < 40; ++i) source.push_back(Plain("again", std::to_string(i) + std::string(100, 'x')));
  TMemoryStage memory;
  TStaged expected = Stage(memory, source, true);
  ASSERT_TRUE(expected.Ok) << expected.Error;
  ASSERT_EQ(expected.Entries.size(), 1u);
  ASSERT_GT(expected.Import.Skipped, 10u);
  std::atomic<std::size_t> packed{0};
  TFileStage file(
      [&](std::string_view s, std::size_t size) {
        ++packed;
        return Turned(s, size);
      },
      Turned);
  std::string error;
  ASSERT_TRUE(file.Open(Folder, error)) << error;
  TStaged got = Stage(file, source, true);
  ASSERT_TRUE(got.Ok) << got.Error;
  EXPECT_GT(packed, 10u);
  EXPECT_LT(packed, 30u);
  ASSERT_EQ(got.Entries.size(), 1u);
  EXPECT_EQ(got.Entries[0].Text, expected.Entries[0].Text);
  EXPECT_EQ(got.Skips, expected.Skips);
}

// Blocks read back in the order they were staged are read ahead; in any other order,
// between appends, and larger than what is read ahead, each is still its own bytes.
TEST_F(StageFolder, BlocksReadBackInAnyOrderAreTheirOwnBytes) {
  TFileStage file(Turned, Turned);
  std::string error;
  ASSERT_TRUE(file.Open(Folder, error)) << error;
  std::vector<std::string> blocks;
  std::vector<std::uint64_t> offsets;
  std::string got;
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::size_t size = i % 500 == 7 ? 300000 + i : 1 + i * 37 % 900;
    blocks.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
    ASSERT_TRUE(file.Append(blocks.back(), offsets.emplace_back(), error)) << error;
    // The block just appended, before the stage has written it out.
    if (i % 100 == 0) {
      ASSERT_TRUE(file.Read(offsets[i], blocks[i].size(), got, error)) << error;
      EXPECT_EQ(got, blocks[i]);
    }
  }
  std::vector<std::size_t> order(blocks.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::vector<std::size_t>> orders = {order, {order.rbegin(), order.rend()}, {}};
  for (std::size_t i = 0; i < order.size(); i += 1 + i % 3) orders[2].push_back(i);
  for (const std::vector<std::size_t>& o : orders)
    for (std::size_t i : o) {
      ASSERT_TRUE(file.Read(offsets[i], blocks[i].size(), got, error)) << error;
      ASSERT_EQ(got, blocks[i]) << "block " << i;
    }
}

// A stage that cannot be written, as on a full disk, fails the import with the file
// and the reason, and leaves no file behind.
TEST_F(StageFolder, AStageThatCannotBeWrittenSaysWhy) {
  TFailingFileSystem fs;
  SetFileSystem(&fs);
  TFileStage counting(Turned, Turned);
  std::string error;
  ASSERT_TRUE(counting.Open(Folder, error)) << error;
  ASSERT_TRUE(Stage(counting, ManyBatches(), true, 1 << 20).Ok);
  const std::int64_t operations = fs.Count();
  ASSERT_GT(operations, 3);
  // The first operations one by one, then a few of the many reads and writes after.
  for (std::int64_t n = 1; n <= operations; n += n < 8 ? 1 : operations / 8) {
    SCOPED_TRACE(n);
    fs.ResetCount();
    fs.FailAt(n, true);
    {
      TFileStage stage(Turned, Turned);
      TStaged r;
      if (!stage.Open(Folder, r.Error)) {
        EXPECT_EQ(r.Error.rfind(Folder + ".import-", 0), 0u) << r.Error;
        // A file whose removal failed stays: the layer refused to remove it.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directory(Folder);
        continue;
      }
      r = Stage(stage, ManyBatches(), true, 1 << 20, false);
      if (!r.Ok) {
        EXPECT_EQ(r.Error.rfind(stage.Path() + ": ", 0), 0u) << r.Error;
      }
    }
    EXPECT_EQ(FilesLeft(), 0u);
  }
}

}  // namespace
}  // namespace tudien::formats
