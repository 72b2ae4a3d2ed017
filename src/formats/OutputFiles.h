// A set of files written into one folder under temporary names and given their own names
// together at the end, so that a failure leaves none of them behind and an existing file
// of the same name is never replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace tudien::formats {

class TOutputFiles {
 public:
  explicit TOutputFiles(std::string folder);
  ~TOutputFiles();  // removes every temporary file of a set not published
  TOutputFiles(const TOutputFiles&) = delete;
  TOutputFiles& operator=(const TOutputFiles&) = delete;

  // False, naming the first taken one in Error, when a name is already used in the folder.
  bool CheckFree(const std::vector<std::string>& names);
  // Starts the next file; it gets `name` when the set is published.
  bool Add(const std::string& name);
  // Appends to the file added last.
  bool Write(std::string_view bytes);
  // Makes every file durable and gives each its name, refusing a name taken meanwhile;
  // on failure the names already given are taken back.
  bool Publish();
  const std::string& Error() const { return FError; }
  // The folder with a final '/', as the paths of the set begin.
  const std::string& Folder() const { return FFolder; }

 private:
  struct TFile {
    std::string Name, TempPath;
    TFileHandle Handle = InvalidHandle;
    std::int64_t Size = 0;
    bool Published = false;
  };
  bool Failed(const std::string& path);
  void Discard();
  std::string FFolder;
  std::vector<TFile> FFiles;
  std::string FError;
  bool FDone = false;
};

}  // namespace tudien::formats
