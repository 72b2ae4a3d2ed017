#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "TsvFormat.h"
#include "store/dictools.h"

namespace tudien::tool {

// One entry as a line of the import format; false when its text is damaged.
bool WriteEntryLine(int index, std::string& out) {
  const char* w = ReadWord(index);
  out = Escape(WordFromStore(w ? w : ""));
  out += '\t';
  try {
    bool inRange;
    if (const char* t = ReadEntryText(index, inRange)) out += Escape(TextFromStore(t));
  } catch (const EBZip2Error& e) {
    Error("entry " + std::to_string(index) + ": text does not decompress (" + e.what() + ")");
    out += '\n';
    return false;
  }
  out += '\n';
  return true;
}

int ExportCommand(const TArgs& args) {
  if (WantsHelp(args)) {
    std::cout << "Usage: tudien-tool export FOLDER\n"
                 "Writes every entry of the dictionary in FOLDER to stdout, in index order and in\n"
                 "import's format, so that export then import gives the same entries. Rich text\n"
                 "is written as it is stored.\n";
    return ExitOk;
  }
  if (args.size() != 1) {
    Error("export needs FOLDER; see tudien-tool export --help");
    return ExitUsage;
  }
  if (!OpenFolder(args[0])) return ExitFailure;
  int result = ExitOk;
  std::string line;
  for (int i = 0; i < EntryCount(); ++i) {
    if (!WriteEntryLine(i, line)) result = ExitFailure;
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  CloseDictionary();
  if (std::fflush(stdout) != 0) {
    Error("cannot write the output");
    return ExitFailure;
  }
  return result;
}

}  // namespace tudien::tool
