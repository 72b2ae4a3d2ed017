// tudien-tool import of StarDict and dictd files that the tests write byte by byte: the
// format from the name or --format, markup kept as rich text, synonyms, resources,
// entries of one word joined, unholdable words skipped, the summary and --verbose, and a
// damaged file that leaves the dictionary as it was.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PeerBytes.h"
#include "ToolFixture.h"

namespace tudien {
namespace {

class ImportFormats : public ToolTest {
 protected:
  // NAME.ifo, NAME.idx, NAME.dict and, with synonyms, NAME.syn. Each entry's data is
  // given whole, as the .dict holds it.
  std::string StarDict(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries,
                       const std::string& ifoExtra, bool offsets64 = false,
                       const std::vector<std::pair<std::string, int>>& synonyms = {}) {
    std::string idx, dict;
    for (const auto& [word, data] : entries) {
      idx += word + '\0' + BigEndian(dict.size(), offsets64 ? 8 : 4) + BigEndian(data.size(), 4);
      dict += data;
    }
    std::string base = Root + "/" + name;
    std::string ifo = "StarDict's dict ifo file\nversion=" + std::string(offsets64 ? "3.0.0" : "2.4.2") +
                      "\nwordcount=" + std::to_string(entries.size()) + "\nidxfilesize=" + std::to_string(idx.size()) +
                      "\nbookname=" + name + "\n" + ifoExtra;
    if (offsets64) ifo += "idxoffsetbits=64\n";
    if (!synonyms.empty()) {
      std::string syn;
      for (const auto& [word, index] : synonyms) syn += word + '\0' + BigEndian(static_cast<std::uint64_t>(index), 4);
      Write(base + ".syn", syn);
      ifo += "synwordcount=" + std::to_string(synonyms.size()) + "\n";
    }
    Write(base + ".ifo", ifo);
    Write(base + ".idx", idx);
    Write(base + ".dict", dict);
    return base + ".ifo";
  }

  // NAME.index and NAME.dict; a line given as "!LINE" goes into the index as it stands.
  std::string Dictd(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string index, dict;
    for (const auto& [word, text] : entries) {
      if (word.starts_with("!")) {
        index += word.substr(1) + "\n";
        continue;
      }
      index += word + "\t" + Base64Number(dict.size()) + "\t" + Base64Number(text.size()) + "\n";
      dict += text;
    }
    Write(Root + "/" + name + ".index", index);
    Write(Root + "/" + name + ".dict", dict);
    return Root + "/" + name + ".index";
  }

  std::string DictdSample() {
    return Dictd("tiny", {{"00-database-short", "00-database-short\n    Tiny dictd\n"},
                          {"00-database-utf8", "\n"},
                          {"apple", "apple\n   a fruit\n"},
                          {"naïve", "naïve\n   innocent\n"},
                          {"Apple", "Apple\n   a company\n\n"},
                          {"!bad\t!!\tB", ""},
                          {"nhà", "nhà\n   house\n"}});
  }
};

TEST_F(ImportFormats, StarDictWithHtmlAndSynonyms) {
  std::string ifo = StarDict("html", {{"bold", "<b>strong</b> text"}, {"list", "<ul><li>one</li><li>two</li></ul>"}},
                             "sametypesequence=h\n", false, {{"heavy", 0}});
  std::string folder = Dict();
  TRun r = Run({"import", folder, ifo});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "imported 3 entries, merged 0, skipped 0, resources 0\n");
  EXPECT_EQ(Run({"export", folder}).Out, "bold\tstrong text\nheavy\t→ see {bold}\nlist\t• one\\n• two\n");
  std::string bold = Run({"export", "--rich", folder}).Out;
  EXPECT_NE(bold.find("\\\\b "), std::string::npos) << bold;
}

TEST_F(ImportFormats, StarDictFieldsWithTheirOwnTypesAnd64BitOffsets) {
  std::string picture = "\x89PNG data";
  std::string ifo = StarDict("typed",
                             {{"pic", std::string("ma picture") + '\0' + "P" + BigEndian(picture.size(), 4) + picture},
                              {"say", std::string("tsei") + '\0' + "mto speak" + '\0'}},
                             "", true);
  std::string folder = Dict();
  TRun r = Run({"import", folder, ifo});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "imported 2 entries, merged 0, skipped 0, resources 1\n");
  EXPECT_EQ(Run({"export", folder}).Out, "pic\ta picture\nsay\t[sei]\\nto speak\n");
}

