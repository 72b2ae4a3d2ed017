/*
 * Runs the lookup command, for one dictionary folder or, with --shelf, for every dictionary of a
 * shelf. ForEachWord feeds each word, from the arguments or from stdin, to one lookup closure. The
 * closure turns the word into its stored form and writes the chosen entries as export lines. A bad
 * word, a dictionary that cannot be read or output that cannot be written only sets the exit
 * status to ExitFailure, and the remaining words are still looked up. Output is flushed once at
 * the end.
 */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "search/SearchScan.h"
#include "search/ShelfLookup.h"
#include "store/Dictionary.h"
#include "store/Shelf.h"
#include "vietnamese/Unicode.h"

namespace tudien::tool {

using namespace tudien::formats;

// `whose` names the dictionary in what is said of an entry that cannot be read.
bool WriteEntryLine(TDictionary& dict, int index, std::string& out, const std::string& whose = {});

namespace {

// The words of the arguments, "-" standing for those of stdin, one a line; false when a
// line of stdin was too long.
bool ForEachWord(const TArgs& words, const std::function<void(const std::string&)>& lookup) {
  // Only a stdin line that is too long makes this false; words that are not found are counted by
  // the caller's closure.
  bool ok = true;
  for (const std::string& word : words) {
    if (word != "-") {
      lookup(word);
      continue;
    }
    // No word is longer than a line of this; input without line ends must not fill memory.
    constexpr std::size_t maxWordLine = 64 * 1024;
    std::string w;
    std::size_t lineNumber = 0;
    bool tooLong = false;
    // Empty lines are not looked up, but they are still counted, so that a message names the
    // line's place in the input.
    while (ReadLine(std::cin, w, maxWordLine, &tooLong)) {
      ++lineNumber;
      if (!w.empty()) lookup(w);
    }
    if (tooLong) {
      // The line that was too long is not counted by the loop, so when two lines were read before
      // it, the message reads "stdin:3".
      Error("stdin:" + std::to_string(lineNumber + 1) + ": the line is longer than the limit of " +
            std::to_string(maxWordLine) + " bytes for a word; the words after it are not looked up");
      ok = false;
    }
  }
  return ok;
}

// Shelf names are held in the one-byte code; messages and "[NAME]" headers need them in UTF-8.
std::string NameText(const std::string& oneByteName) { return EncodeUtf8(OneByteToUnicode(oneByteName)); }

// Every dictionary of the shelf, in the shelf's order: for each word, a line "[NAME]" for
// each dictionary that answers (a line without a TAB, which no entry line is), then its
// equal entries, or else its loose matches, as lines of export.
int ShelfLookup(const std::string& shelf, const TArgs& words, bool exact) {
  std::vector<search::TShelfMember> members;
  std::string folder = shelf;
  // With a slash at the end, folder + line.Folder forms a path: both "books" and "books/" give
  // "books/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  // Each member gets its name, its folder with a trailing slash and the name it is shown by.
  for (const TShelfLine& line : ListShelf(folder)) members.push_back({line.Name, folder + line.Folder + "/", line.Shown});
  if (members.empty()) {
    Error(shelf + ": no dictionary on that shelf (a folder of \"+NAME\" dictionary folders)");
    return ExitFailure;
  }
  search::TShelfLookup lookup(std::move(members));
  int result = ExitOk;
  std::vector<std::string> named;  // locked or unreadable dictionaries said once
  auto sayOnce = [&](const std::string& name, const std::string& why) {
    // The linear search keeps each dictionary to one message, even when it is locked or unreadable
    // for every word.
    if (std::find(named.begin(), named.end(), name) != named.end()) return;
    named.push_back(name);
    Error(NameText(name) + ": " + why);
  };
  std::string key, why, line;
  const bool read = ForEachWord(words, [&](const std::string& word) {
    // A word that cannot be stored is named with its reason, and no dictionary is asked for it.
    if (!WordToStore(word, key, why)) {
      Error("\"" + word + "\": " + why);
      result = ExitFailure;
      return;
    }
    const search::TShelfResult found = lookup.LookUp(key, {.ExactOnly = exact});
    // A dictionary with a password is only reported and does not change the exit status; an
    // unreadable one does.
    for (const std::string& name : found.SkippedLocked) sayOnce(name, "has a password; left out");
    for (const std::string& name : found.Unreadable) {
      sayOnce(name, "cannot be read; left out");
      result = ExitFailure;
    }
    // When no dictionary answers, the word fails, even when the only dictionaries that would have
    // answered were the ones left out.
    if (found.Answers.empty()) {
      Error("\"" + word + "\": " + (exact ? "no dictionary of the shelf has an entry of that word"
                                          : "no dictionary of the shelf has that word or one like it"));
      result = ExitFailure;
    }
    for (const search::TShelfAnswer& answer : found.Answers) {
      // The header has no TAB, so a reader can tell it from an entry line.
      if (!WriteOut("[" + NameText(answer.Shown) + "]\n")) result = ExitFailure;
      for (int index : answer.Entries)
        if (!WriteEntryLine(*answer.Dictionary, index, line, NameText(answer.Shown)) || !WriteOut(line))
          result = ExitFailure;
      lookup.Trim();
    }
  });
  if (!read) result = ExitFailure;
  // FlushOut runs first. WriteOut of nothing writes no bytes and returns false only when an
  // earlier write failed.
  if (!FlushOut() || !WriteOut({})) result = ExitFailure;
  return result;
}

}  // namespace

int LookupCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << "Usage: tudien-tool lookup [--exact] [--shelf SHELF | FOLDER] WORD...\n"
                 "For each WORD (UTF-8), one line with the nearest entry: the entry of that word,\n"
                 "else one equal to it but for capitals, else the first entry that begins with it,\n"
                 "else the one just before where it would stand. The line is the entry's word, a\n"
                 "TAB and its text, in export's format.\n"
                 "A WORD of \"-\" reads the words from stdin, one a line.\n"
                 "  --exact  print only the entries equal to WORD but for capitals (all of them, in\n"
                 "           the dictionary's order); a WORD without one prints nothing, is named\n"
                 "           on stderr, and the exit status is 1\n"
                 "  --shelf  ask every dictionary of SHELF (a folder of \"+NAME\" dictionary folders,\n"
                 "           such as the program's), in its order: for each WORD, a line \"[NAME]\" for\n"
                 "           each dictionary that answers, then its entries equal to WORD but for\n"
                 "           capitals, else (without --exact) those whose word typed without tones\n"
                 "           and marks begins as WORD does; a dictionary with a password is left\n"
                 "           out, and named on stderr\n";
    return ExitOk;
  }
  TArgs args;
  bool exact = false;
  std::optional<std::string> shelf;
  for (std::size_t i = 0; i < argsIn.size(); ++i) {
    const std::string& a = argsIn[i];
    // Options count only before the first plain argument, so in "lookup F --exact" the text
    // "--exact" is looked up as a word.
    if (a == "--exact" && args.empty())
      exact = true;
    else if (a == "--shelf" && args.empty() && !shelf) {
      if (i + 1 >= argsIn.size()) {
        Error("lookup: --shelf needs SHELF; see tudien-tool lookup --help");
        return ExitUsage;
      }
      shelf = argsIn[++i];
    } else if (a.size() > 1 && a[0] == '-' && args.empty()) {
      Error("lookup: unknown option " + a + "; see tudien-tool lookup --help");
      return ExitUsage;
    } else
      args.push_back(a);
  }
  if (shelf) {
    if (args.empty()) {
      Error("lookup --shelf needs SHELF and at least one WORD; see tudien-tool lookup --help");
      return ExitUsage;
    }
    return ShelfLookup(*shelf, args, exact);
  }
  // args[0] is FOLDER, and the words follow it.
  if (args.size() < 2) {
    Error("lookup needs FOLDER and at least one WORD; see tudien-tool lookup --help");
    return ExitUsage;
  }
  const std::shared_ptr<TDictionary> dict = OpenFolder(args[0], TOpenMode::ReadOnly);
  if (!dict) return ExitFailure;
  int result = ExitOk;
  std::string key, why, line;
  auto lookup = [&](const std::string& word) {
    // The check runs for each word, so an empty dictionary fails every word and is named once for
    // each.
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
    // Without --exact the answer is one entry. When found is true it is nearest. When found is
    // false and some entry differs from the word only in capitals, it is the first of those.
    // Otherwise it is nearest, a prefix match or the entry just before the word.
    const std::vector<int> shown = exact ? equal : std::vector<int>{found || equal.empty() ? nearest : equal.front()};
    // Only --exact can leave shown empty.
    if (shown.empty()) {
      Error("\"" + word + "\": no entry of that word");
      result = ExitFailure;
    }
    for (int index : shown) {
      if (!WriteEntryLine(*dict, index, line) || !WriteOut(line)) result = ExitFailure;
    }
  };
  if (!ForEachWord(TArgs(args.begin() + 1, args.end()), lookup)) result = ExitFailure;
  // The dictionary is closed before the output is flushed, so flushing does not depend on the
  // store.
  dict->Close();
  if (!FlushOut() || !WriteOut({})) result = ExitFailure;
  return result;
}

}  // namespace tudien::tool
