/*
 * Runs the search command. The pattern is put in loose form when --loose is given and then encoded
 * in the one-byte code, and the dictionary is opened read-only. Without --data, ScanWords matches
 * entry words. With --data, the search index is brought up to date by RefreshIndex and asked, and
 * ScanTexts reads every text when the index cannot be used. Matches and unreadable entries are
 * collected through TSearchHooks, or taken from the index. Unreadable entries are named on stderr
 * and make the exit status 1, and the matched words are written in chunks.
 */
#include <unistd.h>

#include <chrono>
#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/SearchIndex.h"
#include "search/SearchScan.h"
#include "store/Dictionary.h"
#include "vietnamese/LooseForm.h"
#include "vietnamese/Unicode.h"

namespace tudien::tool {

namespace {

// The refresh's progress on stderr, drawn only on a terminal.
class TIndexProgress {
 public:
  // show is whether stderr is a terminal, as the caller passes it.
  explicit TIndexProgress(bool show) : FShow(show) {}
  // When a bar was drawn, it ends its line so that later messages on stderr start on a line of
  // their own.
  ~TIndexProgress() {
    if (FDrawn) std::cerr << '\n';
  }
  void Show(int done, int total) {
    // A total of zero draws nothing and is never used as a divisor.
    if (!FShow || total <= 0) return;
    // The product is done in long long, so done * 100 cannot overflow int on large dictionaries.
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
    // The bar is redrawn only when the whole percent changes. FLast starts at -1, so the first
    // call draws even at 0%.
    if (percent == FLast) return;
    FLast = percent;
    FDrawn = true;
    // Each '#' stands for 4 percent, and the bar is padded to 25 characters: 50% gives 12 '#' and
    // 13 spaces.
    std::string bar(static_cast<std::size_t>(percent / 4), '#');
    bar.resize(25, ' ');
    // The carriage return sends the cursor back, so each drawing overwrites the last one on the
    // same line.
    std::cerr << "\rindexing [" << bar << "] " << percent << "% (" << done << " of " << total << ")" << std::flush;
  }

