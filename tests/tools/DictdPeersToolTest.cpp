// The dictd export against Debian's own dictd tools: a database made by dictfmt goes
// through import, export and import again unchanged, and the dict client, asking a dictd
// server started for the test, shows what tudien-tool lookup shows. Each test skips,
// saying why, where a peer is missing or cannot run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PeerBytes.h"
#include "ToolFixture.h"

namespace tudien {
namespace {

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A jargon-format source: capitals, indentation, three headwords of one text (two of
// them synonyms), {word} references, characters the one-byte code has no byte for
// (rich text) and Vietnamese words.
constexpr char Source[] =
    ":Apple:\n"
    "  A red or green fruit; see also {pear} and {Nguyễn Du}.\n"
    "      indented by six\n"
    ":Nguyễn Du:\n"
    "  Vietnamese poet (1766-1820), author of {Truyện Kiều}.\n"
    ":Truyện Kiều:\n"
    "  The Tale of Kiều, a poem in lục bát.\n"
    ":violin%%%fiddle%%%vĩ cầm:\n"
    "  A bowed string instrument.\n"
    ":email:\n"
    "  Mail to user@example.org, ~ ` ^ | and λ are rich text.\n"
    ":pear:\n"
    "  A fruit.\n"
    ":ADSL:\n"
    "  Asymmetric digital subscriber line.\n"
    ":nhà:\n"
    "  house, home\n"
    "     - nhà tranh: thatched house\n";

class DictdPeers : public ToolTest {
 protected:
  void TearDown() override {
    if (FServer > 0) {
      ::kill(FServer, SIGTERM);
      FServer = 0;
    }
    ToolTest::TearDown();
  }

  // Root/src.index and src.dict as dictfmt writes them with the original headwords kept.
  std::string MakeSource() {
    Write(Root + "/src.txt", Source);
    const std::string cmd = "cd " + Quote(Root) +
                            " && dictfmt -j --utf8 --allchars --index-keep-orig --headword-separator %%% "
                            "--break-headwords -s 'Peer words' src <src.txt >dictfmt.out 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << Read(Root + "/dictfmt.out");
    return Root + "/src.index";
  }

  // Each index line's original headword (the fourth column, else the first) and its
  // text, the database's own entries left out.
  std::map<std::string, std::string> TextsOf(const std::string& index, const std::string& dict) {
    std::map<std::string, std::string> texts;
    std::istringstream lines(Read(index));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      if (f.size() < 3 || f[0].starts_with("00-database")) continue;
      auto number = [](const std::string& digits) {
        static const std::string Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::uint64_t n = 0;
        for (char c : digits) n = n * 64 + Digits.find(c);
        return n;
      };
      texts[f.size() > 3 ? f[3] : f[0]] = dict.substr(number(f[1]), number(f[2]));
    }
    return texts;
  }

  // Starts dictd on a free port of the loopback with a configuration serving NAME.index
  // in folder as database "t"; false, with the reason, when it does not answer.
  bool StartServer(const std::string& folder, const std::string& name, std::string& why) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      why = "no free port on the loopback";
      return false;
    }
    ::close(probe);
    FPort = std::to_string(ntohs(address.sin_port));
    // The server leaves root for its own user, who must be able to read the files.
    std::filesystem::permissions(Root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    // The texts compressed, else as they are.
    const std::string data = folder + "/" + name + (std::filesystem::exists(folder + "/" + name + ".dict") ? ".dict" : ".dict.dz");
    Write(Root + "/dictd.conf", "global { listen_to 127.0.0.1 }\ndatabase t { data \"" + data + "\" index \"" + folder +
                                    "/" + name + ".index\" }\n");
    const std::string cmd = "dictd -c " + Quote(Root + "/dictd.conf") + " -p " + FPort +
                            " --locale C.UTF-8 -d nodetach --pid-file /dev/null >" + Quote(Root + "/dictd.out") +
                            " 2>&1 & echo $! >" + Quote(Root + "/dictd.pid");
    if (std::system(cmd.c_str()) != 0) {
      why = "dictd did not start";
      return false;
    }
    FServer = std::stoi(Read(Root + "/dictd.pid"));
    // The server answers once it has read the database: asked until it does.
    for (int i = 0; i < 100; ++i) {
      if (std::system(("dict -h 127.0.0.1 -p " + FPort + " -D >/dev/null 2>&1").c_str()) == 0) return true;
      ::usleep(100 * 1000);
    }
    why = "dictd did not answer: " + Read(Root + "/dictd.out");
    return false;
  }

