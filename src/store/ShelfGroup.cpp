/*
 * Keeps the group's order and its left-out dictionaries in the settings file, as two '/'-joined
 * lists of folder names under "Options". GroupOf merges such lists with a shelf listing: lines
 * whose folders the order names come first, in that order, then every other line in the shelf's
 * order, each marked On unless its folder is in the left-out list. WriteGroup stores only folders,
 * so a dictionary whose folder changes comes back as one the settings do not name.
 */
#include "store/ShelfGroup.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

namespace tudien {

namespace {

constexpr std::string_view GroupSection = "Options";
constexpr std::string_view GroupOrderKey = "GroupOrder";
constexpr std::string_view GroupOffKey = "GroupLeftOut";
// A folder name never holds '/', so it parts the names in one value.
constexpr char Separator = '/';

// Empty parts are dropped, so "" gives nothing and "+a//+b/" gives "+a" and "+b".
std::vector<std::string> Split(const std::string& value) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find(Separator, start), value.size());
    if (end > start) parts.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string value;
  for (const std::string& part : parts) {
    if (!value.empty()) value += Separator;
    value += part;
  }
  return value;
}

}  // namespace

std::vector<TGroupMember> GroupOf(const std::vector<TShelfLine>& shelf) {
  const std::shared_ptr<const TIniFile> ini = TIniFile::Current(SettingsFileName());
  const std::vector<std::string> order = Split(ini->ReadString(GroupSection, GroupOrderKey, ""));
  const std::vector<std::string> offList = Split(ini->ReadString(GroupSection, GroupOffKey, ""));
  const std::unordered_set<std::string> off(offList.begin(), offList.end());
  // Shelf lines by folder: the order names each folder once, in any number.
  std::unordered_multimap<std::string, std::size_t> byFolder;
  for (std::size_t i = 0; i < shelf.size(); ++i) byFolder.emplace(shelf[i].Folder, i);
  std::vector<TGroupMember> group;
  std::vector<bool> taken(shelf.size(), false);
  auto add = [&](std::size_t i) {
    taken[i] = true;
    group.push_back({shelf[i].Name, shelf[i].Folder, !off.contains(shelf[i].Folder), shelf[i].Shown});
  };
  // A folder the shelf lacks adds nothing, and one named twice adds its lines only the first time,
  // as taken marks them.
  for (const std::string& folder : order) {
    auto [from, to] = byFolder.equal_range(folder);
    std::vector<std::size_t> lines;
    for (auto it = from; it != to; ++it)
      if (!taken[it->second]) lines.push_back(it->second);
    // The multimap's order within a key is not the shelf's, so lines of the same folder are put
    // back in shelf order.
    std::sort(lines.begin(), lines.end());
    for (std::size_t i : lines) add(i);
  }
  for (std::size_t i = 0; i < shelf.size(); ++i)
    if (!taken[i]) add(i);
  return group;
}

std::vector<TGroupMember> ReadGroup(const std::string& programFolder) { return GroupOf(ListShelf(programFolder)); }

bool WriteGroup(const std::vector<TGroupMember>& group) {
  std::vector<std::string> order, off;
  for (const TGroupMember& member : group) {
    order.push_back(member.Folder);
    if (!member.On) off.push_back(member.Folder);
  }
  TIniFile ini(SettingsFileName());
  // When the order cannot be written, the left-out list is not tried.
  return ini.WriteString(GroupSection, GroupOrderKey, Join(order)) && ini.WriteString(GroupSection, GroupOffKey, Join(off));
}

}  // namespace tudien
