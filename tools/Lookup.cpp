#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "search/SearchScan.h"
#include "store/Dictionary.h"

namespace tudien::tool {

using namespace tudien::formats;

bool WriteEntryLine(TDictionary& dict, int index, std::string& out);

int LookupCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << "Usage: tudien-tool lookup [--exact] FOLDER WORD...\n"
                 "For each WORD (UTF-8), one line with the nearest entry: the entry of that word,\n"
                 "else one equal to it but for capitals, else the first entry that begins with it,\n"
                 "else the one just before where it would stand. The line is the entry's word, a\n"
                 "TAB and its text, in export's format.\n"
                 "A WORD of \"-\" reads the words from stdin, one a line.\n"
                 "  --exact  print only the entries equal to WORD but for capitals (all of them, in\n"
                 "           the dictionary's order); a WORD without one prints nothing, is named\n"
                 "           on stderr, and the exit status is 1\n";
    return ExitOk;
  }
  TArgs args;
  bool exact = false;
  for (const std::string& a : argsIn) {
    if (a == "--exact" && args.empty())
      exact = true;
    else if (a.size() > 1 && a[0] == '-' && args.empty()) {
      Error("lookup: unknown option " + a + "; see tudien-tool lookup --help");
      return ExitUsage;
    } else
      args.push_back(a);
  }
  if (args.size() < 2) {
    Error("lookup needs FOLDER and at least one WORD; see tudien-tool lookup --help");
    return ExitUsage;
  }
  const std::shared_ptr<TDictionary> dict = OpenFolder(args[0], TOpenMode::ReadOnly);
  if (!dict) return ExitFailure;
  int result = ExitOk;
  std::string key, why, line;
  auto lookup = [&](const std::string& word) {
    if (dict->EntryCount() == 0) {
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
    const int nearest = dict->FindWord(key, found);
    const std::vector<int> equal = search::EntriesEqualButForCase(*dict, key);
    const std::vector<int> shown = exact ? equal : std::vector<int>{found || equal.empty() ? nearest : equal.front()};
    if (shown.empty()) {
      Error("\"" + word + "\": no entry of that word");
      result = ExitFailure;
    }
    for (int index : shown) {
      if (!WriteEntryLine(*dict, index, line) || !WriteOut(line)) result = ExitFailure;
    }
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-") {
      // No word is longer than a line of this; input without line ends must not
      // fill memory.
      constexpr std::size_t maxWordLine = 64 * 1024;
      std::string w;
      std::size_t lineNumber = 0;
      bool tooLong = false;
      while (ReadLine(std::cin, w, maxWordLine, &tooLong)) {
        ++lineNumber;
        if (!w.empty()) lookup(w);
      }
      if (tooLong) {
        Error("stdin:" + std::to_string(lineNumber + 1) + ": the line is longer than the limit of " +
              std::to_string(maxWordLine) + " bytes for a word; the words after it are not looked up");
        result = ExitFailure;
      }
    } else {
      lookup(args[i]);
    }
  }
  dict->Close();
  if (!FlushOut() || !WriteOut({})) result = ExitFailure;
  return result;
}

}  // namespace tudien::tool
