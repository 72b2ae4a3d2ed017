// Where the program lives: its executable, its folder and its settings file.
#pragma once

#include <string>

namespace tudien {

// Full path of the running executable, empty when the system does not tell it.
std::string ExecutablePath();

// The folder that holds the dictionaries (the shelf), ending in '/'. By default the
// executable's folder; the program sets its layout's shelf (Layout.h), tests their own.
std::string ProgramFolder();
// An empty folder restores the default. A missing trailing '/' is added.
void SetProgramFolder(std::string folder);

// The executable's path with its extension replaced by ".ini" (or extended by it when
// the name has none), unless set otherwise.
std::string SettingsFileName();
// An empty name restores the default.
void SetSettingsFileName(std::string fileName);

// "dir/name" -> "dir/", "name" -> "" (folder part including the last '/').
std::string FolderOf(const std::string& path);
// "dir/name" -> "name".
std::string NameOf(const std::string& path);

}  // namespace tudien
