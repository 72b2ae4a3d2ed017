// The import makes the dictionary it has always made: a generated dictd database, a
// StarDict dictionary of HTML and synonyms and a TSV file, imported one after the other
// into one dictionary, export as the files in import-identity/ say, which an earlier
// build's import gave. Rich texts may be written shorter than then, but read back to the
// same documents.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PeerBytes.h"
#include "ToolFixture.h"
#include "rtf/RtfDocument.h"

namespace tudien {
namespace {

// Words of English, of Vietnamese (which the one-byte code holds) and a few characters
// it does not hold, drawn by a fixed sequence.
class TGenerator {
 public:
  std::uint32_t Next() {
    FSeed = FSeed * 1664525u + 1013904223u;
    return FSeed >> 8;
  }
  const std::string& Word() {
    static const std::vector<std::string> words = {
        "apple",  "river", "stone", "light", "quick", "house", "nhà",   "sông", "đá",  "ánh sáng",
        "nhanh",  "tiếng", "Việt",  "lời",   "chào",  "of",    "the",   "a",    "to",  "and",
        "Straße", "€",     "漢字",  "naïve", "«x»",   "—",     "ngườI", "ĐỒNG", "hỏi", "ngã"};
    return words[Next() % words.size()];
  }
  std::string Line(std::size_t words) {
    std::string line;
    for (std::size_t i = 0; i < words; ++i) line += (i ? " " : "") + Word();
    return line;
  }

 private:
  std::uint32_t FSeed = 20261213;
};

class ImportIdentity : public ToolTest {
 protected:
  std::string Headword(std::size_t i) { return "w" + std::to_string(1000 + i); }

  // A dictd database declared UTF-8: texts of several lines, some {references} to other
  // words, words that differ only in capitals (joined under their headwords), lines
  // listed twice (kept once) and lines that share a text beginning with its owner's
  // word (synonyms).
  std::string DictdSource() {
    std::string index = "00-database-utf8\tA\tB\n", dict = "\n";
    for (std::size_t i = 0; i < 300; ++i) {
      const std::string word = Headword(i);
      std::string text = word + "\n";
      const std::size_t lines = 1 + G.Next() % 6;
      for (std::size_t l = 0; l < lines; ++l) {
        text += "   " + G.Line(2 + G.Next() % 9);
        if (G.Next() % 3 == 0) text += " {" + Headword(G.Next() % 300) + "}";
        if (G.Next() % 5 == 0) text += " [syn: {" + G.Word() + "}, {" + Headword(G.Next() % 300) + "}]";
        text += "\n";
      }
      const std::string at = Base64Number(dict.size()), size = Base64Number(text.size());
      index += word + "\t" + at + "\t" + size + "\n";
      if (i % 23 == 0) index += word + "\t" + at + "\t" + size + "\n";
      if (i % 29 == 0) index += "s" + word + "\t" + at + "\t" + size + "\n";
      dict += text;
      if (i % 17 == 0) {
        const std::string capital = "W" + word.substr(1), other = capital + "\n   " + G.Line(6) + "\n";
        index += capital + "\t" + Base64Number(dict.size()) + "\t" + Base64Number(other.size()) + "\n";
        dict += other;
      }
    }
    Write(Root + "/gen.index", index);
    Write(Root + "/gen.dict", dict);
    return Root + "/gen.index";
  }