 private:
  bool FShow;
  bool FDrawn = false;
  int FLast = -1;
};

// Brings the index up to date; false when it cannot be used now.
bool RefreshIndex(search::TSearchIndex& index, TDictionary& dict) {
  TIndexProgress progress(isatty(STDERR_FILENO));
  // A step that does nothing met a failure or another writer's lock; a dictionary that
  // another program keeps changing is followed a few times, then scanned.
  int failures = 0, reopened = 0;
  // After 3 idle steps or 10 reopenings the loop gives up and returns false, and the caller then
  // scans instead.
  while (failures < 3 && reopened < 10) {
    // Each step is bounded at half a second, so the progress bar is updated between steps.
    const search::TRefreshProgress p = index.RefreshStep(std::chrono::milliseconds(500));
    if (p.Finished) return true;
    if (!index.Usable()) return false;
    // Reopening after a change is not counted as a failure, but it is limited by reopened.
    if (dict.Changed()) {
      if (!dict.Reopen()) return false;
      ++reopened;
      continue;
    }
    if (p.Total == 0) ++failures;
    progress.Show(p.Done, p.Total);
  }
  return false;
}

}  // namespace

int SearchCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << "Usage: tudien-tool search [--data] [--loose] FOLDER PATTERN\n"
                 "Prints the words of the entries that match PATTERN (UTF-8), one a line, in the\n"
                 "dictionary's order. '*' stands for any run of characters, '?' for one; capitals\n"
                 "match their small letters.\n"
                 "  --data   match the entries' texts (PATTERN anywhere in the text) instead of\n"
                 "           their words, through the search index in the cache folder\n"
                 "           ($XDG_CACHE_HOME/tudien), built or brought up to date first; a\n"
                 "           progress bar shows when stderr is a terminal\n"
                 "  --loose  ignore tones and marks as well: \"tieng viet\" finds \"tiếng Việt\"\n"
                 "An entry whose text cannot be read is named on stderr, and the exit status is\n"
                 "then 1.\n";
    return ExitOk;
  }
  bool data = false, loose = false;
  TArgs args;
  for (const std::string& a : argsIn) {
    if (a == "--data")
      data = true;
    else if (a == "--loose")
      loose = true;
    else if (a.size() > 1 && a[0] == '-' && args.empty()) {
      Error("search: unknown option " + a + "; see tudien-tool search --help");
      return ExitUsage;
    } else
      args.push_back(a);
  }
  // An empty PATTERN is wrong usage, just as a missing one is.
  if (args.size() != 2 || args[1].empty()) {
    Error("search needs FOLDER and PATTERN; see tudien-tool search --help");
    return ExitUsage;
  }
  const std::string& folder = args[0];
  // With --loose the pattern is brought to its loose form in UTF-8 before it is encoded. A
  // character missing from the one-byte code makes the pattern unusable.
  const TEncoded pattern = UnicodeToOneByte(DecodeUtf8(loose ? LooseFormUtf8(args[1]) : args[1]));
  if (!pattern.Ok()) {
    Error("\"" + args[1] + "\": the dictionary's code has no character " +
          EncodeUtf8(pattern.Unencodable.substr(0, 1)));
    return ExitUsage;
  }
  const std::shared_ptr<TDictionary> dict = OpenFolder(folder, TOpenMode::ReadOnly);
  if (!dict) return ExitFailure;
  // Plain texts read as the program shows them: marked text only where "Formated" says so.
  const TDictionarySettings& settings = dict->Settings();

  std::vector<int> found, unreadable;
  search::TSearchHooks hooks;
  // The hooks are used only by the scans; the index path fills found and unreadable directly.
  hooks.Match = [&found](int index) { found.push_back(index); };
  hooks.Unreadable = [&unreadable](int index) { unreadable.push_back(index); };
  bool ok = true;
  if (!data) {
    ok = search::ScanWords(*dict, pattern.Bytes, loose, hooks);
  } else {
    search::TSearchIndex index(*dict, settings);
    std::optional<std::vector<int>> indexed;
    // The index is asked only when it is usable and its refresh finished. An empty optional from
    // Search also falls back to the scan.
    if (index.Usable() && RefreshIndex(index, *dict)) indexed = index.Search(pattern.Bytes, loose);
    if (indexed) {
      found = std::move(*indexed);
      unreadable = index.LastUnreadable();
    } else {
      // The index's notice is shown before the slower scan begins.
      if (!index.Notice().empty()) Error(index.Notice());
      ok = search::ScanTexts(*dict, settings, pattern.Bytes, loose, hooks);
    }
  }
  // Only the scans report a dictionary that changed during the search.
  if (!ok) {
    Error(folder + ": the dictionary changed during the search");
    return ExitFailure;
  }
  // A text that could not be read may hold the pattern: the answer is not complete.
  int result = ExitOk;
  for (int i : unreadable) {
    // ReadWord may give null, and then the entry is named by its number alone.
    const char* word = dict->ReadWord(i);
    Error("entry " + std::to_string(i) + (word ? " (" + formats::WordFromStore(word) + ")" : std::string()) +
          ": the text cannot be read in full; entry not searched");
  }
  // One summary line follows the per-entry lines, with singular or plural wording, and sets the
  // exit status to 1.
  if (!unreadable.empty()) {
    const std::size_t n = unreadable.size();
    Error(folder + ": " + std::to_string(n) +
          (n == 1 ? " entry could not be read in full and was not searched"
                  : " entries could not be read in full and were not searched"));
    result = ExitFailure;
  }
  std::string out;
  for (int i : found) {
    // An entry whose word cannot be read is left out of the output without a message.
    if (const char* word = dict->ReadWord(i)) out += formats::WordFromStore(word) + '\n';
    // Past 64 KiB the buffer is written out and cleared, so memory does not grow with the number
    // of matches.
    if (out.size() > 65536) {
      if (!WriteOut(out)) result = ExitFailure;
      out.clear();
    }
  }
  // When WriteOut fails, FlushOut is not called, and the status is 1 either way.
  if (!WriteOut(out) || !FlushOut()) result = ExitFailure;
  dict->Close();
  return result;
}

}  // namespace tudien::tool
