#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "TsvFormat.h"
#include "rtf/RtfDocument.h"
#include "store/dictools.h"

namespace tudien::tool {

// One entry as a line of the import format; false when its text is damaged. Rich text is
// written as the plain text it shows unless `rich` keeps it as stored.
bool WriteEntryLine(int index, std::string& out, bool rich) {
  const char* w = ReadWord(index);
  out = Escape(WordFromStore(w ? w : ""));
  out += '\t';
  try {
    bool inRange;
    if (const char* t = ReadEntryText(index, inRange)) {
      std::string text = TextFromStore(t);
      out += Escape(rich || !IsRichText(text) ? text : rtf::PlainText(rtf::ReadRtf(text)));
    }
  } catch (const EBZip2Error& e) {
    Error("entry " + std::to_string(index) + ": text does not decompress (" + e.what() + ")");
    out += '\n';
    return false;
  }
  out += '\n';
  return true;
}

bool WriteEntryLine(int index, std::string& out) { return WriteEntryLine(index, out, false); }

int ExportCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << "Usage: tudien-tool export [--rich] FOLDER\n"
                 "Writes every entry of the dictionary in FOLDER to stdout, in index order and in\n"
                 "import's format. Rich text is written as the plain text it shows; --rich writes\n"
                 "it as it is stored, so that export then import gives the same entries.\n";
    return ExitOk;
  }
  TArgs args;
  bool rich = false;
  for (const std::string& a : argsIn) {
    if (a == "--rich")
      rich = true;
    else
      args.push_back(a);
  }
  if (args.size() != 1) {
    Error("export needs FOLDER; see tudien-tool export --help");
    return ExitUsage;
  }
  if (!OpenFolder(args[0])) return ExitFailure;
  int result = ExitOk;
  std::string line;
  for (int i = 0; i < EntryCount(); ++i) {
    if (!WriteEntryLine(i, line, rich)) result = ExitFailure;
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
