// The group: which dictionaries of the shelf a lookup in every dictionary asks, and in
// what order. The settings keep the order of the folders and those left out; a
// dictionary that the settings do not name yet (new on the shelf) takes part, after the
// named ones, in the shelf's order, so that a new dictionary is never silently missing.
#pragma once

#include <string>
#include <vector>

#include "store/Shelf.h"

namespace tudien {

struct TGroupMember {
  std::string Name;    // one-byte code, as the shelf lists it
  std::string Folder;  // the folder's name on the shelf ("+...")
  bool On = true;
  std::string Shown;   // the name shown (TShelfLine::Shown)
};

// Every dictionary of the shelf of `programFolder` (ending in '/'), in the group's order,
// with On as the settings file (SettingsFileName()) says.
std::vector<TGroupMember> ReadGroup(const std::string& programFolder);
// The same from a listing of the shelf, for callers that have one.
std::vector<TGroupMember> GroupOf(const std::vector<TShelfLine>& shelf);
// Keeps the order and the members left out in the settings file; false when it cannot be
// written.
bool WriteGroup(const std::vector<TGroupMember>& group);

}  // namespace tudien