// A count in the .ifo that the files do not bear out is said, and skips nothing.
TEST_F(ImportFormats, AWrongWordCountIsSaidNotCountedAsSkipped) {
  std::string ifo = StarDict("counted", {{"ba", "two"}}, "sametypesequence=m\n");
  std::string text = Read(ifo);
  text.replace(text.find("wordcount=1"), 11, "wordcount=7");
  Write(ifo, text);
  std::string folder = Dict();
  TRun r = Run({"import", folder, ifo});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("counted.ifo: wordcount=7"), std::string::npos) << r.Err;
  EXPECT_TRUE(r.Err.ends_with("imported 1 entry, merged 0, skipped 0, resources 0\n")) << r.Err;
}

TEST_F(ImportFormats, DictdJoinsEqualWordsAndSkipsWhatTheCodeCannotHold) {
  std::string index = DictdSample();
  std::string folder = Dict();
  TRun r = Run({"import", folder, index});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // Up to five skipped entries are named without --verbose, each by its word.
  EXPECT_EQ(r.Err,
            "tiny.index:4 \"naïve\": word cannot be written in the one-byte VNI code (U+00EF), skipped\n"
            "tiny.index:6: \"bad\": offset \"!!\" is not a base64 number, skipped\n"
            "imported 2 entries, merged 1, skipped 2, resources 0\n");
  // Each text's own headword line is the format's: the joined parts are headed once.
  EXPECT_EQ(Run({"export", folder}).Out,
            "apple\tapple\\n   a fruit\\n\\nApple\\n   a company\n"
            "nhà\t   house\n");
}

TEST_F(ImportFormats, VerboseListsEachSkippedEntryWithItsPlaceAndReason) {
  std::string index = DictdSample();
  std::string folder = Dict();
  TRun r = Run({"import", "--verbose", folder, index});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("tiny.index:4 \"naïve\": word cannot be written in the one-byte VNI code (U+00EF), skipped\n"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("tiny.index:6: "), std::string::npos) << r.Err;
  EXPECT_TRUE(r.Err.ends_with("imported 2 entries, merged 1, skipped 2, resources 0\n")) << r.Err;
}

