#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "rtf/RtfDocument.h"
#include "store/dictools.h"

namespace tudien::tool {

using namespace tudien::formats;

// One entry as a line of the import format. False, with the reason on stderr and
// nothing in out, when its word or its text cannot be read in full: an empty field in
// place of unreadable data would pass for a real entry. Rich text is written as the
// plain text it shows unless `rich` keeps it as stored.
bool WriteEntryLine(int index, std::string& out, bool rich) {
  out.clear();
  const std::string where = "entry " + std::to_string(index);
  const char* w = ReadWord(index);
  if (!w) {
    Error(where + ": the word cannot be read; entry left out");
    return false;
  }
  std::string line = Escape(WordFromStore(w));
  line += '\t';
  try {
    const char* t;
    switch (ReadEntryTextState(index, t)) {
      case TTextState::Text: {
        std::string text = TextFromStore(t);
        line += Escape(rich || !IsRichText(text) ? text : rtf::PlainText(rtf::ReadRtf(text)));
        break;
      }
      case TTextState::None:
        break;
      case TTextState::TooLong:
        Error(where + ": the text is longer than the buffer size " + std::to_string(BufferSize()) +
              "; entry left out");
        return false;
      case TTextState::Unreadable:
        Error(where + ": the text lies outside its file or cannot be read; entry left out");
        return false;
    }
  } catch (const EBZip2Error& e) {
    Error(where + ": the text does not decompress (" + e.what() + "); entry left out");
    return false;
  }
  out = std::move(line) + '\n';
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
  if (!OpenFolder(args[0], TOpenMode::ReadOnly)) return ExitFailure;
  int result = ExitOk;
  int unreadable = 0;
  std::string line;
  for (int i = 0; i < EntryCount(); ++i) {
    if (!WriteEntryLine(i, line, rich)) {
      ++unreadable;
      continue;
    }
    if (!WriteOut(line)) break;
  }
  CloseDictionary();
  if (!FlushOut() || !WriteOut({})) result = ExitFailure;
  if (unreadable > 0) {
    Error(args[0] + ": " + std::to_string(unreadable) + (unreadable == 1 ? " entry" : " entries") +
          " could not be read in full and were left out");
    result = ExitFailure;
  }
  return result;
}

}  // namespace tudien::tool