  // What dict shows of a word's definition: its lines without the client's indent.
  std::string DictShows(const std::string& word) {
    TRun r = RunShell("dict -h 127.0.0.1 -p " + FPort + " -d t -f " + Quote(word));
    EXPECT_EQ(r.Status, 0) << word << ": " << r.Err;
    std::istringstream lines(r.Out);
    std::string shown, line;
    // "1 definition found", then the host, port and database.
    while (std::getline(lines, line) && line.find('\t') == std::string::npos) {
    }
    while (std::getline(lines, line)) shown += (line.starts_with("  ") ? line.substr(2) : line) + "\n";
    return shown;
  }

  void StopServer() {
    if (FServer > 0) ::kill(FServer, SIGTERM);
    FServer = 0;
    // Until it has let go of its port, which the next server takes anew.
    for (int i = 0; i < 100 && std::system(("dict -h 127.0.0.1 -p " + FPort + " -D >/dev/null 2>&1").c_str()) == 0;
         ++i)
      ::usleep(50 * 1000);
  }

  // What dict shows of a word, its definitions one after another, without the lines that
  // count and name them, whitespace as one space.
  std::string DictView(const std::string& word) {
    TRun r = RunShell("dict -h 127.0.0.1 -p " + FPort + " -d t -f " + Quote(word));
    std::istringstream lines(r.Out);
    std::string view, line;
    while (std::getline(lines, line)) {
      // dict -f heads each definition with a line of tab-separated fields.
      if (line.find(" definition") != std::string::npos && line.find("found") != std::string::npos) continue;
      if (line.find('\t') != std::string::npos) continue;
      std::istringstream words(line);
      for (std::string w; words >> w;) view += (view.empty() ? "" : " ") + w;
    }
    return view;
  }

  TRun RunShell(const std::string& cmd) {
    int status = std::system((cmd + " >" + Quote(Root + "/out") + " 2>" + Quote(Root + "/err")).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(Root + "/out"), Read(Root + "/err")};
  }

  pid_t FServer = 0;
  std::string FPort;
};

// One line of export's or lookup's format as the word and the text it shows.
std::pair<std::string, std::string> Unescaped(const std::string& line) {
  const std::size_t tab = line.find('\t');
  std::string text;
  for (std::size_t i = tab + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      text += line[i] == 'n' ? '\n' : line[i];
    } else {
      text += line[i];
    }
  }
  return {line.substr(0, tab), text};
}

TEST_F(DictdPeers, ImportExportImportKeepsWordsAndTextsByteForByte) {
  if (!Installed("dictfmt")) GTEST_SKIP() << "dictfmt is not installed (Debian package dictfmt)";
  const std::string source = MakeSource();
  const std::string first = Dict("+First"), second = Dict("+Second");
  TRun in = Run({"import", first, source});
  ASSERT_EQ(in.Status, 0) << in.Err;
  EXPECT_EQ(in.Err, "imported 10 entries, merged 0, skipped 0, resources 0\n");
  std::filesystem::create_directory(Root + "/out1");
  TRun out = Run({"export", "--format", "dictd", first, Root + "/out1"});
  ASSERT_EQ(out.Status, 0) << out.Err;
  TRun again = Run({"import", second, Root + "/out1/Thơ.index"});
  ASSERT_EQ(again.Status, 0) << again.Err;
  const std::string words = Run({"export", "--rich", first}).Out;
  EXPECT_EQ(Run({"export", "--rich", second}).Out, words);

  // The export's database is dictfmt's, line for line: the same headwords, kept as they
  // are, pointing at the same texts, the synonyms at their headword's.
  TRun unzip = RunShell("gzip -dc " + Quote(Root + "/out1/Thơ.dict.dz"));
  ASSERT_EQ(unzip.Status, 0) << unzip.Err;
  const std::map<std::string, std::string> exported = TextsOf(Root + "/out1/Thơ.index", unzip.Out);
  EXPECT_EQ(exported, TextsOf(source, Read(Root + "/src.dict")));
  EXPECT_EQ(exported.at("fiddle"), exported.at("violin"));
  EXPECT_NE(Read(Root + "/out1/Thơ.index").find("\tNguyễn Du\n"), std::string::npos);

  // In tudien, a synonym points to its headword and references are links, which plain
  // text shows in braces again.
  EXPECT_EQ(Run({"lookup", "--exact", second, "vĩ cầm"}).Out, "vĩ cầm\t→ see {violin}\n");
  EXPECT_EQ(Run({"lookup", "--exact", second, "Apple"}).Out,
            "Apple\t\\n  A red or green fruit; see also {pear} and {Nguyễn Du}.\\n      indented by six\n");
  EXPECT_NE(words.find("bword://pear"), std::string::npos) << words;
}

