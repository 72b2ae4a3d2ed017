#include "store/Shelf.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/FileSystem.h"
#include "store/StoreConstants.h"
#include "store/Dictionary.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien {

namespace {

constexpr std::size_t FolderNameMax = 255;  // bytes of one folder name on the common file systems

std::string Quoted(std::string_view oneByte) { return "\"" + EncodeUtf8(OneByteToUnicode(oneByte)) + "\""; }

namespace fs = std::filesystem;

// A move that never replaces: a rename onto an existing folder fails. A plain rename
// would quietly take the place of an empty folder of that name.
bool MoveFolder(const std::string& from, const std::string& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return false;
  fs::rename(from, to, ec);
  return !ec;
}

std::string LastPart(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::string DictionaryFolderName(std::string_view name) { return DictionaryFolderPrefix + ToDigitForm(name); }

bool UsableFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= FolderNameMax &&
         std::none_of(name.begin(), name.end(), [](char c) {
           const auto b = static_cast<unsigned char>(c);
           return b < 0x20 || b == 0x7F || c == '/' || c == '\\';
         });
}

std::string ShelfNameProblem(std::string_view name) {
  if (name.empty()) return std::string(BadNameEmpty);
  const std::string digits = ToDigitForm(name);
  // The folder keeps its name without "+" when it is taken off the shelf.
  if (!UsableFolderName(digits) || digits.size() + 1 > FolderNameMax || name.find('\0') != std::string_view::npos)
    return std::string(BadNamePrefix) + Quoted(name) + std::string(BadNameSuffix);
  // The shelf shows the name that the folder reads back as, and opens the folder of
  // that: a name that comes back as another would be a line that never opens.
  const std::string readBack = FromDigitForm(digits);
  if (readBack != name)
    return std::string(BadNamePrefix) + Quoted(name) + std::string(BadDigitsMiddle) + Quoted(readBack) +
           std::string(BadDigitsSuffix);
  return {};
}

std::string ShelfNameFrom(std::string_view name) {
  if (ShelfNameProblem(name).empty()) return std::string(name);
  std::string s;
  s.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') {
      s.push_back(' ');
    } else if (c >= '0' && c <= '9') {
      // A number, with the points and commas inside it, goes whole.
      std::size_t end = i;
      while (end < name.size() && ((name[end] >= '0' && name[end] <= '9') ||
                                   ((name[end] == '.' || name[end] == ',') && end + 1 < name.size() &&
                                    name[end + 1] >= '0' && name[end + 1] <= '9')))
        ++end;
      i = end - 1;
    } else if ((c == ')' && !s.empty() && s.back() == '(') || (c == ']' && !s.empty() && s.back() == '[')) {
      s.pop_back();
    } else {
      s.push_back(c);
    }
  }
  // Brackets emptied with spaces inside: "( )".
  for (std::size_t at; (at = s.find("( )")) != std::string::npos || (at = s.find("[ ]")) != std::string::npos;)
    s.erase(at, 3);
  s = NormalizeWordSpaces(s);
  while (!s.empty() && !ShelfNameProblem(s).empty()) {
    s.pop_back();
    while (!s.empty() && s.back() == ' ') s.pop_back();
  }
  return s;
}

std::string ShelfFolderProblem(std::string_view folderName) {
  if (folderName.empty() || folderName[0] != DictionaryFolderPrefix) return {};
  const std::string listed = FromDigitForm(folderName.substr(1));
  const std::string opened = DictionaryFolderName(listed);
  if (opened == folderName) return {};
  return std::string(BadFolderPrefix) + "\"" + std::string(folderName) + "\"" + std::string(BadFolderMiddle) +
         Quoted(listed) + std::string(BadFolderOpens) + "\"" + EncodeUtf8(OneByteToUnicode(opened)) + "\"" +
         std::string(BadFolderSuffix);
}

std::vector<TShelfLine> ListShelf(const std::string& programFolder) {
  std::vector<TShelfLine> found;
  std::error_code ec;
  for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string folder = it->path().filename().string();
    if (folder.size() < 2 || folder[0] != DictionaryFolderPrefix) continue;
    std::error_code typeError;
    if (!it->is_directory(typeError)) continue;  // a plain file of that name is no dictionary
    std::string listed = FromDigitForm(folder.substr(1));
    std::string shown = ShownName(programFolder + folder, listed);
    found.push_back({std::move(listed), folder, std::move(shown)});
  }
  // A folder copied under another name keeps the name it was made with: lines that
  // would show alike show their folders' names instead.
  std::map<std::string, int> shownCount;
  for (const TShelfLine& line : found) ++shownCount[line.Shown];
  for (TShelfLine& line : found)
    if (line.Shown != line.Name && shownCount[line.Shown] > 1) line.Shown = line.Name;
  // The system lists folders in no fixed order; the shelf shows them in the dictionary's.
  std::stable_sort(found.begin(), found.end(), [](const TShelfLine& a, const TShelfLine& b) {
    const char order = CompareVnText(a.Shown, b.Shown);
    return order == '<' || (order == '=' && a.Folder < b.Folder);
  });
  return found;
}