  // StarDict entries of HTML and of plain text, and synonyms.
  std::string StarDictSource() {
    static const std::vector<std::pair<std::string, std::string>> tags = {
        {"<b>", "</b>"},
        {"<i>", "</i>"},
        {"<u>", "</u>"},
        {"<font color=\"#c00000\">", "</font>"},
        {"<span style=\"background-color:yellow\">", "</span>"},
        {"<a href=\"bword://w1003\">", "</a>"},
        {"", ""}};
    std::string idx, dict, syn;
    for (std::size_t i = 0; i < 120; ++i) {
      std::string data;
      if (i % 4 == 3) {
        data = "m" + G.Line(5) + "\n" + G.Line(4) + '\0';
      } else {
        data = "h";
        const std::size_t parts = 1 + G.Next() % 5;
        for (std::size_t p = 0; p < parts; ++p) {
          const auto& [open, close] = tags[G.Next() % tags.size()];
          data += open + G.Line(1 + G.Next() % 5) + close + (G.Next() % 2 ? "<br>" : " ");
        }
        if (i % 7 == 0) data += "<ul><li>" + G.Line(3) + "</li><li>" + G.Line(2) + "</li></ul>";
        if (i % 11 == 0) data += "<p align=\"center\">" + G.Line(3) + "</p>&amp; &lt;x&gt;";
        data += '\0';
      }
      idx += "h" + std::to_string(2000 + i) + '\0' + BigEndian(dict.size(), 4) + BigEndian(data.size(), 4);
      dict += data;
      if (i % 13 == 0) syn += "y" + std::to_string(2000 + i) + '\0' + BigEndian(i, 4);
    }
    std::string base = Root + "/html";
    Write(base + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=120\nidxfilesize=" +
                             std::to_string(idx.size()) + "\nbookname=html\nsynwordcount=10\n");
    Write(base + ".idx", idx);
    Write(base + ".dict", dict);
    Write(base + ".syn", syn);
    return base + ".ifo";
  }

  // TSV lines, some of several lines, some the one-byte code cannot hold.
  std::string TsvSource() {
    std::string tsv;
    for (std::size_t i = 0; i < 80; ++i)
      tsv += "t" + std::to_string(3000 + i) + "\t" + G.Line(4) + "\\n" + G.Line(3) + "\n";
    return tsv;
  }

  TGenerator G;
};

// Each line of an export as word and text.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& exported) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t at = 0;
  while (at < exported.size()) {
    std::size_t end = exported.find('\n', at);
    if (end == std::string::npos) end = exported.size();
    const std::string line = exported.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    lines.emplace_back(line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1));
    at = end + 1;
  }
  return lines;
}

// The text of a line of export --rich as stored: "\n" and "\\" escapes undone.
std::string Stored(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      ++i;
      out += field[i] == 'n' ? '\n' : field[i];
    } else {
      out += field[i];
    }
  }
  return out;
}

TEST_F(ImportIdentity, TheDictionaryIsTheOneTheImportHasAlwaysMade) {
  const std::string folder = Dict();
  for (const std::string& source : {DictdSource(), StarDictSource()}) {
    TRun r = Run({"import", "--quiet", folder, source});
    ASSERT_EQ(r.Status, 0) << r.Err;
  }
  Import(folder, TsvSource());
  const std::string data = std::string(TUDIEN_SOURCE_DIR) + "/tests/tools/import-identity/";
  const std::string plain = Run({"export", folder}).Out;
  EXPECT_EQ(plain, Read(data + "export.tsv"));

  const auto now = Lines(Run({"export", "--rich", folder}).Out), before = Lines(Read(data + "export-rich.tsv"));
  ASSERT_EQ(now.size(), before.size());
  std::size_t rich = 0, shorter = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    SCOPED_TRACE(now[i].first);
    EXPECT_EQ(now[i].first, before[i].first);
    const std::string a = Stored(now[i].second), b = Stored(before[i].second);
    if (!rtf::IsRtf(b)) {
      EXPECT_EQ(a, b);
      continue;
    }
    ++rich;
    ASSERT_TRUE(rtf::IsRtf(a)) << a;
    EXPECT_EQ(rtf::ReadRtf(a), rtf::ReadRtf(b)) << a << "\n" << b;
    EXPECT_LE(a.size(), b.size());
    shorter += a.size() < b.size();
  }
  // The sources make rich texts of every kind, and every one is shorter now.
  EXPECT_GT(rich, 200u);
  EXPECT_EQ(shorter, rich);
}

}  // namespace
}  // namespace tudien
