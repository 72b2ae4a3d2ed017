// Runs a reader's fuzz target over saved inputs without fuzzing, so that the tests replay
// its corpus with any compiler. "--make-seeds stardict|dictd DIR" writes the seeds: small
// dictionaries of every layout the readers know.
#include <filesystem>
#include <string>

#include "FormatFiles.h"
#include "ReaderFixtures.h"
#include "Replay.h"

namespace tudien::fuzz {

// Returns 0 for "stardict" or "dictd" and 2 for any other target. Each seed is PackFiles of a
// fixture's files, the layout that SplitFiles reads back.
int MakeSeeds(const std::string& target, const std::string& folder) {
  using namespace tudien::formats::fixtures;
  std::filesystem::create_directories(folder);
  auto save = [&](const std::string& name, const std::vector<std::string>& files) {
    WriteFile(folder + "/" + name, PackFiles(files));
  };
  if (target == "stardict") {
    TStarDict d;
    d.Entries = {{"apple", "a fruit"}, {"Banana", "yellow\nfruit"}, {"cà phê", "đồ uống"}};
    save("small", d.Files());
    // This seed keeps the three entries of "small" and adds 64-bit offsets, a gzip .idx and .dict,
    // and synonyms.
    d.Offsets64 = true;
    d.IdxGz = true;
    d.Dict = TCompression::Gzip;
    d.Synonyms = {{"táo", 0}, {"chuối", 1}};
    save("offsets64-gzip-syn", d.Files());
    d = TStarDict();
    d.SameTypes = "";
    d.Dict = TCompression::None;
    d.Entries = {{"a", ""}, {"b", ""}};
    // The length is given because of the embedded NULs: 6 bytes of "mplain", a NUL, 9 bytes of
    // "h<b>b</b>" and a final NUL make 17.
    d.Entries[0].Data = std::string("mplain\0h<b>b</b>\0", 17);
    // A W field with a Be32 size of 3, then its three bytes xyz, then a t field.
    d.Entries[1].Data = "W" + Be32(3) + "xyz" + std::string("tfo\0", 4);
    save("mixed", d.Files());
    d.SameTypes = "tmW";
    d.Dict = TCompression::Dictzip;
    d.Entries = {{"x", std::string("t1\0m2\0", 6) + "bin"}, {"y", std::string("\0\0", 2) + "\x01"}};
    save("types", d.Files());
    d = TStarDict();
    // Twelve entries whose SampleText arguments run from 40 up to 117 in steps of 7.
    for (int i = 0; i < 12; ++i) d.Entries.push_back({"w" + std::to_string(i), SampleText(40 + i * 7)});
    save("chunks", d.Files());
    // Markup of each kind, nested, mismatched and implied.
    d = TStarDict();
    d.SameTypes = "h";
    d.Dict = TCompression::None;
    d.Entries = {{"a", "<div><p>one<p>two<ul><li>x<li>y</ul></span></div><b>b<i>bi</b>i</i>"},
                 {"b", "<table><tr><td>a<td>b<tr><td>c</table><ol start=3><li>n</ol><br/><script>x</b></script>"},
                 {"c", "<div><div><div>deep</span></span></span><a href='http://e.org'>l</a><pre> k\n</pre>"}};
    save("html", d.Files());
    d.SameTypes = "";
    // The counts include the trailing NUL; for example, 62 bytes of pango text plus the NUL give
    // 63.
    d.Entries = {{"g", std::string("g<span weight='bold' foreground='#f00'>x</span><b><i>y</i></b>\0", 63)},
                 {"x", std::string("x<k>w</k><def><def>d<ex>e</ex></def></def><tr>t</tr><c c='red'>r</c>\0", 69)}};
    save("pango-xdxf", d.Files());
    return 0;
  }
  if (target == "dictd") {
    TDictd d;
    d.Entries = {{"00-database-short", "00-database-short\n     Small\n"},
                 {"00-database-utf8", ""},
                 {"apple", "apple\n  A fruit.\n"},
                 {"banana", "Banana\n  Yellow.\n", "Banana"},
                 {"cà phê", "cà phê\n  đồ uống\n"}};
    save("small", d.Files());
    d.Dict = TCompression::Gzip;
    d.Layout = {4, 2, 0, 3, 1};
    save("gzip-shuffled", d.Files());
    d = TDictd();
    d.Dict = TCompression::None;
    // \xE9 stands alone as one byte, which is not valid UTF-8.
    d.Entries = {{"00databaseshort", "00-database-short\n  Old\xE9\n"}, {"caf\xE9", "caf\xE9\n coffee\n"}};
    save("latin1", d.Files());
    d = TDictd();
    for (int i = 0; i < 12; ++i) d.Entries.push_back({"w" + std::to_string(i), SampleText(40 + i * 7)});
    save("chunks", d.Files());
    d = TDictd();
    d.Dict = TCompression::None;
    d.Entries = {{"html", "<div><p>a<p>b</span><li>c<li>d</div><b>x<i>y</b>z</i>"},
                 {"pango", "<b><i>x</i></b><span weight='bold'>y</span>"},
                 {"xdxf", "<k>w</k><def>d<ex>e</ex></def>"}};
    save("markup", d.Files());
    return 0;
  }
  // Any other target is rejected.
  return 2;
}

}  // namespace tudien::fuzz

int main(int argc, char** argv) {
  // Only exactly three arguments after the program name select seed making; every other command
  // line is a replay.
  if (argc == 4 && std::string(argv[1]) == "--make-seeds") return tudien::fuzz::MakeSeeds(argv[2], argv[3]);
  return tudien::fuzz::ReplayInputs(argc, argv);
}
