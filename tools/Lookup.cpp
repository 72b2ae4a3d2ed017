#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "store/dictools.h"

namespace tudien::tool {

using namespace tudien::formats;

bool WriteEntryLine(int index, std::string& out);

int LookupCommand(const TArgs& args) {
  if (WantsHelp(args)) {
    std::cout << "Usage: tudien-tool lookup FOLDER WORD...\n"
                 "For each WORD (UTF-8), one line with the nearest entry: the entry of that word,\n"
                 "else the first entry that begins with it, else the one just before where it would\n"
                 "stand. The line is the entry's word, a TAB and its text, in export's format.\n"
                 "A WORD of \"-\" reads the words from stdin, one a line.\n";
    return ExitOk;
  }
  if (args.size() < 2) {
    Error("lookup needs FOLDER and at least one WORD; see tudien-tool lookup --help");
    return ExitUsage;
  }
  if (!OpenFolder(args[0], TOpenMode::ReadOnly)) return ExitFailure;
  int result = ExitOk;
  std::string key, why, line;
  auto lookup = [&](const std::string& word) {
    if (EntryCount() == 0) {
      Error(args[0] + ": the dictionary has no entries");
      result = ExitFailure;
      return;
    }
    if (!WordToStore(word, key, why)) {
      Error("\"" + word + "\": " + why);
      result = ExitFailure;
      return;
    }
    bool found;
    if (!WriteEntryLine(FindWord(key, found), line))
      result = ExitFailure;
    else if (!WriteOut(line))
      result = ExitFailure;
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-") {
      std::string w;
      while (ReadLine(std::cin, w)) {
        if (!w.empty()) lookup(w);
      }
    } else {
      lookup(args[i]);
    }
  }
  CloseDictionary();
  if (!FlushOut() || !WriteOut({})) result = ExitFailure;
  return result;
}

}  // namespace tudien::tool
