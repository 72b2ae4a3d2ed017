#include "store/DictionarySettings.h"

#include <algorithm>

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "vietnamese/Collation.h"

namespace tudien {

TDictionarySettings TDictionarySettings::Read(std::string_view folderSection) {
  const std::shared_ptr<const TIniFile> file = TIniFile::Current(SettingsFileName());
  const TIniFile& ini = *file;
  TDictionarySettings s;
  // A size below what a word, an attachment name and the password slot need is raised.
  s.BufferSize = std::max(ini.ReadInteger(folderSection, SettingsBufferSizeKey, DefaultBufferSize), MinBufferSize);
  s.Formated = ini.ReadInteger(FromDigitForm(folderSection), SettingsFormatedKey, 0) != 0;
  return s;
}

std::string SettingsSectionOf(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  std::string name = NameOf(f);
  if (!name.empty() && name[0] == DictionaryFolderPrefix) name.erase(0, 1);
  return name;
}

}  // namespace tudien
