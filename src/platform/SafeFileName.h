// File names that come from data (a dictionary's stored attachment name) and are offered
// to the user as a file to write: only a plain name, never a path.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// What a name that holds nothing usable becomes.
inline constexpr std::string_view DefaultFileName = "attachment";

// The last part of the stored name after any / or \, without control characters; an
// empty result, "." and ".." give DefaultFileName. Other bytes stay as they are.
std::string SafeFileName(std::string_view stored);

}  // namespace tudien
