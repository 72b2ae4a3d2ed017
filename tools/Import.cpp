/*
 * Runs the import command in two stages. First, StageImport reads the source and keeps each text
 * compressed in a stage file in the dictionary's folder. Then ImportStaged copies those blocks
 * into the dictionary through ImportBlocks. The stage must be opened before StageImport runs, and
 * the reader is dropped before the store stage begins. Skips from both stages share one counter
 * and one reporting rule. A progress bar runs for each stage, and the command ends with a summary
 * line.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "Tool.h"
#include "formats/ImportSource.h"
#include "store/BZip2Block.h"
#include "store/Dictionary.h"

namespace tudien::tool {

using namespace tudien::formats;

namespace {

// A bar on stderr, redrawn when the percentage changes; a count when the total is not
// known.
class TProgress {
 public:
  // FShow set to false makes every call do nothing.
  TProgress(bool show, const char* label) : FShow(show), FLabel(label) {}
  void operator()(std::size_t done, std::size_t total) {
    if (!FShow) return;
    // An unknown total (zero), or a count that has passed the total, falls back to a running
    // count.
    if (total == 0 || done > total) {
      // The count is redrawn once per thousand entries: at done 2500 FLast becomes 2, and the next
      // redraw comes at 3000. Because FLast starts at -1, the first call always draws.
      if (static_cast<long long>(done / 1000) == FLast) return;
      FLast = static_cast<long long>(done / 1000);
      std::cerr << "\r" << FLabel << " " << done << " entries" << std::flush;
      return;
    }
    // The bar is redrawn only when the whole percentage changes, for example 37 of 200 gives 18.
    int percent = static_cast<int>(done * 100 / total);
    if (percent == FLast) return;
    FLast = percent;
    // One '#' stands for each 4 percent, padded to 25 columns, so 18% gives 4 '#' and 21 spaces.
    std::string bar(static_cast<std::size_t>(percent / 4), '#');
    bar.resize(25, ' ');
    std::cerr << "\r" << FLabel << " [" << bar << "] " << percent << "% (" << done << " of " << total << ")"
              << std::flush;
    // At completion the bar's line is ended, so later output starts on a fresh line.
    if (done == total) std::cerr << '\n';
  }
  // Ends a count's line.
  void Done() {
    // A newline is written only if something was drawn. After that, the object stays silent.
    if (FShow && FLast >= 0) std::cerr << '\n';
    FLast = -1;
    FShow = false;
  }

 private:
  bool FShow;
  const char* FLabel;
  // The last percentage or thousand drawn; -1 means nothing has been drawn yet.
  long long FLast = -1;
};

// A stage of blocks as the store keeps them: each text its own bzip2 stream.
TFileStage StoreStage() {
  // Each text is compressed alone with CompressBlock, and the size argument is ignored.
  return TFileStage([](std::string_view text, std::size_t) { return CompressBlock(text); },
                    [](std::string_view block, std::size_t size) {
                      std::string text;
                      // A block that fails to decompress throws an error, so a damaged stage stops
                      // the import instead of giving a wrong text.
                      if (!DecompressBlock(block, text, size, size)) throw EBZDecompressionError(-7);
                      return text;
                    });
}

// The staged entries into the dictionary, their blocks copied from the stage.
bool ImportStaged(TDictionary& dict, TFileStage& stage, const TStagedImport& staged,
                  std::vector<TImportSkipped>& skipped, const std::function<void(std::size_t, std::size_t)>& progress) {
  std::vector<TBlockEntry> entries;
  entries.reserve(staged.Entries.size());
  // The list matches staged.Entries index for index, so the callback's i leads back to the staged
  // entry. A Block of zero passes false.
  for (const TStagedEntry& e : staged.Entries) entries.push_back({e.Word, e.TextSize, e.Block != 0});
  std::string why;
  return dict.ImportBlocks(
      entries,
      [&](std::size_t i, std::string& block) {
        const TStagedEntry& e = staged.Entries[i];
        if (stage.Read(e.Offset, e.Block, block, why)) return true;
        // On a failed read, errno carries the stage's last system error back to ImportBlocks.
        errno = stage.LastErrno();
        return false;
      },
      stage.Path(), skipped, progress);
}

constexpr const char* Help =
    "Usage: tudien-tool import [--format tsv|stardict|dictd] [--verbose] [--quiet] FOLDER FILE\n"
    "Adds the entries of FILE to the dictionary in FOLDER, as their original texts. The\n"
    "format follows the file's name: NAME.ifo is StarDict (beside it NAME.idx or\n"
    "NAME.idx.gz, NAME.dict or NAME.dict.dz, and NAME.syn if there is one), NAME.index is\n"
    "dictd (beside NAME.dict.dz or NAME.dict), anything else is TSV (\"-\" reads stdin);\n"
    "--format names it instead.\n"
    "\n"
    "StarDict and dictd: plain text stays plain when every character fits the one-byte\n"
    "VNI code; HTML, Pango markup and XDXF become rich text, keeping bold, italic,\n"
    "underline, colour, line breaks and lists; a phonetic field is a line in [brackets].\n"
    "Pictures, sounds and other data are counted as resources, not imported. Each synonym\n"
    "becomes an entry pointing to its headword. Entries whose words the collation finds\n"
    "equal (\"Apple\" and \"apple\") become one, their texts a blank line apart, each\n"
    "headed by its own headword when the headwords differ. Entries whose word the\n"
    "one-byte code cannot hold, or whose text is longer than the dictionary's BufferSize,\n"
    "are skipped: the first five are named with their place, word and reason, and\n"
    "--verbose names every one. A summary ends the import: imported N entries, merged M,\n"
    "skipped K, resources R.\n"
    "\n"
    "TSV: each line is UTF-8: WORD, a TAB, the definition, with \\n for a line break and\n"
    "\\\\ for a backslash. A definition beginning with {\\rtf is stored as it stands;\n"
    "any other becomes plain text in one-byte VNI, or rich text when a character does not\n"
    "fit that code. Lines that cannot be stored, and words equal to an earlier line or to\n"
    "an entry already there, are reported and skipped. Lines may end in LF, CR LF or CR;\n"
    "decomposed letters are composed and a byte-order mark on the first line is dropped.\n"
    "ASCII @ ^ ` { | } ~ have no byte in the one-byte code (it keeps capitals there):\n"
    "a definition holding one is stored as rich text, a word holding one is skipped.\n"
    "\n"
    "The import is all or nothing: interrupted at any point, or stopped by a damaged\n"
    "file, the dictionary keeps exactly the entries it had. A progress bar shows when\n"
    "stderr is a terminal; --quiet leaves it out there too.\n"
    "\n"
    "Plain definitions and the program's \"Formated\" setting: with Formated=1 the\n"
    "program shows plain text as marked text. Each line then begins with a mark\n"
    "('*' headword or sense, '-' bullet, '/' sub-bullet; any other first character\n"
    "continues the paragraph and is not shown) and its last character is not shown,\n"
    "as the dictionaries' own texts end each line with a space. Write such a\n"
    "definition as, for example: *nhà \\n-house \\n-home \n"
    "With Formated=0 (the default) plain text is shown as it stands.\n";

}  // namespace

int ImportCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << Help;
    return ExitOk;
  }
  TArgs args;
  bool quiet = false, verbose = false;
  std::optional<TSourceFormat> format;
  for (std::size_t i = 0; i < argsIn.size(); ++i) {
    const std::string& a = argsIn[i];
    if (a == "--quiet" || a == "-q") {
      quiet = true;
    } else if (a == "--verbose" || a == "-v") {
      verbose = true;
    } else if (a == "--format" || a.starts_with("--format=")) {
      // "--format=" is 9 characters long. A bare --format at the end passes an empty name to
      // ParseFormatName.
      std::string name = a == "--format" ? (i + 1 < argsIn.size() ? argsIn[++i] : std::string()) : a.substr(9);
      format = ParseFormatName(name);
      if (!format) {
        Error("--format takes tsv, stardict or dictd, not \"" + name + "\"");
        return ExitUsage;
      }
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 2) {
    Error("import needs FOLDER and FILE; see tudien-tool import --help");
    return ExitUsage;
  }
  const std::string& folder = args[0];
  const std::string& file = args[1];
  // A format named on the command line takes precedence over the one guessed from the file name.
  if (!format) format = FormatOfFileName(file);
  const bool tsv = *format == TSourceFormat::Tsv;
  std::string error;
  // The source is opened before the dictionary, so a file that cannot be opened fails before
  // OpenFolder is called.
  std::unique_ptr<TSourceReader> reader = OpenSource(file, *format, error);
  if (!reader) {
    Error(error);
    return ExitFailure;
  }
  const std::shared_ptr<TDictionary> dict = OpenFolder(folder);
  if (!dict) return ExitFailure;

  // TSV has always named each line it leaves out; other files may skip thousands, so
  // only the first few are named unless --verbose lists them all.
  constexpr std::size_t NamedSkips = 5;
  std::size_t skippedCount = 0;
  // Every skip is counted. A skip is named when the source is TSV or --verbose is given, and
  // otherwise only the first five are named.
  auto skip = [&](const std::string& place, const std::string& reason) {
    ++skippedCount;
    if (tsv || verbose || skippedCount <= NamedSkips) std::cerr << place << ": " << reason << ", skipped\n";
  };
  // With 8 skips from a non-TSV source and no --verbose, this writes "3 more skipped entries are
  // not named".
  auto sayUnnamed = [&] {
    if (!tsv && !verbose && skippedCount > NamedSkips)
      std::cerr << (skippedCount - NamedSkips) << " more skipped "
                << (skippedCount - NamedSkips == 1 ? "entry is" : "entries are") << " not named; --verbose lists "
                << (skippedCount - NamedSkips == 1 ? "it" : "them") << '\n';
  };
  // The bar needs stderr to be a terminal and no --quiet.
  const bool bar = !quiet && isatty(STDERR_FILENO);
  TProgress reading(bar, "reading");
  // The texts wait, compressed, in a file of the dictionary's folder until the store
  // takes them: memory holds a batch of the source at a time, not the whole of it.
  TFileStage stage = StoreStage();
  TStagedImport staged;
  // Because of the &&, StageImport runs only if the stage opened. The progress callback always
  // returns true, so reading never stops early.
  bool ok = stage.Open(dict->Folder(), error) &&
            StageImport(
                *reader, static_cast<std::size_t>(dict->BufferSize()), stage, staged, error,
                [&](std::size_t done, std::size_t total) {
                  reading(done, total);
                  return true;
                },
                [&](const TReadProblem& p) { skip(p.Place, p.What); }, true);
  // The count's line is ended before notes or errors are written.
  reading.Done();
  reader.reset();
  // Notes are printed even when staging failed.
  for (const TReadProblem& note : staged.Notes) std::cerr << note.Place << ": " << note.What << '\n';
  if (!ok) {
    Error(error + "; nothing was imported and the dictionary is unchanged");
    return ExitFailure;
  }

  // A bar only on a terminal; a file or a pipe gets the summary alone.
  TProgress progress(bar, "importing");
  std::vector<TImportSkipped> skipped;
  // std::ref makes the std::function update this TProgress itself, not a copy, so its FLast and
  // its Done state stay shared.
  ok = ImportStaged(*dict, stage, staged, skipped, std::ref(progress));
  for (const TImportSkipped& s : skipped) {
    // Any reason other than Duplicate or TooLong is reported as a word that cannot be stored.
    const char* reason = s.Reason == TImportSkip::Duplicate ? "word already in the dictionary"
                         : s.Reason == TImportSkip::TooLong ? "definition longer than the buffer size"
                                                            : "word cannot be stored";
    // s.Entry indexes staged.Entries, and PlaceOf gives that entry's place in the source.
    skip(staged.PlaceOf(staged.Entries[s.Entry]), reason);
  }
  dict->Close();
  if (!ok) {
    // LastError is read after Close.
    Error(StoreFailureText(folder, dict->LastError()) + "; the import failed and the dictionary is unchanged");
    return ExitFailure;
  }
  // Only the store's skips are subtracted, because skips made while reading never reached
  // staged.Entries: 100 staged with 3 skipped gives 97.
  std::size_t imported = staged.Entries.size() - skipped.size();
  auto counted = [](std::size_t n, const char* one, const char* more) {
    return std::to_string(n) + " " + (n == 1 ? one : more);
  };
  // This runs after the skips of both stages have been counted.
  sayUnnamed();
  if (tsv) {
    std::cerr << "imported " << counted(imported, "entry", "entries");
    // For TSV, skips are counted as lines.
    if (skippedCount) std::cerr << ", skipped " << counted(skippedCount, "line", "lines");
    std::cerr << '\n';
  } else {
    // Merged and resources come from the staging step.
    std::cerr << "imported " << counted(imported, "entry", "entries") << ", merged " << staged.Merged << ", skipped "
              << skippedCount << ", resources " << staged.Resources << '\n';
  }
  return ExitOk;
}

}  // namespace tudien::tool
