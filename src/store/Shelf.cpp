#include "store/Shelf.h"

#include <algorithm>

#include "store/StoreConstants.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien {

namespace {

constexpr std::size_t FolderNameMax = 255;  // bytes of one folder name on the common file systems

std::string Quoted(std::string_view oneByte) { return "\"" + EncodeUtf8(OneByteToUnicode(oneByte)) + "\""; }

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

}  // namespace tudien
