#include "platform/Layout.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

namespace tudien {

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Anything under that name, a dangling link included.
bool NameTaken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// Like mkdir -p; the folders it makes are 0700, as the XDG rules ask. An existing link to
// a folder is the user's own arrangement and is followed.
bool MakeFolders(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsFolder(folder);
}

// A rename that never replaces what is at `to`, whatever appeared there meanwhile.
bool RenameNoReplace(const std::string& from, const std::string& to, bool isFolder) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the flag: a hard link fails on any existing name; a folder
  // cannot be linked, so its name is tested just before.
  if (!isFolder) {
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
  }
  if (NameTaken(to)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Copies a file into the new, empty file `to` and syncs it.
bool CopyInto(TFileSystem& fs, const std::string& from, TFileHandle to) {
  TFileHandle in = fs.OpenRead(from);
  if (in == InvalidHandle) return false;
  std::vector<char> buffer(1 << 16);
  std::int64_t offset = 0;
  bool ok = true;
  for (;;) {
    const std::int64_t n = fs.Read(in, offset, buffer.data(), buffer.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!fs.Write(to, offset, buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
    offset += n;
  }
  fs.Close(in);
  return ok && fs.Sync(to);
}

// The sample folder is built beside its final place under a dot name that the shelf does
// not list, then renamed: the shelf shows the whole sample or none of it.
bool CopySample(const std::string& dataFolder, const std::string& shelf) {
  const std::string source = dataFolder + SampleFolderName + "/";
  const std::string target = shelf + SampleFolderName;
  if (NameTaken(target) || !IsFolder(source)) return true;
  TFileSystem& fs = FileSystem();
  const auto names = fs.List(source);
  if (!names) return false;
  std::string temp = shelf + "." + SampleFolderName + "-XXXXXX";
  if (!::mkdtemp(temp.data())) return false;
  std::vector<std::string> written;
  bool ok = true;
  for (const std::string& name : *names) {
    struct stat st {};
    if (::lstat((source + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::string copy = temp + "/" + name;
    TFileHandle h = fs.CreateNew(copy);
    if (h == InvalidHandle) {
      ok = false;
      break;
    }
    written.push_back(copy);
    ok = CopyInto(fs, source + name, h);
    ok = fs.Close(h) && ok;
    if (!ok) break;
  }
  bool renamed = false;
  if (ok) renamed = fs.SyncFolder(temp) && RenameNoReplace(temp, target, true);
  if (!renamed) {
    for (const std::string& copy : written) fs.Remove(copy);
    ::rmdir(temp.c_str());
    return false;
  }
  return fs.SyncFolder(shelf);
}

bool CopySettings(const std::string& dataFolder, const std::string& settings) {
  const std::string source = dataFolder + SettingsFileLeaf;
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  TFileSystem& fs = FileSystem();
  const std::string folder = FolderOf(settings);
  std::string temp;
  TFileHandle h = fs.CreateTemp(folder, ".tudien-", ".ini", temp);
  if (h == InvalidHandle) return false;
  bool ok = CopyInto(fs, source, h);
  ok = fs.Close(h) && ok;
  ok = ok && RenameNoReplace(temp, settings, false);
  if (!ok) {
    fs.Remove(temp);
    return false;
  }
  return fs.SyncFolder(folder);
}

}  // namespace

bool IsWritableFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // access() answers EROFS for a read-only mount, even to root.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return false;
  if (::geteuid() != 0) return true;
  // Root passes every permission test, so for root the write bit of the class it falls
  // in tells whether the folder is meant to be written: chmod a-w closes it to root too.
  if (st.st_uid == 0) return st.st_mode & S_IWUSR;
  if (st.st_gid == ::getegid()) return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

std::string UserFolder(const char* xdgVariable, const char* homeDefault) {
  const char* value = std::getenv(xdgVariable);
  if (value && value[0] == '/') return WithSlash(value);
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return WithSlash(WithSlash(home) + homeDefault);
}

TLayout ChooseLayout(const std::string& programFolder) {
  TLayout layout;
  layout.ProgramFolder = WithSlash(programFolder);
  // "/usr/bin/" -> "/usr/share/tudien/".
  const std::string prefix = FolderOf(layout.ProgramFolder.substr(0, layout.ProgramFolder.size() - 1));
  const std::string shared = prefix + "share/" + UserFolderName + "/";
  const bool sharedData = !prefix.empty() && IsFolder(shared);
  // Root may write into /usr/bin, but a root run must not fill a system install with
  // settings and dictionaries: for root, a folder with installed data beside it is closed.
  const bool closedToRoot = ::geteuid() == 0 && sharedData;
  if (IsWritableFolder(layout.ProgramFolder) && !closedToRoot) {
    layout.Kind = TLayoutKind::Portable;
    layout.ShelfFolder = layout.ProgramFolder;
    layout.SettingsFile = layout.ProgramFolder + SettingsFileLeaf;
    layout.DataFolder = layout.ProgramFolder;
    return layout;
  }
  layout.Kind = TLayoutKind::Installed;
  const std::string config = UserFolder("XDG_CONFIG_HOME", ".config");
  const std::string data = UserFolder("XDG_DATA_HOME", ".local/share");
  if (!config.empty()) layout.SettingsFile = config + UserFolderName + "/" + SettingsFileLeaf;
  if (!data.empty()) layout.ShelfFolder = data + UserFolderName + "/";
  layout.DataFolder = sharedData ? shared : layout.ProgramFolder;
  return layout;
}

bool PrepareUserFolders(const TLayout& layout) {
  if (layout.Kind == TLayoutKind::Portable) return true;
  if (layout.SettingsFile.empty() || layout.ShelfFolder.empty()) return false;
  if (!MakeFolders(FolderOf(layout.SettingsFile)) || !MakeFolders(layout.ShelfFolder)) return false;
  // The first start is the one without settings; later starts leave everything alone,
  // so a sample the user deleted stays deleted. The shipped settings describe the
  // sample, so they follow only a sample in place.
  if (NameTaken(layout.SettingsFile)) return true;
  return CopySample(layout.DataFolder, layout.ShelfFolder) && CopySettings(layout.DataFolder, layout.SettingsFile);
}

}  // namespace tudien
