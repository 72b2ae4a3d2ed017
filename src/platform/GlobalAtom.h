// Reference-counted names shared by all processes of the user: each add raises a
// name's count, each delete lowers it, and the name is gone at zero. A counter file per
// name in a private folder of the user's runtime folder, locked while it changes.
#pragma once

#include <string>

namespace tudien {

bool GlobalFindAtom(const std::string& name);
bool GlobalAddAtom(const std::string& name);
// Lowers the count; false when the name does not exist.
bool GlobalDeleteAtom(const std::string& name);
int GlobalAtomCount(const std::string& name);

// The private runtime folder (RuntimeFolder); setting it sets that folder.
std::string AtomFolder();
void SetAtomFolder(std::string folder);

}  // namespace tudien
