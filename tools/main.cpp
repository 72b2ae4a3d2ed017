#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Tool.h"
#include "platform/Layout.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr const char* Usage =
    "Usage: tudien-tool COMMAND FOLDER [ARGUMENTS]\n"
    "Works on the dictionary in FOLDER (a folder of seven .dic files).\n"
    "\n"
    "Commands:\n"
    "  create FOLDER NAME         make FOLDER and a new, empty dictionary named NAME in it\n"
    "  import [--format tsv|stardict|dictd] [--verbose] FOLDER FILE\n"
    "                             add the entries of FILE (.ifo StarDict, .index dictd, else\n"
    "                             TSV; \"-\" reads stdin) as original texts\n"
    "  export FOLDER              write every entry to stdout in import's format\n"
    "  export --format stardict|dictd FOLDER [OUTDIR]\n"
    "                             write StarDict's or dictd's files into OUTDIR\n"
    "  lookup FOLDER WORD...      for each WORD the nearest entry, as a line of export\n"
    "                             (\"-\" reads the words from stdin, one a line)\n"
    "  lookup --shelf SHELF WORD...\n"
    "                             for each WORD the answers of every dictionary of SHELF\n"
    "  check FOLDER               report every problem of the dictionary's files\n"
    "  search FOLDER PATTERN      the words, or with its options the texts, that match\n"
    "                             PATTERN ('*' any run, '?' one character); see search --help\n"
    "\n"
    "Options:\n"
    "  --version                  print the version and exit\n"
    "  --settings FILE            the settings file (its [NAME] BufferSize=... sections);\n"
    "                             by default the program's: tudien.ini beside tudien-tool,\n"
    "                             or ~/.config/tudien/tudien.ini when its folder is read-only\n"
    "\n"
    "Lines of FILE.tsv are UTF-8: WORD, a TAB, then the definition, with \\n for a line\n"
    "break and \\\\ for a backslash. Exit status: 0 done, 1 failed or problems found,\n"
    "2 wrong usage. \"tudien-tool COMMAND --help\" tells more about one command.\n";

// The file a command works on, for a message: import's FILE, else the FOLDER.
std::string FileOf(const std::string& command, const tudien::tool::TArgs& args) {
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--format") {
      ++i;
      continue;
    }
    if (args[i].size() > 1 && args[i][0] == '-') continue;
    plain.push_back(args[i]);
  }
  if (plain.empty()) return "tudien-tool";
  if (command == "import" && plain.size() >= 2) return plain[1] == "-" ? "stdin" : plain[1];
  return plain[0];
}

int RunCommand(const std::string& command, const tudien::tool::TArgs& args) {
  using namespace tudien::tool;
  if (command == "create") return CreateCommand(args);
  if (command == "import") return ImportCommand(args);
  if (command == "export") return ExportCommand(args);
  if (command == "lookup") return LookupCommand(args);
  if (command == "check") return CheckCommand(args);
  if (command == "search") return SearchCommand(args);
  Error("unknown command \"" + command + "\"; see tudien-tool --help");
  return ExitUsage;
}

}  // namespace

int main(int argcIn, char** argvIn) {
  using namespace tudien::tool;
#ifdef SIGXFSZ
  // A file-size limit (a quota, ulimit -f) then fails the write with EFBIG, which names
  // the file as a full disk does, instead of ending the tool without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // The program's own settings file by the same layout rule, so that a dictionary's
  // BufferSize is the same for both; --settings names another, anywhere on the line.
  // The tool only reads them, so it makes no folders and copies nothing.
  const tudien::TLayout layout = tudien::ChooseLayout(tudien::FolderOf(tudien::ExecutablePath()));
  tudien::SetSettingsFileName(layout.SettingsFile);
  std::vector<char*> kept{argvIn[0]};
  for (int i = 1; i < argcIn; ++i) {
    const std::string_view a = argvIn[i];
    if (a == "--settings") {
      if (i + 1 >= argcIn) {
        Error("--settings needs FILE");
        return ExitUsage;
      }
      tudien::SetSettingsFileName(argvIn[++i]);
    } else if (a.starts_with("--settings=")) {
      tudien::SetSettingsFileName(std::string(a.substr(11)));
    } else {
      kept.push_back(argvIn[i]);
    }
  }
  const int argc = static_cast<int>(kept.size());
  char** argv = kept.data();
  if (argc >= 2 && !std::strcmp(argv[1], "--version")) {
    std::cout << "tudien-tool " << TUDIEN_VERSION << '\n';
    return ExitOk;
  }
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    (argc < 2 ? std::cerr : std::cout) << Usage;
    return argc < 2 ? ExitUsage : ExitOk;
  }
  std::string command = argv[1];
  TArgs args(argv + 2, argv + argc);
  try {
    return RunCommand(command, args);
  } catch (const std::bad_alloc&) {
    // Whatever a hostile file made the command hold: a message that names it, not an
    // abort.
    Error(FileOf(command, args) + ": not enough memory to " + command + " it; stopped");
    return ExitFailure;
  } catch (const std::system_error& e) {
    // Mostly a thread the system could not make (its stack is memory too, or a limit on
    // threads): EAGAIN.
    const bool memory = e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
    Error(FileOf(command, args) + ": " + (memory ? "not enough memory to " + command + " it (" : std::string("(")) +
          e.what() + "); stopped");
    return ExitFailure;
  }
}

