// Where the settings, the shelf and the shipped data live, decided once at start from
// the program's folder alone.
//
// Portable: the program's folder is writable. Everything stays beside the programs:
// tudien.ini, the "+" folders, qdc/, fonts/ and help/.
// Installed: the program's folder is not writable. The settings are
// $XDG_CONFIG_HOME/tudien/tudien.ini, the shelf is $XDG_DATA_HOME/tudien/, and the
// shipped data is read from <program folder>/../share/tudien (/usr/share/tudien for
// /usr/bin), or from the program's folder itself when there is no such folder (a copy
// made read-only as a whole).
#pragma once

#include <string>

namespace tudien {

// The names both layouts share.
inline constexpr char SettingsFileLeaf[] = "tudien.ini";
inline constexpr char SampleFolderName[] = "+Poetry";
// The program's folder under the XDG folders and under share/.
inline constexpr char UserFolderName[] = "tudien";

enum class TLayoutKind { Portable, Installed };

struct TLayout {
  TLayoutKind Kind = TLayoutKind::Portable;
  // Each folder ends in '/'.
  std::string ProgramFolder;
  std::string ShelfFolder;
  std::string SettingsFile;
  // qdc/, fonts/ (may be missing), help/, and the sample "+Poetry" with its tudien.ini.
  std::string DataFolder;
};

// True when this process may create a file in the folder. A folder on a read-only mount
// never is. Root passes every permission test, so for root the folder's write bits
// decide, as they would for a user of root's uid and group without the privilege.
bool IsWritableFolder(const std::string& folder);

// The layout for programs in programFolder, from the environment's XDG_CONFIG_HOME,
// XDG_DATA_HOME and HOME (only absolute XDG values count; the defaults are ~/.config
// and ~/.local/share). For root, a program folder with share/tudien beside it counts
// as read-only too: root can write into /usr/bin but must not fill it.
TLayout ChooseLayout(const std::string& programFolder);

// The user's folder for kind "config" or "data" by the XDG rules, ending in '/'; empty
// when no home folder is known.
std::string UserFolder(const char* xdgVariable, const char* homeDefault);

// For the installed layout: makes the user's folders (0700 where missing) and, on the
// first start (no settings file yet), copies the shipped "+Poetry" and tudien.ini from
// the data folder, each only when missing. A copy is made under a temporary name and
// renamed into place, so a failure leaves no half sample; nothing is written through a
// link found in the user's folders. False when a folder or a copy could not be made.
// The portable layout needs nothing: true.
bool PrepareUserFolders(const TLayout& layout);

}  // namespace tudien