TCreateResult CreateDictionary(const std::string& path, std::string_view name, TNewFolder folder) {
  for (const std::string& problem : {ShelfNameProblem(name), ShelfFolderProblem(LastPart(path))})
    if (!problem.empty()) return {TCreateFailure::Name, problem};
  TFileSystem& files = FileSystem();
  bool made = files.MakeFolder(path);
  if (!made) {
    const int error = errno;
    std::error_code ec;
    const bool isFolder = error == EEXIST && fs::is_directory(path, ec);
    if (!isFolder) return {TCreateFailure::Folder, std::generic_category().message(error)};
    if (folder == TNewFolder::MustBeNew) return {TCreateFailure::Taken, {}};
    const auto names = files.List(path);
    if (!names) return {TCreateFailure::Folder, std::generic_category().message(errno)};
    if (!names->empty()) return {TCreateFailure::NotEmpty, {}};
  }
  TStoreError error;
  if (CreateDictionaryFiles(path, name, error)) return {};
  TCreateResult failed{TCreateFailure::Files, StoreErrorText(error)};
  std::error_code ec;
  if (made) {
    fs::remove_all(path, ec);
  } else if (const auto names = files.List(path)) {
    // The folder was empty: what it holds now is what this call wrote.
    for (const std::string& file : *names) fs::remove_all(fs::path(path) / file, ec);
  }
  return failed;
}

TCreateResult CreateShelfDictionary(const std::string& programFolder, std::string_view name, std::string& path) {
  path = programFolder + DictionaryFolderName(name) + "/";
  return CreateDictionary(path, name, TNewFolder::MustBeNew);
}

bool RenameShelfDictionary(const std::string& programFolder, const std::string& folder, std::string_view name) {
  if (!ShelfNameProblem(name).empty() || !UsableFolderName(folder)) return false;
  const std::string to = programFolder + DictionaryFolderName(name);
  if (!MoveFolder(programFolder + folder, to)) return false;
  // The old name would still show; a header that cannot be written leaves the folder's.
  if (!WriteHeaderName(to, name) && !HeaderName(to).empty()) WriteHeaderName(to, "");
  return true;
}

std::string HeaderName(const std::string& folderPath) {
  TFileSystem& fs = FileSystem();
  std::string path = folderPath;
  if (!path.empty() && path.back() != '/') path += '/';
  const TFileHandle h = fs.OpenRead(path + std::string(DataFileName));
  if (h == InvalidHandle) return {};
  char header[MaxHeaderNameLength + 1] = {};
  const std::int64_t n = fs.Read(h, 0, header, MaxHeaderNameLength);
  fs.Close(h);
  if (n <= 0) return {};
  const std::string_view stored(header, static_cast<std::size_t>(n));
  std::string name(stored.substr(0, stored.find('\0')));
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  return name;
}

std::string ShownName(const std::string& folderPath, const std::string& listed) {
  std::string name = HeaderName(folderPath);
  return name.empty() ? listed : name;
}

std::string ShownOnShelf(const std::string& programFolder, const std::string& name) {
  const std::string folder = DictionaryFolderName(name);
  for (const TShelfLine& line : ListShelf(programFolder))
    if (line.Folder == folder) return line.Shown;
  return name;
}

bool WriteHeaderName(const std::string& folderPath, std::string_view name) {
  name = name.substr(0, std::min<std::size_t>(name.find('\0'), MaxHeaderNameLength));
  // The name, its end, and the banner after it, as a new dictionary's header has them.
  char header[PasswordSlotOffset] = {};
  std::memcpy(header, name.data(), name.size());
  std::memcpy(header + name.size() + 1, DataBanner.data(), DataBanner.size());
  std::string path = folderPath;
  if (!path.empty() && path.back() != '/') path += '/';
  TFileSystem& fs = FileSystem();
  const TFileHandle h = fs.OpenExisting(path + std::string(DataFileName));
  if (h == InvalidHandle) return false;
  const bool ok = fs.Write(h, 0, header, sizeof header) && fs.Sync(h);
  fs.Close(h);
  return ok;
}

bool TakeOffShelf(const std::string& programFolder, const std::string& folder) {
  if (folder.empty() || folder[0] != DictionaryFolderPrefix || !UsableFolderName(folder)) return false;
  const std::string target = folder.substr(1);
  return UsableFolderName(target) && MoveFolder(programFolder + folder, programFolder + target);
}

}  // namespace tudien
