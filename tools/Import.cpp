#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"

namespace tudien::tool {

using namespace tudien::formats;

namespace {

struct TLine {
  std::size_t Number;
  TImportEntry Entry;
};

// A bar on stderr, redrawn when the percentage changes.
class TProgress {
 public:
  explicit TProgress(bool show) : FShow(show) {}
  void operator()(std::size_t done, std::size_t total) {
    if (!FShow || total == 0) return;
    int percent = static_cast<int>(done * 100 / total);
    if (percent == FLast) return;
    FLast = percent;
    std::string bar(static_cast<std::size_t>(percent / 4), '#');
    bar.resize(25, ' ');
    std::cerr << "\rimporting [" << bar << "] " << percent << "% (" << done << " of " << total << ")" << std::flush;
    if (done == total) std::cerr << '\n';
  }

 private:
  bool FShow;
  int FLast = -1;
};

}  // namespace

int ImportCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << "Usage: tudien-tool import [--quiet] FOLDER FILE.tsv\n"
                 "Adds the entries of FILE.tsv (\"-\" reads stdin) to the dictionary in FOLDER, as\n"
                 "their original texts. Each line is UTF-8: WORD, a TAB, the definition, with \\n\n"
                 "for a line break and \\\\ for a backslash. A definition beginning with {\\rtf is\n"
                 "stored as it stands; any other becomes plain text in one-byte VNI, or rich text\n"
                 "when a character does not fit that code. Lines that cannot be stored, and words\n"
                 "equal to an earlier line or to an entry already there, are reported and skipped.\n"
                 "The import is all or nothing: interrupted at any point, the dictionary keeps\n"
                 "exactly the entries it had. A progress bar shows when stderr is a terminal;\n"
                 "--quiet leaves it out there too. Lines may end in LF, CR LF or CR; decomposed\n"
                 "letters are composed and a byte-order mark on the first line is dropped.\n"
                 "ASCII @ ^ ` { | } ~ have no byte in the one-byte code (it keeps capitals there):\n"
                 "a definition holding one is stored as rich text, a word holding one is skipped.\n"
                 "\n"
                 "Plain definitions and the program's \"Formated\" setting: with Formated=1 the\n"
                 "program shows plain text as marked text. Each line then begins with a mark\n"
                 "('*' headword or sense, '-' bullet, '/' sub-bullet; any other first character\n"
                 "continues the paragraph and is not shown) and its last character is not shown,\n"
                 "as the dictionaries' own texts end each line with a space. Write such a\n"
                 "definition as, for example: *nhà \\n-house \\n-home \n"
                 "With Formated=0 (the default) plain text is shown as it stands.\n";
    return ExitOk;
  }
  TArgs args;
  bool quiet = false;
  for (const std::string& a : argsIn) {
    if (a == "--quiet" || a == "-q")
      quiet = true;
    else
      args.push_back(a);
  }
  if (args.size() != 2) {
    Error("import needs FOLDER and FILE.tsv; see tudien-tool import --help");
    return ExitUsage;
  }
  const std::string& folder = args[0];
  const std::string& file = args[1];
  std::ifstream in;
  if (file != "-") {
    in.open(file, std::ios::binary);
    if (!in) {
      Error(file + ": cannot be read");
      return ExitFailure;
    }
  }
  std::istream& input = file == "-" ? std::cin : in;
  if (!OpenFolder(folder)) return ExitFailure;

  std::vector<TLine> lines;
  std::string line, word, text, why;
  int skippedLines = 0;
  auto skip = [&](std::size_t number, const std::string& reason) {
    std::cerr << file << ":" << number << ": " << reason << ", skipped\n";
    ++skippedLines;
  };
  for (std::size_t number = 1; ReadLine(input, line); ++number) {
    // A byte-order mark, as some editors write, is no part of the first word.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (line.empty()) continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      skip(number, "no TAB between word and definition");
      continue;
    }
    if (!WordToStore(Unescape(std::string_view(line).substr(0, tab)), word, why) ||
        !TextToStore(Unescape(std::string_view(line).substr(tab + 1)), text, why)) {
      skip(number, why);
      continue;
    }
    if (text.size() > static_cast<std::size_t>(BufferSize())) {
      skip(number, "definition longer than the buffer size " + std::to_string(BufferSize()));
      continue;
    }
    TLine l{number, {word, text, !text.empty()}};
    lines.push_back(std::move(l));
  }
  if (input.bad()) {
    Error(file + ": read error");
    CloseDictionary();
    return ExitFailure;
  }

  // Sorted once; of words the collation finds equal, the first line wins.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TLine& a, const TLine& b) { return CompareVnText(a.Entry.Word, b.Entry.Word) == '<'; });
  std::vector<TImportEntry> entries;
  std::vector<std::size_t> numbers;
  entries.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!entries.empty() && CompareVnText(entries.back().Word, lines[i].Entry.Word) == '=') {
      std::size_t first = numbers.back();
      skip(lines[i].Number, "duplicate of line " + std::to_string(first));
      continue;
    }
    entries.push_back(std::move(lines[i].Entry));
    numbers.push_back(lines[i].Number);
  }
  lines.clear();

  // A bar only on a terminal; a file or a pipe gets the summary alone.
  TProgress progress(!quiet && isatty(STDERR_FILENO));
  std::vector<TImportSkipped> skipped;
  bool ok = ImportEntries(entries, skipped, std::ref(progress));
  for (const TImportSkipped& s : skipped) {
    const char* reason = s.Reason == TImportSkip::Duplicate ? "word already in the dictionary"
                         : s.Reason == TImportSkip::TooLong ? "definition longer than the buffer size"
                                                            : "word cannot be stored";
    skip(numbers[s.Entry], reason);
  }
  CloseDictionary();
  if (!ok) {
    Error(StoreFailureText(folder) + "; the import failed and the dictionary is unchanged");
    return ExitFailure;
  }
  std::cerr << "imported " << entries.size() - skipped.size() << " entries";
  if (skippedLines) std::cerr << ", skipped " << skippedLines << " lines";
  std::cerr << '\n';
  return ExitOk;
}

}  // namespace tudien::tool
