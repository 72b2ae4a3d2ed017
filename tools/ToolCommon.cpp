/*
 * Holds the helpers shared by the tool's commands: error messages, the help test, joining paths
 * and writing to stdout in a way that remembers the first failure. OpenFolder asks the dictionary
 * registry for the folder's dictionary and passes SayWaiting as its lock-wait callback. When
 * opening fails, it checks the folder and then each store file in turn, so the message names the
 * first thing found wrong.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "Tool.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "store/DictionaryRegistry.h"

namespace tudien::tool {

void Error(const std::string& message) { std::cerr << "tudien-tool: " << message << '\n'; }

bool WantsHelp(const TArgs& args) {
  for (const std::string& a : args)
    if (a == "-h" || a == "--help") return true;
  return false;
}

// An empty folder gives the file name alone; "a" with "x" gives "a/x", and so does "a/" with "x".
std::string InFolder(const std::string& folder, std::string_view file) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(file);
}

namespace {

// Said once, the first time a change has to wait for another writer.
bool SayWaiting(const std::string& folder, double waited) {
  // Being static, the message is given once in the whole process, even when a second folder waits.
  static bool said = false;
  // Waits of under half a second pass without a message.
  if (waited >= 0.5 && !said) {
    said = true;
    Error(folder + ": another program is changing the dictionary; waiting up to " +
          std::to_string(static_cast<int>(LockWaitSeconds)) + " seconds");
  }
  // Returning false ends the wait once LockWaitSeconds have passed.
  return waited < LockWaitSeconds;
}

}  // namespace

std::shared_ptr<TDictionary> OpenFolder(const std::string& folder, TOpenMode mode) {
  // The settings are read from the section that SettingsSectionOf derives from the folder.
  std::shared_ptr<TDictionary> dict = TDictionaryRegistry::Instance().Get(
      folder, {.Settings = TDictionarySettings::Read(SettingsSectionOf(folder)),
               .Mode = mode,
               .LockWait = [folder](double waited) { return SayWaiting(folder, waited); }});
  if (dict->Open()) return dict;
  // The failed dictionary is closed before its files are examined one by one.
  dict->Close();
  TFileSystem& fs = FileSystem();
  if (!fs.List(folder)) {
    Error(folder + ": no such folder");
    return nullptr;
  }
  const bool readOnly = mode == TOpenMode::ReadOnly;
  for (std::string_view file : StoreFileNames) {
    const std::string path = InFolder(folder, file);
    struct stat st;
    // lstat does not follow a link. A file that is missing fails lstat and is left for the open
    // below to report.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      // Dictionaries travel as archives: a link or a FIFO in a file's place is refused,
      // never followed.
      Error(path + ": not a regular file (" +
            (S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISDIR(st.st_mode) ? "a folder" : "a special file") +
            "); the dictionary is refused");
      return nullptr;
    }
    // The file is opened with the access of the mode, so a write-protected file is reported for a
    // command that changes the dictionary.
    TFileHandle h = readOnly ? fs.OpenRead(path) : fs.OpenExisting(path);
    if (h == InvalidHandle) {
      Error(path + (readOnly ? ": missing, or cannot be opened for reading (" :
                               ": missing, or cannot be opened for reading and writing (") +
            std::strerror(errno) + ")");
      return nullptr;
    }
    std::int64_t size = fs.Size(h);
    fs.Close(h);
    // Only the data file is checked against the length of its header.
    if (file == DataFileName && size < DataHeaderSize) {
      Error(InFolder(folder, file) + ": shorter than its " + std::to_string(DataHeaderSize) + "-byte header");
      return nullptr;
    }
  }
  // Every file is there and looks usable, but Open still failed, so only the folder is named.
  Error(folder + ": cannot be opened");
  return nullptr;
}

std::string StoreFailureText(const std::string& folder, const TStoreError& e) {
  // With no failure, the text is just the folder.
  if (e.Kind == TStoreFailure::None) return folder;
  // Store errors name a file of the dictionary, or a full path.
  if (!e.File.empty() && e.File.find('/') == std::string::npos) return InFolder(folder, StoreErrorText(e));
  return StoreErrorText(e);
}

bool WriteOut(const std::string& bytes) {
  // After the first failure, nothing more is written and no second message is given.
  static bool failed = false;
  if (failed) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    failed = true;
    Error(std::string("cannot write the output: ") + std::strerror(errno));
  }
  return !failed;
}

bool FlushOut() {
  // ferror also catches a write that failed earlier, even when the flush itself succeeds.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  Error(std::string("cannot write the output: ") + std::strerror(errno));
  return false;
}

}  // namespace tudien::tool
