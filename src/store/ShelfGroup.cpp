#include "store/ShelfGroup.h"

#include <algorithm>
#include <string_view>

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

namespace tudien {

namespace {

constexpr std::string_view GroupSection = "Options";
constexpr std::string_view GroupOrderKey = "GroupOrder";
constexpr std::string_view GroupOffKey = "GroupLeftOut";
// A folder name never holds '/', so it parts the names in one value.
constexpr char Separator = '/';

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
  const TIniFile ini(SettingsFileName());
  const std::vector<std::string> order = Split(ini.ReadString(GroupSection, GroupOrderKey, ""));
  const std::vector<std::string> off = Split(ini.ReadString(GroupSection, GroupOffKey, ""));
  std::vector<TGroupMember> group;
  std::vector<bool> taken(shelf.size(), false);
  auto add = [&](std::size_t i) {
    taken[i] = true;
    group.push_back({shelf[i].Name, shelf[i].Folder, std::find(off.begin(), off.end(), shelf[i].Folder) == off.end()});
  };
  for (const std::string& folder : order)
    for (std::size_t i = 0; i < shelf.size(); ++i)
      if (!taken[i] && shelf[i].Folder == folder) add(i);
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
  return ini.WriteString(GroupSection, GroupOrderKey, Join(order)) && ini.WriteString(GroupSection, GroupOffKey, Join(off));
}

}  // namespace tudien
