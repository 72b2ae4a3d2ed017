#include <iostream>

#include "Tool.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "store/dictcheck.h"

namespace tudien::tool {

int CheckCommand(const TArgs& args) {
  if (WantsHelp(args)) {
    std::cout << "Usage: tudien-tool check FOLDER\n"
                 "Checks the dictionary in FOLDER: all seven files are there, the index is strictly\n"
                 "sorted, every word, text and attachment lies inside its file, and every text\n"
                 "decompresses. Reports each problem on stderr; the exit status is 1 if any.\n";
    return ExitOk;
  }
  if (args.size() != 1) {
    Error("check needs FOLDER; see tudien-tool check --help");
    return ExitUsage;
  }
  const std::string& folder = args[0];
  int bufferSize =
      TIniFile(SettingsFileName()).ReadInteger(SettingsSectionOf(folder), SettingsBufferSizeKey, DefaultBufferSize);
  int problems = CheckDictionary(folder, bufferSize, [&](const std::string& file, const std::string& problem) {
    std::cerr << InFolder(folder, file) << ": " << problem << '\n';
  });
  if (problems > 0) {
    std::cerr << problems << (problems == 1 ? " problem\n" : " problems\n");
    return ExitFailure;
  }
  return ExitOk;
}

}  // namespace tudien::tool
