#include <iostream>

#include "Tool.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"

namespace tudien::tool {

void Error(const std::string& message) { std::cerr << "tudien-tool: " << message << '\n'; }

bool WantsHelp(const TArgs& args) {
  for (const std::string& a : args)
    if (a == "-h" || a == "--help") return true;
  return false;
}

std::string InFolder(const std::string& folder, std::string_view file) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(file);
}

std::string SettingsSectionOf(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  std::string name = NameOf(f);
  if (!name.empty() && name[0] == DictionaryFolderPrefix) name.erase(0, 1);
  return name;
}

bool OpenFolder(const std::string& folder) {
  if (OpenDictionaryFolder(folder, SettingsSectionOf(folder))) return true;
  TFileSystem& fs = FileSystem();
  if (!fs.List(folder)) {
    Error(folder + ": no such folder");
    return false;
  }
  for (std::string_view file : {IndexFileName, FreeFileName, AnnotationFileName, WordFileName, DataFileName,
                                UserFileName, AttachmentFileName}) {
    TFileHandle h = fs.OpenExisting(InFolder(folder, file));
    if (h == InvalidHandle) {
      Error(InFolder(folder, file) + ": missing, or cannot be opened for reading and writing");
      return false;
    }
    std::int64_t size = fs.Size(h);
    fs.Close(h);
    if (file == DataFileName && size < DataHeaderSize) {
      Error(InFolder(folder, file) + ": shorter than its " + std::to_string(DataHeaderSize) + "-byte header");
      return false;
    }
  }
  Error(folder + ": cannot be opened");
  return false;
}

}  // namespace tudien::tool