// What dict shows is what lookup shows, references in braces included: the headword line
// that dict's texts begin with and a synonym's headword aside.
TEST_F(DictdPeers, DictShowsWhatLookupShows) {
  if (!Installed("dictfmt") || !Installed("dictd") || !Installed("dict"))
    GTEST_SKIP() << "dictfmt, dictd or dict is not installed (Debian packages dictfmt, dictd, dict)";
  const std::string folder = Dict();
  TRun in = Run({"import", folder, MakeSource()});
  ASSERT_EQ(in.Status, 0) << in.Err;
  const std::string out = Root + "/out";
  std::filesystem::create_directory(out + "d");
  ASSERT_EQ(Run({"export", "--format", "dictd", folder, out + "d"}).Status, 0);
  std::string why;
  if (!StartServer(out + "d", "Thơ", why)) GTEST_SKIP() << why;

  std::map<std::string, std::string> texts;
  std::istringstream lines(Run({"export", folder}).Out);
  for (std::string line; std::getline(lines, line);) texts.insert(Unescaped(line));
  ASSERT_EQ(texts.size(), 10u);
  for (const auto& [word, text] : texts) {
    const std::string see = "→ see {";
    const std::string shownWord = text.starts_with(see) ? text.substr(see.size(), text.size() - see.size() - 1) : word;
    std::string found = Run({"lookup", "--exact", folder, shownWord}).Out;
    if (found.ends_with("\n")) found.pop_back();
    const std::string lookup = Unescaped(found).second;
    std::string shown = DictShows(word);
    if (shown.starts_with(shownWord + "\n")) shown.erase(0, shownWord.size() + 1);
    while (shown.ends_with("\n")) shown.pop_back();
    EXPECT_EQ(shown, lookup) << word;
  }
}

// A database written as the Debian ones are: FOLDOC's several headwords of one text and
// its references across a line break, vera's texts of one word headed in capitals,
// Devil's and GCIDE's texts that head themselves, a text that two words share, a line of
// spaces and a space before a line break. Each text as the original has it.
struct TDictdText {
  std::vector<std::string> Words;
  std::string Text;
};
const std::vector<TDictdText> Originals = {
    {{"baud", "baud rate"}, "baud\nbaud rate\n\n   <unit> The unit of {signalling\n   rate}; see {bps}.\n"},
    {{"bps"}, "bps\n\n   Bits per second, see {baud}.\n"},
    {{"dce"}, "DCE\n       Data Communications Equipment\n"},
    {{"dce"}, "DCE\n       Distributed Computing Environment\n"},
    {{"abasement"}, "ABASEMENT, n.  A decent attitude.\n"},
    {{"flavoring", "flavorer"}, "flavoring \\flavoring\\ n.\n   something added to food.\n   Syn: flavorer\n"},
    {{"ai"}, "ai\n\n   <networking> The {country code} for Anguilla.\n   \n   a space before the break \n   end\n"},
    {{"comma", ","}, "comma\n,\n\n   <character> \",\" {ASCII} character 44.\n"},
    {{"country code"}, "country code\n\n   <networking> Two letters.\n"},
    {{"ascii"}, "ASCII\n\n   <character> A code.\n"},
    {{"signalling rate"}, "signalling rate\n\n   {baud}.\n"},
};

