// tudien-tool export --format stardict|dictd, read back by the peers themselves: Debian's
// sdcv for StarDict, a private dictd server with the dict client for dictd, and dictzip
// for the compressed texts. Each test skips when its peer is not installed.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "PeerBytes.h"
#include "ToolFixture.h"

namespace tudien {
namespace {

namespace fs = std::filesystem;

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Plain texts, a rich text with bold and two paragraphs, capitals and a text with
// characters that HTML escapes.
constexpr const char* SampleTsv =
    "Anh\tnước Anh\n"
    "ăn\tto eat\\ndòng hai\n"
    "Đà Nẵng\tthành phố <lớn> & đẹp\n"
    "xin chào\t{\\\\rtf1\\\\ansi{\\\\fonttbl{\\\\f0 Arial;}}\\\\f0 \\\\b lời\\\\b0  chào\\\\par dòng sau\\\\par}\n"
    "Ưu tiên\tquyền trước\n";

class ExportFormats : public ToolTest {
 protected:
  std::string Sample(const std::string& tsv = SampleTsv) {
    const std::string folder = Root + "/+Tho";
    EXPECT_EQ(Run({"create", folder, "Từ điển thử"}).Status, 0);
    Import(folder, tsv);
    return folder;
  }
  std::string Out(const std::string& name) {
    const std::string dir = Root + "/" + name;
    fs::create_directory(dir);
    return dir;
  }
  // The peer's output; its cache goes to the test's folder, not the user's.
  std::string Shell(const std::string& command) {
    const std::string cmd = "HOME=" + Quote(Root) + " XDG_CACHE_HOME=" + Quote(Root + "/cache") + " " + command + " >" +
                            Quote(Root + "/peer.out") + " 2>&1";
    LastStatus = std::system(cmd.c_str());
    return Read(Root + "/peer.out");
  }
  int LastStatus = 0;
};

TEST_F(ExportFormats, StarDictFilesOpenInSdcv) {
  if (!Installed("sdcv")) GTEST_SKIP() << "sdcv is not installed (apt install sdcv)";
  const std::string folder = Sample(), out = Out("sd");
  TRun r = Run({"export", "--format", "stardict", folder, out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, out + "/Từ điển thử.ifo\n" + out + "/Từ điển thử.idx\n" + out + "/Từ điển thử.dict.dz\n");
  // Each entry has its own type: plain text as it is, HTML only for the formatted one.
  EXPECT_EQ(Read(out + "/Từ điển thử.ifo").find("sametypesequence"), std::string::npos);
  const std::pair<std::string, std::vector<std::string>> lookups[] = {
      {"Anh", {"-->Anh", "nước Anh"}},
      {"anh", {"-->Anh", "nước Anh"}},
      {"ăn", {"-->ăn", "to eat\ndòng hai"}},
      {"Đà Nẵng", {"-->Đà Nẵng", "thành phố <lớn> & đẹp"}},
      {"xin chào", {"-->xin chào", "<b>lời</b> chào<br>dòng sau"}},
      {"Ưu tiên", {"-->Ưu tiên", "quyền trước"}},
  };
  for (const auto& [word, pieces] : lookups) {
    const std::string found = Shell("sdcv --data-dir " + Quote(out) + " -n --utf8-output " + Quote(word));
    EXPECT_EQ(LastStatus, 0) << found;
    EXPECT_NE(found.find("-->Từ điển thử"), std::string::npos) << found;
    for (const std::string& p : pieces)
      EXPECT_NE(found.find(p), std::string::npos) << word << ": " << p << "\n" << found;
  }
  EXPECT_NE(Shell("sdcv --data-dir " + Quote(out) + " -n --utf8-output không-có").find("Nothing similar"),
            std::string::npos);
}

TEST_F(ExportFormats, APlainDictionaryIsPlainTextForStarDict) {
  if (!Installed("sdcv")) GTEST_SKIP() << "sdcv is not installed (apt install sdcv)";
  const std::string folder = Sample("một\tsố <1>\\ndòng hai\nhai\tsố 2\n"), out = Out("sd");
  ASSERT_EQ(Run({"export", "--format=stardict", folder, out}).Status, 0);
  const std::string found = Shell("sdcv --data-dir " + Quote(out) + " -n --utf8-output một");
  EXPECT_NE(found.find("số <1>\ndòng hai"), std::string::npos) << found;
}

// The dictzip layout: dictzip itself tests the file and reads a range through its table.
TEST_F(ExportFormats, TheCompressedTextsPassDictzip) {
  if (!Installed("dictzip")) GTEST_SKIP() << "dictzip is not installed (apt install dictzip)";
  std::string tsv;
  for (int i = 0; i < 3000; ++i) tsv += "từ " + std::to_string(i) + "\tnghĩa thứ " + std::to_string(i * 7) + "\n";
  const std::string folder = Sample(tsv), out = Out("dd");
  ASSERT_EQ(Run({"export", "--format", "dictd", folder, out}).Status, 0);
  const std::string dz = Quote(out + "/Từ điển thử.dict.dz");
  Shell("dictzip -t " + dz);
  EXPECT_EQ(LastStatus, 0) << Read(Root + "/peer.out");
  const std::string whole = Shell("dictzip -d -c " + dz);
  ASSERT_EQ(LastStatus, 0) << whole;
  ASSERT_GT(whole.size(), 70000u);  // more than one chunk
  EXPECT_EQ(Shell("dictzip -d -c -s 58000 -e 1000 " + dz), whole.substr(58000, 1000));
}

// A free port on the loopback, for a private server.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(s);
    return 0;
  }
  close(s);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// dictd in the foreground on its own configuration and port, stopped with the test.
class TDictdServer {
 public:
  TDictdServer(const std::string& root, const std::string& index, const std::string& data) {
    FPort = FreePort();
    const std::string conf = root + "/dictd.conf";
    std::ofstream(conf) << "access { allow 127.0.0.1 allow localhost }\n"
                        << "database tho { data \"" << data << "\" index \"" << index << "\" }\n";
    const std::string port = std::to_string(FPort), log = root + "/dictd.log";
    FPid = fork();
    if (FPid == 0) {
      freopen(log.c_str(), "w", stdout);
      freopen(log.c_str(), "a", stderr);
      execlp("dictd", "dictd", "-c", conf.c_str(), "-p", port.c_str(), "--locale", "C.UTF-8", "-d", "nodetach",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !Accepts(FPort); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~TDictdServer() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  int Port() const { return FPort; }
  bool Running() const { return FPort > 0 && Accepts(FPort); }

 private:
  pid_t FPid = -1;
  int FPort = 0;
};

TEST_F(ExportFormats, DictdFilesAreServedByDictdToDict) {
  if (!Installed("dictd") || !Installed("dict"))
    GTEST_SKIP() << "dictd or dict is not installed (apt install dictd dict)";
  const std::string folder = Sample(), out = Out("dd");
  TRun r = Run({"export", "--format", "dictd", folder, out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, out + "/Từ điển thử.index\n" + out + "/Từ điển thử.dict.dz\n");
  // Started as root, dictd runs as its own user, which must read the files.
  if (geteuid() == 0) {
    for (const std::string& dir : {Root, out})
      fs::permissions(dir,
                      fs::perms::group_exec | fs::perms::others_exec | fs::perms::group_read | fs::perms::others_read,
                      fs::perm_options::add);
  }
  TDictdServer server(Root, out + "/Từ điển thử.index", out + "/Từ điển thử.dict.dz");
  ASSERT_TRUE(server.Running()) << Read(Root + "/dictd.log");
  const std::string dict = "dict -h localhost -p " + std::to_string(server.Port()) + " ";
  const std::pair<std::string, std::vector<std::string>> lookups[] = {
      {"Anh", {"From Từ điển thử [tho]", "  Anh\n  nước Anh"}},
      {"ANH", {"  Anh\n  nước Anh"}},
      {"ăn", {"  ăn\n  to eat\n  dòng hai"}},
      {"đà nẵng", {"  Đà Nẵng\n  thành phố <lớn> & đẹp"}},
      {"xin chào", {"  xin chào\n  lời chào\n  dòng sau"}},
      {"ưu tiên", {"  Ưu tiên\n  quyền trước"}},
  };
  for (const auto& [word, pieces] : lookups) {
    const std::string found = Shell(dict + "-d tho " + Quote(word));
    EXPECT_EQ(LastStatus, 0) << word << "\n" << found;
    for (const std::string& p : pieces)
      EXPECT_NE(found.find(p), std::string::npos) << word << ": " << p << "\n" << found;
  }
  EXPECT_NE(Shell(dict + "-D").find("tho        Từ điển thử"), std::string::npos) << Read(Root + "/peer.out");
  EXPECT_NE(Shell(dict + "-d tho " + Quote("không có")).find("No definitions found"), std::string::npos)
      << Read(Root + "/peer.out");
}

// What export writes, import reads back: for StarDict the same words and texts, rich
// text as the text it shows. dictd's index holds its headwords folded to lower case, and
// each text begins with the word as written, so there every text comes back.
TEST_F(ExportFormats, ImportReadsBackWhatExportWrote) {
  const std::string folder = Sample();
  const std::string shown = Run({"export", folder}).Out;
  const std::pair<std::string, std::string> formats[] = {{"stardict", ".ifo"}, {"dictd", ".index"}};
  for (const auto& [format, suffix] : formats) {
    SCOPED_TRACE(format);
    const bool dictd = format == "dictd";
    const std::string out = Out(format), back = Root + "/+Back" + format;
    ASSERT_EQ(Run({"export", "--format", format, folder, out}).Status, 0);
    ASSERT_EQ(Run({"create", back, "Back"}).Status, 0);
    TRun r = Run({"import", "--quiet", back, out + "/Từ điển thử" + suffix});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string again = Run({"export", back}).Out;
    // A rich text's paragraphs may come back with another spacing between them.
    auto squeeze = [](std::string s) {
      for (std::size_t at; (at = s.find("\\n\\n")) != std::string::npos;) s.replace(at, 4, "\\n");
      return s;
    };
    if (!dictd) {
      EXPECT_EQ(squeeze(again), squeeze(shown));
      continue;
    }
    // Whether the reader restores the word's case from that first line is its own
    // choice: only the texts are checked here.
    for (const std::string piece :
         {"nước Anh\n", "to eat\\ndòng hai\n", "thành phố <lớn> & đẹp\n", "quyền trước\n", "lời chào\\ndòng sau\n"})
      EXPECT_NE(again.find(piece), std::string::npos) << piece << "\n" << again;
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 5) << again;
  }
}

// The words of a StarDict index in its order, with their places in the .idx.
std::vector<std::string> IndexWords(const std::string& idx) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < idx.size();) {
    const std::size_t end = idx.find('\0', at);
    if (end == std::string::npos) break;
    words.push_back(idx.substr(at, end - at));
    at = end + 9;
  }
  return words;
}

void PutBig32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A dictionary as Debian's tabfile makes it, with capitals, indentation, Vietnamese
// words, characters the one-byte code does not hold, and synonyms beside it; and one of
// HTML, tabfile's files declared as such, with bold, italics, colours, a list and links
// to words. tudien imports both, exports them to StarDict and imports that again: the
// words and texts are the same, byte for byte.
class StarDictRoundTrip : public ExportFormats {
 protected:
  void SetUp() override {
    ExportFormats::SetUp();
    if (!std::filesystem::exists(Tabfile))
      GTEST_SKIP() << "stardict-tools is not installed (apt install stardict-tools)";
    Write(Root + "/plain.txt",
          "Apple\tA fruit\\n    red or green\\n  two  spaces  inside\n"
          "Nguyễn\tHọ người Việt: Trần, Lê ~ @ ^ ` { | } đủ cả\n"
          "ADSL\tline\\n\\tindented by a tab\n"
          "tiếng Việt\tVietnamese language\\n\\n   after a blank line\n"
          "hello\t<b>not bold</b> & plain\n");
    Write(Root + "/rich.txt",
          "Rich\t<b>bold</b> and <i>italic</i><br><font color=\"#aa0000\">red</font>"
          "<ul><li>one</li><li>two</li></ul>see <a href=\"bword://Apple\">Apple</a>\n"
          "Thụt\t<pre>  two spaces\\n    four spaces</pre><div style=\"text-align:center\">mid</div>\n"
          "Trắng\t<div style=\"white-space:pre-wrap\"><br>   <b>ai</b> <br>   <br>end</div>\n");
    for (const char* name : {"plain", "rich"})
      ASSERT_EQ(std::system((Quote(Tabfile) + " " + Quote(Root + "/" + name + ".txt") + " >/dev/null 2>&1").c_str()),
                0);
    std::string ifo = Read(Root + "/rich.ifo");
    ASSERT_NE(ifo.find("sametypesequence=m"), std::string::npos) << ifo;
    ifo.replace(ifo.find("sametypesequence=m"), 18, "sametypesequence=h");
    Write(Root + "/rich.ifo", ifo);
    // Synonyms point at their entries' places in tabfile's index.
    const std::vector<std::string> words = IndexWords(Read(Root + "/plain.idx"));
    auto place = [&](const std::string& w) {
      return static_cast<std::uint32_t>(std::find(words.begin(), words.end(), w) - words.begin());
    };
    std::string syn;
    for (const auto& [word, target] :
         {std::pair<std::string, std::string>{"Việt ngữ", "tiếng Việt"}, {"pomme", "Apple"}}) {
      syn += word + '\0';
      PutBig32(syn, place(target));
    }
    Write(Root + "/plain.syn", syn);
    Write(Root + "/plain.ifo", Read(Root + "/plain.ifo") + "\nsynwordcount=2\n");
    First = Root + "/+First";
    ASSERT_EQ(Run({"create", First, "Vòng"}).Status, 0);
    for (const char* name : {"plain", "rich"}) {
      TRun r = Run({"import", "--quiet", First, Root + "/" + name + ".ifo"});
      ASSERT_EQ(r.Status, 0) << r.Err;
    }
  }
  const std::string Tabfile = "/usr/lib/stardict-tools/tabfile";
  std::string First;
};

TEST_F(StarDictRoundTrip, ImportExportImportGivesTheSameWordsAndTexts) {
  const std::string out = Out("sd"), second = Root + "/+Second";
  TRun e = Run({"export", "--format", "stardict", First, out});
  ASSERT_EQ(e.Status, 0) << e.Err;
  EXPECT_NE(e.Out.find("/Vòng.syn\n"), std::string::npos) << e.Out;
  ASSERT_EQ(Run({"create", second, "Vòng"}).Status, 0);
  TRun r = Run({"import", "--quiet", second, out + "/Vòng.ifo"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string before = Run({"export", "--rich", First}).Out, after = Run({"export", "--rich", second}).Out;
  EXPECT_EQ(after, before);
  // What the entries show, for the reader of this test.
  const std::string shown = Run({"export", First}).Out;
  for (const std::string piece : {"Apple\tA fruit\\n    red or green\\n  two  spaces  inside\n",
                                  "ADSL\tline\\n\\tindented by a tab\n", "Thụt\t  two spaces\\n    four spaces\\nmid\n",
                                  "pomme\t→ see {Apple}\n", "Nguyễn\tHọ người Việt: Trần, Lê ~ @ ^ ` { | } đủ cả\n"})
    EXPECT_NE(shown.find(piece), std::string::npos) << piece << "\n" << shown;
  EXPECT_EQ(Run({"export", second}).Out, shown);
}

// sdcv shows each exported entry as tudien-tool lookup does: plain entries the same text,
// whitespace included; a synonym the entry it stands for; formatted entries as HTML.
TEST_F(StarDictRoundTrip, SdcvShowsWhatLookupShows) {
  if (!Installed("sdcv")) GTEST_SKIP() << "sdcv is not installed (apt install sdcv)";
  const std::string out = Out("sd");
  ASSERT_EQ(Run({"export", "--format", "stardict", First, out}).Status, 0);
  auto sdcvIn = [&](const std::string& dir, const std::string& word) {
    const std::string found = Shell("sdcv -n -e --utf8-output --data-dir " + Quote(dir) + " " + Quote(word));
    const std::string head = "\n-->" + word + "\n\n";
    const std::size_t at = found.find(head);
    if (at == std::string::npos || !found.ends_with("\n\n")) return "(not found) " + found;
    return found.substr(at + head.size(), found.size() - at - head.size() - 2);
  };
  auto sdcv = [&](const std::string& word) { return sdcvIn(out, word); };
  auto lookup = [&](const std::string& word) {
    std::string line = Run({"lookup", First, word}).Out;
    line = line.substr(line.find('\t') + 1);
    line.pop_back();
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char n = line[++i];
        text += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        text += line[i];
      }
    }
    return text;
  };
  for (const std::string word : {"Apple", "Nguyễn", "ADSL", "tiếng Việt", "hello"}) EXPECT_EQ(sdcv(word), lookup(word));
  // sdcv shows the export of tabfile's plain dictionary as it shows the original, whitespace
  // aside.
  const std::string original = Out("original");
  for (const char* file : {"plain.ifo", "plain.idx", "plain.dict.dz", "plain.syn"})
    fs::copy_file(Root + "/" + file, original + "/" + file);
  auto squeezed = [](const std::string& text) {
    std::istringstream words(text);
    std::string out;
    for (std::string w; words >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  for (const std::string word : {"Apple", "Nguyễn", "ADSL", "tiếng Việt", "hello"})
    EXPECT_EQ(squeezed(sdcv(word)), squeezed(sdcvIn(original, word))) << word;
  EXPECT_NE(
      Shell("sdcv -n -e --utf8-output --data-dir " + Quote(out) + " pomme").find("-->Apple\n\n" + lookup("Apple")),
      std::string::npos);
  const std::string rich = sdcv("Rich");
  for (const std::string piece : {"<b>bold</b>", "<i>italic</i>", "<span style=\"color:#aa0000;\">red</span>",
                                  "<ul><li>one</li><li>two</li></ul>", "<a href=\"bword://Apple\">Apple</a>"})
    EXPECT_NE(rich.find(piece), std::string::npos) << piece << "\n" << rich;
  EXPECT_EQ(rich.find("font"), std::string::npos) << rich;
  // A link to a word in an otherwise plain text is a link that StarDict readers follow;
  // plain text writes it as a reference in braces, as dictd does.
  Import(First,
         "Xem\t{\\\\rtf1 see {\\\\field{\\\\*\\\\fldinst HYPERLINK \"bword://Apple\"}{\\\\fldrslt Apple}} too}\n");
  const std::string again = Out("again");
  ASSERT_EQ(Run({"export", "--format", "stardict", First, again}).Status, 0);
  EXPECT_NE(Shell("sdcv -n -e --utf8-output --data-dir " + Quote(again) + " Xem")
                .find("-->Xem\n\nsee <a href=\"bword://Apple\">Apple</a> too\n"),
            std::string::npos)
      << Read(Root + "/peer.out");
  EXPECT_EQ(lookup("Xem"), "see {Apple} too");
  EXPECT_NE(sdcv("Thụt").find("white-space:pre-wrap\">  two spaces<br>    four spaces"), std::string::npos);
}

TEST_F(ExportFormats, AnExistingFileIsNeverReplaced) {
  const std::string folder = Sample(), out = Out("sd");
  Write(out + "/Từ điển thử.idx", "mine");
  TRun r = Run({"export", "--format", "stardict", folder, out});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Từ điển thử.idx: exists already; it is not replaced; nothing was written"), std::string::npos)
      << r.Err;
  EXPECT_EQ(Read(out + "/Từ điển thử.idx"), "mine");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Từ điển thử.idx"});
}

TEST_F(ExportFormats, WrongUsageIsRefusedWithItsReason) {
  const std::string folder = Sample();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"export", folder, Root}, "the tsv format writes to stdout and takes no OUTDIR"},
      {{"export", "--format", "xdxf", folder}, "unknown format \"xdxf\""},
      {{"export", "--format"}, "--format needs tsv, stardict or dictd"},
      {{"export", "--format", "dictd", "--rich", folder}, "--rich is for the tsv format"},
      {{"export", "--format", "dictd"}, "export needs FOLDER"},
  };
  for (const auto& [args, message] : cases) {
    TRun r = Run(args);
    EXPECT_EQ(r.Status, 2) << message;
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
  }
  TRun missing = Run({"export", "--format", "dictd", folder, Root + "/nowhere"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("nowhere"), std::string::npos) << missing.Err;
  EXPECT_FALSE(fs::exists(Root + "/nowhere"));
}

// A dictionary whose "Formated" setting renders its marked texts exports them as they
// look: HTML for StarDict, plain text without the marks for dictd. Without the setting
// they are plain texts as they stand, marks and all.
TEST_F(ExportFormats, MarkedTextsExportAsTheyLook) {
  const std::string folder = Sample("nhà\t*nhà \\n-house \\n/home \n"), marked = Root + "/marked.ini";
  Write(marked, "[Tho]\nFormated=1\n");
  struct TCase {
    std::string Format;
    bool Formated;
  };
  for (const TCase& c : {TCase{"stardict", true}, TCase{"dictd", true}, TCase{"stardict", false}}) {
    SCOPED_TRACE(c.Format + (c.Formated ? " Formated=1" : " Formated=0"));
    const std::string out = Out(c.Format + (c.Formated ? "1" : "0"));
    std::vector<std::string> args = {"export", "--format", c.Format, folder, out};
    if (c.Formated) args.insert(args.begin(), {"--settings", marked});
    TRun r = Run(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string texts = Shell("gzip -dc " + Quote(out + "/Từ điển thử.dict.dz"));
    EXPECT_NE(texts.find("house"), std::string::npos) << texts;
    if (!c.Formated) {
      EXPECT_NE(texts.find("m*nhà \n-house \n/home"), std::string::npos) << texts;
      continue;
    }
    EXPECT_EQ(texts.find("*nhà"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("-house"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("/home"), std::string::npos) << texts;
    if (c.Format == "stardict") {
      EXPECT_NE(texts.find("h<"), std::string::npos) << texts;
    }
  }
}

// The spellings of a word that an import joined into one entry ("Glade" and "glade")
// are each found in StarDict: the others are synonyms of the entry.
TEST_F(ExportFormats, JoinedSpellingsAreStarDictSynonyms) {
  const std::string one = "Glade \\Glade\\, n. An open passage.\n", two = "glade \\glade\\ n. A kite.\n";
  Write(Root + "/g.dict", one + two);
  Write(Root + "/g.index", "glade\tA\t" + Base64Number(one.size()) + "\tGlade\nglade\t" + Base64Number(one.size()) +
                               "\t" + Base64Number(two.size()) + "\n");
  const std::string folder = Root + "/+Tho", out = Out("sd");
  ASSERT_EQ(Run({"create", folder, "Từ điển thử"}).Status, 0);
  ASSERT_EQ(Run({"import", folder, Root + "/g.index"}).Status, 0);
  TRun r = Run({"export", "--format", "stardict", folder, out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find(".syn\n"), std::string::npos) << r.Out;
  const std::string syn = Read(out + "/Từ điển thử.syn");
  EXPECT_EQ(syn.substr(0, 6), std::string("glade\0", 6));
  if (!Installed("sdcv")) GTEST_SKIP() << "sdcv is not installed (apt install sdcv)";
  for (const std::string word : {"Glade", "glade"}) {
    const std::string found = Shell("sdcv -n -e --utf8-output --data-dir " + Quote(out) + " " + word);
    EXPECT_NE(found.find("A kite."), std::string::npos) << word << "\n" << found;
  }
}

}  // namespace
}  // namespace tudien