// Past five skipped entries, the rest are counted and --verbose named: a dictionary of
// another script may skip thousands.
TEST_F(ImportFormats, WithoutVerboseFiveSkippedEntriesAreNamed) {
  std::vector<std::pair<std::string, std::string>> entries = {{"00-database-utf8", "\n"}, {"ok", "ok\n fine\n"}};
  for (const char* word : {"ж", "щ", "λ", "中", "ש", "ع", "ก"}) entries.push_back({word, std::string(word) + "\n x\n"});
  std::string index = Dictd("many", entries);
  std::string folder = Dict();
  TRun r = Run({"import", folder, index});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("many.index:7 \"ש\": word cannot be written"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("\"ع\""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("2 more skipped entries are not named; --verbose lists them\n"), std::string::npos) << r.Err;
  TRun verbose = Run({"import", "--verbose", Dict("+Verbose"), index});
  EXPECT_NE(verbose.Err.find("many.index:9 \"ก\": word cannot be written"), std::string::npos) << verbose.Err;
  EXPECT_EQ(verbose.Err.find("not named"), std::string::npos) << verbose.Err;
}

// The name decides the format unless --format does: a TSV file named like a dictd index.
TEST_F(ImportFormats, FormatOptionOverridesTheName) {
  Write(Root + "/words.index", "ba\tthree\n");
  std::string folder = Dict();
  TRun byName = Run({"import", folder, Root + "/words.index"});
  EXPECT_EQ(byName.Status, 1);
  EXPECT_NE(byName.Err.find("words.dict"), std::string::npos) << byName.Err;
  TRun r = Run({"import", "--format", "tsv", folder, Root + "/words.index"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Run({"export", folder}).Out, "ba\tthree\n");
  std::string index = DictdSample();
  std::string renamed = Root + "/tiny-index.txt";
  std::filesystem::rename(index, renamed);
  std::filesystem::rename(Root + "/tiny.dict", renamed + ".dict");
  TRun dictd = Run({"import", "--format=dictd", folder, renamed});
  EXPECT_EQ(dictd.Status, 0) << dictd.Err;
  TRun wrong = Run({"import", "--format", "xdxf", folder, renamed});
  EXPECT_EQ(wrong.Status, 2);
  EXPECT_NE(wrong.Err.find("tsv, stardict or dictd"), std::string::npos) << wrong.Err;
}

// A file that ends in a fault imports nothing: the dictionary keeps what it had, and
// the message names the file and the place.
TEST_F(ImportFormats, ADamagedFileLeavesTheDictionaryAsItWas) {
  std::string folder = Dict();
  Import(folder, "an\tone\n");
  std::string before = Run({"export", folder}).Out;
  std::string ifo = StarDict("cut", {{"ba", "two"}, {"ca", "three"}}, "sametypesequence=m\n");
  std::string idx = Read(Root + "/cut.idx");
  Write(Root + "/cut.idx", idx.substr(0, idx.size() - 3));
  TRun r = Run({"import", folder, ifo});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("cut.idx: entry 2"), std::string::npos) << r.Err;
  EXPECT_EQ(Run({"export", folder}).Out, before);

  std::string ifo2 = StarDict("nomagic", {{"ba", "two"}}, "sametypesequence=m\n");
  Write(ifo2, "not a dictionary\n");
  TRun magic = Run({"import", folder, ifo2});
  EXPECT_EQ(magic.Status, 1);
  EXPECT_NE(magic.Err.find("nomagic.ifo"), std::string::npos) << magic.Err;
  EXPECT_EQ(Run({"export", folder}).Out, before);
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Files as Debian's own tools write them: StarDict's tabfile (a .dict.dz), and dictfmt
// with dictzip, whose index folds the case of "Apple" and whose texts begin with their
// headword line, which is the format's and not the text's, and gives the word's capitals:
// "apple" and "Apple" are joined, each headed by its own.
TEST_F(ImportFormats, FilesOfThePeersOwnTools) {
  const std::string tabfile = "/usr/lib/stardict-tools/tabfile";
  if (!std::filesystem::exists(tabfile) || !Installed("dictfmt") || !Installed("dictzip"))
    GTEST_SKIP() << "stardict-tools, dictfmt or dictzip is not installed";
  Write(Root + "/words.txt", "apple\ta fruit\\nred or green\nbanana\ta {yellow} fruit\nnhà\thouse\n");
  ASSERT_EQ(std::system((Quote(tabfile) + " " + Quote(Root + "/words.txt") + " >/dev/null 2>&1").c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(Root + "/words.dict.dz"));
  std::string folder = Dict();
  TRun r = Run({"import", folder, Root + "/words.ifo"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Run({"export", folder}).Out, "apple\ta fruit\\nred or green\nbanana\ta {yellow} fruit\nnhà\thouse\n");

  Write(Root + "/jargon.txt", ":apple:a fruit\n  red or green\n:Apple:a company\n:nhà:house\n");
  ASSERT_EQ(std::system(("cd " + Quote(Root) + " && dictfmt -j --utf8 --allchars -s 'Tiny dictfmt' tiny <jargon.txt " +
                         ">/dev/null 2>&1 && dictzip tiny.dict")
                            .c_str()),
            0);
  std::string second = Dict("+Second");
  TRun d = Run({"import", second, Root + "/tiny.index"});
  EXPECT_EQ(d.Status, 0) << d.Err;
  EXPECT_EQ(d.Err, "imported 2 entries, merged 1, skipped 0, resources 0\n");
  EXPECT_EQ(Run({"export", second}).Out,
            "apple\tapple\\na fruit\\n  red or green\\n\\nApple\\na company\nnhà\thouse\n");
}

}  // namespace
}  // namespace tudien
