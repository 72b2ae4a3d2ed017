/*
 * Runs the check command: CheckDictionary reports each problem and each note on stderr through the
 * two callbacks, and returns the count of problems. Only when that count is zero does a second
 * pass open the dictionary read-only and warn of entries the program cannot lay out formatted or
 * whose rich text nests too deep. The warnings never change the exit status, which is 1 only when
 * problems were found.
 */
#include <iostream>

#include "Tool.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "rtf/RtfLimits.h"
#include "store/dictcheck.h"
#include "store/DictionaryRegistry.h"

namespace tudien::tool {

namespace {

// Entries past what the editor lays out formatted; the program shows them in part.
void WarnOfLargeEntries(const std::string& folder) {
  // The same settings give both the options the dictionary is opened with and the Formated flag
  // that the layout check needs.
  const TDictionarySettings settings = TDictionarySettings::Read(SettingsSectionOf(folder));
  std::shared_ptr<TDictionary> object =
      TDictionaryRegistry::Instance().Get(folder, {.Settings = settings, .Mode = TOpenMode::ReadOnly});
  TDictionary& dict = *object;
  // A dictionary that does not open yields no warnings, and the exit status is left as it was.
  if (!dict.Open()) return;
  // Marked text only grows runs when the dictionary is shown formatted.
  const bool formated = settings.Formated;
  for (int i = 0; i < dict.EntryCount(); ++i) {
    const char* text = nullptr;
    try {
      // Entries with no text, a text too long or a text that cannot be read are passed over here,
      // since there is nothing to lay out.
      if (dict.ReadEntryTextState(i, text) != TTextState::Text) continue;
    } catch (const EBZip2Error&) {
      // A text that does not decompress is skipped, so the loop goes on to the rest of the
      // entries.
      continue;
    }
    bool tooDeep = false;
    // The problem text and tooDeep are separate results, so one record can get both warnings.
    if (std::optional<std::string> problem = rtf::LayoutLimitProblem(text, formated, &tooDeep))
      std::cerr << InFolder(folder, IndexFileName) << ": record " << i << ": warning: " << *problem
                << "; the program shows it in part as plain text, read-only\n";
    if (tooDeep)
      std::cerr << InFolder(folder, IndexFileName) << ": record " << i
                << ": warning: the rich text nests groups more than 1024 deep; the program shows what lies deeper"
                   " without its links and in the formatting around it\n";
  }
}

}  // namespace

int CheckCommand(const TArgs& args) {
  if (WantsHelp(args)) {
    std::cout << "Usage: tudien-tool check FOLDER\n"
                 "Checks the dictionary in FOLDER: all seven files are there, the index is strictly\n"
                 "sorted, every word, text and attachment lies inside its file, and every text\n"
                 "decompresses. Reports each problem on stderr; the exit status is 1 if any.\n"
                 "Also warns, without failing, of entries too large for the program to show\n"
                 "formatted: it shows those in part as plain text, read-only; of rich text nested\n"
                 "too deep to keep its links and formatting throughout; and notes, without\n"
                 "failing, bytes at the end of qditem.dic or qddat.dic that no entry points at,\n"
                 "such as an interrupted import leaves: the next change of the dictionary takes\n"
                 "them back.\n";
    return ExitOk;
  }
  if (args.size() != 1) {
    Error("check needs FOLDER; see tudien-tool check --help");
    return ExitUsage;
  }
  const std::string& folder = args[0];
  // The check reads texts with the BufferSize that the settings give this folder.
  const int bufferSize = TDictionarySettings::Read(SettingsSectionOf(folder)).BufferSize;
  int problems = CheckDictionary(
      folder, bufferSize,
      [&](const std::string& file, const std::string& problem) {
        std::cerr << InFolder(folder, file) << ": " << problem << '\n';
      },
      [&](const std::string& file, const std::string& note) {
        std::cerr << InFolder(folder, file) << ": note: " << note << '\n';
      });
  // Warnings come only after a check with no problems.
  if (problems == 0) WarnOfLargeEntries(folder);
  if (problems > 0) {
    std::cerr << problems << (problems == 1 ? " problem\n" : " problems\n");
    return ExitFailure;
  }
  return ExitOk;
}

}  // namespace tudien::tool
