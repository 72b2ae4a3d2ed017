// The manual pages and the bash completion name the same commands and options as the
// programs' --help, and the completion offers them, folders and importable files.
#include "InstallFixture.h"

namespace tudien {
namespace {

const fs::path Source = TUDIEN_SOURCE_DIR;

std::string ToolHelp(const std::string& command = "") {
  const TRun help = RunCommand(Quote(TUDIEN_TOOL) + (command.empty() ? "" : " " + command) + " --help");
  EXPECT_EQ(help.Status, 0) << command;
  return help.Out;
}

// The commands that `tudien-tool --help` lists under "Commands:".
std::vector<std::string> HelpCommands() {
  std::vector<std::string> commands;
  std::istringstream lines(ToolHelp());
  bool in = false;
  static const std::regex item(R"(^  ([a-z]+) )");
  for (std::string line; std::getline(lines, line);) {
    if (line == "Commands:")
      in = true;
    else if (line.empty())
      in = false;
    else if (std::smatch m; in && std::regex_search(line, m, item))
      commands.push_back(m[1]);
  }
  return commands;
}

// A manual page source: the text of each "# SECTION", and of each "## name" under COMMANDS.
struct TManPage {
  std::map<std::string, std::string> Sections;
  std::vector<std::string> Commands;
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
      page.CommandText[command] += line + "\n";
    } else {
      page.Sections[section] += line + "\n";
    }
  }
  return page;
}

// The completion's lists: commands="...", global="..." and each `name) opts="..." ;;`.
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
  const std::set<std::string> global = LongOptions(ToolHelp());
  EXPECT_EQ(LongOptions(page.Sections.at("OPTIONS")), global);
  EXPECT_EQ(completion.Global, global);
  for (const std::string& command : HelpCommands()) {
    const std::set<std::string> options = LongOptions(ToolHelp(command));
    EXPECT_EQ(LongOptions(page.CommandText.count(command) ? page.CommandText.at(command) : ""), options)
        << "tudien-tool(1), " << command;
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
  EXPECT_EQ(LongOptions(page.Sections.at("OPTIONS")), LongOptions(help.Out));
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

TEST_F(CompletionTest, OffersCommandsOptionsFoldersAndFiles) {
  const std::vector<std::string> commands = HelpCommands();
  const std::set<std::string> commandSet(commands.begin(), commands.end());
  EXPECT_EQ(Complete({""}), commandSet);
  EXPECT_EQ(Complete({"--"}), LongOptions(ToolHelp()));
  EXPECT_EQ(Complete({"--settings", "x", ""}), commandSet);
  const std::set<std::string> folders = {"+Poetry", "other folder"};
  for (const std::string& command : commands) {
    std::set<std::string> options = LongOptions(ToolHelp(command));
    options.insert("--help");
    EXPECT_EQ(Complete({command, "--"}), options) << command;
    EXPECT_EQ(Complete({command, ""}), folders) << command;
    EXPECT_EQ(Complete({command, "+"}), std::set<std::string>{"+Poetry"}) << command;
  }
  EXPECT_EQ(Complete({"import", "+Poetry", ""}),
            (std::set<std::string>{"+Poetry", "other folder", "words.tsv", "notes.txt", "book.ifo", "book.index"}));
  EXPECT_EQ(Complete({"import", "+Poetry", "bo"}), (std::set<std::string>{"book.ifo", "book.index"}));
}

}  // namespace
}  // namespace tudien
