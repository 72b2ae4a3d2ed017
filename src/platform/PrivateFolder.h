// The user's private folder for the program's runtime files: the sockets of the running
// instances and the lock a start holds while it looks for them. Private means a real
// folder (not a symlink) owned by this user that nobody else may enter, so another user
// can neither plant nor remove anything in it.
#pragma once

#include <string>

namespace tudien {

// $XDG_RUNTIME_DIR/tudien-atoms, else /tmp/tudien-atoms-<uid>. Another user can make the
// one in /tmp first; then $XDG_CACHE_HOME/tudien-atoms (~/.cache/tudien-atoms), which
// only the user can make. Tests set their own.
std::string RuntimeFolder();
// An empty folder restores the default.
void SetRuntimeFolder(std::string folder);
// The folder in /tmp when RuntimeFolder passed it over for not being private; else empty.
std::string PassedOverRuntimeFolder();

// Looks at the folder itself, never through a symlink.
bool IsPrivateFolder(const std::string& folder);
// Creates the folder (0700), and its missing parents (0700), when missing; true only when
// it is then private. A folder that is not private is left alone: the caller must not
// use it.
bool MakePrivateFolder(const std::string& folder);

}  // namespace tudien
