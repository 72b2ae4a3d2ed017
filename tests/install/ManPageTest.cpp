// The manual pages and the bash completion name the same commands, options and formats as
// the programs' --help, and the completion offers them, folders and importable files.
//
// A command's options are those of its usage line ("Usage: tudien-tool import [--quiet]
// ..."); the tool's own are those under "Options:" in `tudien-tool --help`, and --help.
// Other options a text names in passing (another program's, say) do not count.
#include "InstallFixture.h"

namespace tudien {
namespace {

const fs::path Source = TUDIEN_SOURCE_DIR;

std::string ToolHelp(const std::string& command = "") {
  const TRun help = RunCommand(Quote(TUDIEN_TOOL) + (command.empty() ? "" : " " + command) + " --help");
  EXPECT_EQ(help.Status, 0) << command;
  return help.Out;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The lines of a block of --help that begins with the line title and ends at a blank line.
std::vector<std::string> HelpBlock(const std::string& help, const std::string& title) {
  std::vector<std::string> block;
  std::istringstream lines(help);
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == title)
      in = true;
    else if (line.empty())
      in = false;
    else if (in)
      block.push_back(line);
  }
  return block;
}

// The commands that `tudien-tool --help` lists under "Commands:", each once.
std::vector<std::string> HelpCommands() {
  std::vector<std::string> commands;
  static const std::regex item(R"(^  ([a-z]+)( |$))");
  for (const std::string& line : HelpBlock(ToolHelp(), "Commands:"))
    if (std::smatch m;
        std::regex_search(line, m, item) && std::find(commands.begin(), commands.end(), m[1].str()) == commands.end())
      commands.push_back(m[1]);
  return commands;
}

std::set<std::string> ToolOptions() {
  std::string block;
  for (const std::string& line : HelpBlock(ToolHelp(), "Options:")) block += line + "\n";
  std::set<std::string> options = LongOptions(block);
  options.insert("--help");
  return options;
}

// The values a usage line gives --format ("--format tsv|stardict|dictd"), scdoc's marks
// left out.
std::set<std::string> FormatValues(std::string usage) {
  usage.erase(std::remove(usage.begin(), usage.end(), '*'), usage.end());
  std::set<std::string> values;
  std::smatch m;
  if (std::regex_search(usage, m, std::regex(R"(--format \[?([a-z]+(\|[a-z]+)*))"))) {
    std::istringstream names(m[1].str());
    for (std::string name; std::getline(names, name, '|');) values.insert(name);
  }
  return values;
}

// A manual page source: the text of each "# SECTION", and of each "## name" under
// COMMANDS, whose first line is the command's synopsis.
struct TManPage {
  std::map<std::string, std::string> Sections;
  std::vector<std::string> Commands;
  std::map<std::string, std::string> Synopsis;
  std::map<std::string, std::string> CommandText;
};

TManPage ReadManPage(const std::string& name) {
  TManPage page;
  std::istringstream lines(ReadAll(Source / "docs/man" / (name + ".1.scd")));
  std::string section, command;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("# ", 0) == 0) {
      section = line.substr(2);
      command.clear();
    } else if (line.rfind("## ", 0) == 0 && section == "COMMANDS") {
      command = line.substr(3);
      page.Commands.push_back(command);
    } else if (!command.empty()) {
      if (page.Synopsis[command].empty())
        page.Synopsis[command] = line;
      else
        page.CommandText[command] += line + "\n";
    } else {
      page.Sections[section] += line + "\n";
    }
  }
  return page;
}

// The completion's lists: commands="...", global="...", formats="..." and each
// `name) opts="..." ;;`.
struct TCompletion {
  std::vector<std::string> Commands;
  std::set<std::string> Global;
  std::map<std::string, std::set<std::string>> Options;
};

