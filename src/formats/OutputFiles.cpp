/*
 * Writes files into one folder under hidden temporary names and gives them their names together. A
 * caller checks the final names with CheckFree, then calls Add and any number of Writes for each
 * file, and ends with Publish. Destroying the object before Publish succeeds removes every
 * temporary file. FError keeps only the first failure met.
 */
#include "formats/OutputFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tudien::formats {

TOutputFiles::TOutputFiles(std::string folder) : FFolder(std::move(folder)) {
  // An empty folder means the current one; the trailing '/' lets every path be built as FFolder +
  // name.
  if (FFolder.empty()) FFolder = "./";
  if (FFolder.back() != '/') FFolder += '/';
}

TOutputFiles::~TOutputFiles() {
  if (!FDone) Discard();
}

bool TOutputFiles::Failed(const std::string& path) {
  // Only the first error is kept, and an errno of 0 is reported as EIO. It always returns false,
  // so callers can return its result.
  if (FError.empty()) FError = path + ": " + std::strerror(errno ? errno : EIO);
  return false;
}

void TOutputFiles::Discard() {
  TFileSystem& fs = FileSystem();
  for (TFile& f : FFiles) {
    if (f.Handle != InvalidHandle) fs.Close(f.Handle);
    f.Handle = InvalidHandle;
    // A published file is removed under its final name, which takes back the names given before a
    // failed Publish.
    fs.Remove(f.Published ? FFolder + f.Name : f.TempPath);
    f.Published = false;
  }
  FFiles.clear();
}

bool TOutputFiles::CheckFree(const std::vector<std::string>& names) {
  TFileSystem& fs = FileSystem();
  // When the folder cannot be listed, a file standing in its place gets a message of its own;
  // anything else is reported as ENOENT.
  if (!fs.List(FFolder)) {
    struct stat st {};
    // The folder without its final '/'; for "./" this is ".".
    const std::string path = FFolder.substr(0, FFolder.size() - 1);
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      FError = path + ": not a folder (a file of that name is there)";
      return false;
    }
    errno = ENOENT;
    return Failed(FFolder);
  }
  for (const std::string& name : names)
    if (fs.Exists(FFolder + name) || fs.Stamp(FFolder + name)) {
      FError = FFolder + name + ": exists already; it is not replaced";
      return false;
    }
  return true;
}

bool TOutputFiles::Add(const std::string& name) {
  TFile f;
  f.Name = name;
  // A hidden name, so that an interrupted export does not leave a file that passes for
  // a dictionary.
  f.Handle = FileSystem().CreateTemp(FFolder, "." + name + ".", ".part", f.TempPath);
  if (f.Handle == InvalidHandle) return Failed(FFolder + name);
  FFiles.push_back(std::move(f));
  return true;
}

bool TOutputFiles::Write(std::string_view bytes) {
  if (FFiles.empty()) return false;
  TFile& f = FFiles.back();
  if (bytes.empty()) return true;
  // f.Size is both the length written so far and the offset of the next write.
  if (!FileSystem().Write(f.Handle, f.Size, bytes.data(), bytes.size())) return Failed(FFolder + f.Name);
  f.Size += static_cast<std::int64_t>(bytes.size());
  return true;
}

bool TOutputFiles::Publish() {
  TFileSystem& fs = FileSystem();
  for (TFile& f : FFiles) {
    // Close runs even when Sync fails, and no file is renamed until every one is closed.
    bool ok = fs.Sync(f.Handle);
    ok = fs.Close(f.Handle) && ok;
    f.Handle = InvalidHandle;
    if (!ok) {
      Failed(FFolder + f.Name);
      Discard();
      return false;
    }
  }
  for (TFile& f : FFiles) {
    const std::string path = FFolder + f.Name;
    // Another program may have made the name since CheckFree: it is still not replaced.
    if (fs.Exists(path) || fs.Stamp(path)) {
      FError = path + ": exists already; it is not replaced";
      Discard();
      return false;
    }
    if (!fs.Rename(f.TempPath, path)) {
      Failed(path);
      Discard();
      return false;
    }
    f.Published = true;
  }
  // Makes the renames durable; on failure even the names already given are taken back.
  if (!fs.SyncFolder(FFolder)) {
    Failed(FFolder);
    Discard();
    return false;
  }
  FDone = true;
  return true;
}

}  // namespace tudien::formats
