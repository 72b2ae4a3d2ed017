// What the settings file says of one dictionary, read once when it is opened. A dictionary
// has two sections: "BufferSize" lives in the section of its folder name (digit form,
// without the "+"), "Formated" in the section of its name as the window shows it (the
// one-byte code). For a name without marked letters they are one section.
#pragma once

#include <string>
#include <string_view>

#include "store/StoreConstants.h"

namespace tudien {

inline constexpr std::string_view SettingsFormatedKey = "Formated";

struct TDictionarySettings {
  // The longest text that can be stored or read; never below MinBufferSize.
  int BufferSize = DefaultBufferSize;
  // Plain texts are marked text: the first byte of each line is a mark, not text.
  bool Formated = false;

  // From the settings file of the program (SettingsFileName()), by the folder-name
  // section; defaults where a section or a key is missing.
  static TDictionarySettings Read(std::string_view folderSection);
};

// The settings section of a dictionary folder: its last part without the "+".
std::string SettingsSectionOf(const std::string& folder);

}  // namespace tudien
