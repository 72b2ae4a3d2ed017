// The shelf's rules, for the shelf dialog and tudien-tool alike: a dictionary on the shelf
// is the folder "+" + its name in digit form beside the program, and the shelf lists each
// such folder by the name that its folder name reads back as.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// "+" + ToDigitForm(name).
std::string DictionaryFolderName(std::string_view name);

// A usable last part of a path: not empty, "." or "..", not longer than a folder name may
// be, and without '/', '\\' or control characters.
bool UsableFolderName(std::string_view name);

// Why `name` (one-byte code) cannot name a dictionary on the shelf, as UTF-8 text for the
// user, or empty when it can: empty, a folder name that the system refuses, or a name
// whose folder name reads back as another ("Lop10" would come back as "Lop0").
std::string ShelfNameProblem(std::string_view name);

// The nearest name to `name` that the shelf accepts, for a name offered to the user:
// numbers left out (a digit after a character would read as a mark) with the brackets
// they leave empty, bytes that a folder name cannot hold as spaces, spaces squeezed, and
// cut to what a folder name can hold. Empty when nothing is left.
std::string ShelfNameFrom(std::string_view name);

// Why a folder of that name (its last part) cannot hold a dictionary of the shelf, as
// UTF-8 text, or empty when it can or does not begin with "+": the shelf lists "+X" as the
// name X reads back as, and opens the folder of that name, which must be this one.
std::string ShelfFolderProblem(std::string_view folderName);

}  // namespace tudien