class DictdOriginals : public DictdPeers {
 protected:
  // Root/orig.index and orig.dict, the index sorted as dictd searches it.
  std::string WriteOriginal() {
    // UTF-8, and every character of a word counts: "," is a word.
    std::string dict = "00-database-utf8\n00-database-allchars\n", index;
    std::vector<std::string> lines = {"00-database-utf8\tA\tR", "00-database-allchars\tR\tV"};
    for (const TDictdText& t : Originals) {
      for (const std::string& w : t.Words)
        lines.push_back(w + "\t" + Base64Number(dict.size()) + "\t" + Base64Number(t.Text.size()));
      dict += t.Text;
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines) index += l + "\n";
    Write(Root + "/orig.index", index);
    Write(Root + "/orig.dict", dict);
    // The server leaves root for its own user, who must be able to read them.
    for (const char* file : {"/orig.index", "/orig.dict"})
      std::filesystem::permissions(Root + file, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                   std::filesystem::perm_options::add);
    return Root + "/orig.index";
  }
};

// What dict shows of each word is the same, whitespace aside, from the original and from
// tudien's export of it; and the export read again gives the same entries.
TEST_F(DictdOriginals, DictShowsTheExportAsTheOriginal) {
  if (!Installed("dictd") || !Installed("dict"))
    GTEST_SKIP() << "dictd or dict is not installed (Debian packages dictd, dict)";
  const std::string original = WriteOriginal(), first = Dict("+First"), second = Dict("+Second");
  TRun in = Run({"import", first, original});
  ASSERT_EQ(in.Status, 0) << in.Err;
  std::filesystem::create_directory(Root + "/exported");
  std::filesystem::permissions(Root + "/exported", std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  ASSERT_EQ(Run({"export", "--format", "dictd", first, Root + "/exported"}).Status, 0);
  ASSERT_EQ(Run({"import", second, Root + "/exported/Thơ.index"}).Status, 0);
  EXPECT_EQ(Run({"export", "--rich", second}).Out, Run({"export", "--rich", first}).Out);

  std::string why;
  if (!StartServer(Root, "orig", why)) GTEST_SKIP() << why;
  std::map<std::string, std::string> before;
  for (const TDictdText& t : Originals)
    for (const std::string& w : t.Words) before[w] = DictView(w);
  StopServer();
  ASSERT_TRUE(StartServer(Root + "/exported", "Thơ", why)) << why;
  for (const auto& [word, view] : before) {
    EXPECT_FALSE(view.empty()) << word;
    EXPECT_EQ(DictView(word), view) << word;
  }
  // In tudien the headword lines are the format's; a line's capitals are the word's.
  EXPECT_EQ(Run({"lookup", "--exact", first, "baud rate"}).Out, "baud rate\t→ see {baud}\n");
  EXPECT_EQ(Run({"lookup", "--exact", first, "flavorer"}).Out, "flavorer\t→ see {flavoring}\n");
  EXPECT_EQ(Run({"lookup", "--exact", first, "ascii"}).Out, "ASCII\t\\n   <character> A code.\n");
}

// Through StarDict the same entries come back, their spaces and references across lines
// included, and StarDict readers are given the references as links.
TEST_F(DictdOriginals, StarDictExportKeepsSpacesAndLinks) {
  const std::string first = Dict("+First"), second = Dict("+Second");
  ASSERT_EQ(Run({"import", first, WriteOriginal()}).Status, 0);
  std::filesystem::create_directory(Root + "/sd");
  TRun e = Run({"export", "--format", "stardict", first, Root + "/sd"});
  ASSERT_EQ(e.Status, 0) << e.Err;
  ASSERT_EQ(Run({"import", second, Root + "/sd/Thơ.ifo"}).Status, 0);
  EXPECT_EQ(Run({"export", second}).Out, Run({"export", first}).Out);
  if (!Installed("sdcv")) GTEST_SKIP() << "sdcv is not installed (Debian package sdcv)";
  TRun shown = RunShell("HOME=" + Quote(Root) + " sdcv -n -e --utf8-output --data-dir " + Quote(Root + "/sd") + " baud");
  for (const std::string piece : {"<a href=\"bword://signalling rate\">signalling<br>   rate</a>",
                                  "<a href=\"bword://bps\">bps</a>", "white-space:pre-wrap"})
    EXPECT_NE(shown.Out.find(piece), std::string::npos) << piece << "\n" << shown.Out;
}

}  // namespace
}  // namespace tudien