TCompletion ReadCompletion() {
  TCompletion c;
  const std::string text = ReadAll(Source / "data/completion/tudien-tool");
  std::smatch m;
  if (std::regex_search(text, m, std::regex(R"(commands="([^"]*)\")"))) {
    std::istringstream words(m[1].str());
    for (std::string w; words >> w;) c.Commands.push_back(w);
  }
  if (std::regex_search(text, m, std::regex(R"(global="([^"]*)\")"))) c.Global = LongOptions(m[1]);
  static const std::regex item(R"(\n\s*([a-z]+)\) opts="([^"]*)\")");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
    c.Options[(*it)[1]] = LongOptions((*it)[2]);
  return c;
}

TEST(ManPageTest, ToolPageAndCompletionNameTheCommandsOfHelp) {
  const std::vector<std::string> commands = HelpCommands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(ReadManPage("tudien-tool").Commands, commands);
  EXPECT_EQ(ReadCompletion().Commands, commands);
}

TEST(ManPageTest, ToolPageAndCompletionNameTheOptionsOfHelp) {
  const TManPage page = ReadManPage("tudien-tool");
  ASSERT_TRUE(page.Sections.count("OPTIONS"));
  const TCompletion completion = ReadCompletion();
  EXPECT_EQ(LongOptions(page.Sections.at("OPTIONS")), ToolOptions());
  EXPECT_EQ(completion.Global, ToolOptions());
  for (const std::string& command : HelpCommands()) {
    const std::string usage = FirstLine(ToolHelp(command));
    const std::set<std::string> options = LongOptions(usage);
    const std::string synopsis = page.Synopsis.count(command) ? page.Synopsis.at(command) : "";
    EXPECT_EQ(LongOptions(synopsis), options) << "tudien-tool(1), " << command << ": " << synopsis;
    EXPECT_EQ(FormatValues(synopsis), FormatValues(usage)) << "tudien-tool(1), " << command;
    // Each option is described, not only named in the synopsis.
    const std::set<std::string> described =
        LongOptions(page.CommandText.count(command) ? page.CommandText.at(command) : "");
    for (const std::string& option : options)
      EXPECT_TRUE(described.count(option)) << "tudien-tool(1), " << command << " " << option;
    EXPECT_EQ(completion.Options.count(command) ? completion.Options.at(command) : std::set<std::string>{}, options)
        << "completion, " << command;
  }
}

TEST(ManPageTest, ProgramPageNamesTheOptionsOfHelp) {
  const TRun help = RunCommand(Quote(TUDIEN_PROGRAM) + " --help");
  ASSERT_EQ(help.Status, 0) << help.Out;
  EXPECT_EQ(help.Out.rfind("Usage: tudien", 0), 0u) << help.Out;
  const TManPage page = ReadManPage("tudien");
  ASSERT_TRUE(page.Sections.count("OPTIONS"));
  EXPECT_EQ(LongOptions(page.Sections.at("OPTIONS")), LongOptions(FirstLine(help.Out)));
}

// The completion run by bash in a folder holding a dictionary and a few files.
class CompletionTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    fs::create_directories(Root / "+Poetry");
    fs::create_directories(Root / "other folder");
    for (const char* file : {"words.tsv", "notes.txt", "book.ifo", "book.index", "book.dict.dz", "picture.png"})
      std::ofstream(Root / file) << "x";
    std::ofstream(Root / "complete.sh") << "source \"$1\"; shift\n"
                                           "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n"
                                           "_tudien_tool\n"
                                           "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  }
  // The words offered for the last of words.
  std::set<std::string> Complete(const std::vector<std::string>& words) {
    std::string command = "cd " + Quote(Root.string()) + " && bash ./complete.sh " +
                          Quote((Source / "data/completion/tudien-tool").string()) + " tudien-tool";
    for (const std::string& w : words) command += " " + Quote(w);
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 0) << run.Out;
    std::set<std::string> offered;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) offered.insert(line);
    return offered;
  }
};

TEST_F(CompletionTest, OffersCommandsOptionsFormatsAndFolders) {
  const std::vector<std::string> commands = HelpCommands();
  const std::set<std::string> commandSet(commands.begin(), commands.end());
  EXPECT_EQ(Complete({""}), commandSet);
  EXPECT_EQ(Complete({"--"}), ToolOptions());
  EXPECT_EQ(Complete({"--settings", "x", ""}), commandSet);
  const std::set<std::string> folders = {"+Poetry", "other folder"};
  for (const std::string& command : commands) {
    const std::string usage = FirstLine(ToolHelp(command));
    std::set<std::string> options = LongOptions(usage);
    options.insert("--help");
    EXPECT_EQ(Complete({command, "--"}), options) << command;
    EXPECT_EQ(Complete({command, ""}), folders) << command;
    EXPECT_EQ(Complete({command, "+"}), std::set<std::string>{"+Poetry"}) << command;
    if (const std::set<std::string> formats = FormatValues(usage); !formats.empty()) {
      EXPECT_EQ(Complete({command, "--format", ""}), formats) << command;
      EXPECT_EQ(Complete({command, "--format", "x", "+"}), std::set<std::string>{"+Poetry"}) << command;
    }
  }
}

TEST_F(CompletionTest, OffersTheFilesAnImportReads) {
  EXPECT_EQ(Complete({"import", "+Poetry", ""}),
            (std::set<std::string>{"+Poetry", "other folder", "words.tsv", "notes.txt", "book.ifo", "book.index"}));
  EXPECT_EQ(Complete({"import", "+Poetry", "bo"}), (std::set<std::string>{"book.ifo", "book.index"}));
}

}  // namespace
}  // namespace tudien
