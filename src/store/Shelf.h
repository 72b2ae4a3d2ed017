// The shelf's rules, for the shelf dialog and tudien-tool alike: a dictionary on the shelf
// is the folder "+" + its name in digit form beside the program, and the shelf lists each
// such folder by the name that its folder name reads back as.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// One line of the shelf: the name (one-byte code) that its folder reads back as, and the
// folder's name ("+...") in the program folder. Shown is the name the dictionary was made
// with, as its data file keeps it ("Devil's Dictionary" in "+Devil"), else Name: for the
// user's eyes only, the shelf and the settings go by Name.
struct TShelfLine {
  std::string Name, Folder, Shown;
};

// The name kept in the header of the dictionary's data file (one-byte code), or empty
// when it cannot be read or holds a control byte.
std::string HeaderName(const std::string& folderPath);
// HeaderName, else `listed`.
std::string ShownName(const std::string& folderPath, const std::string& listed);
// The name the shelf of `programFolder` shows for the dictionary it lists as `name`.
std::string ShownOnShelf(const std::string& programFolder, const std::string& name);
// Writes `name` into that header; false when it cannot be written.
bool WriteHeaderName(const std::string& folderPath, std::string_view name);

// The dictionaries on the shelf of `programFolder` (ending in '/'): every folder named "+"
// and more, a plain file of that name being none, in the dictionary order of their names
// and, for names equal in that order, of their folders. Empty when the folder cannot be read.
std::vector<TShelfLine> ListShelf(const std::string& programFolder);

// What a new dictionary's folder may be: only new, as on the shelf, or also an existing
// empty folder, as the tool takes one.
enum class TNewFolder { MustBeNew, MayBeEmpty };

enum class TCreateFailure {
  None,
  Name,      // ShelfNameProblem or ShelfFolderProblem refuses it; Why says which
  Taken,     // the folder exists already (MustBeNew)
  NotEmpty,  // the folder exists and holds files (MayBeEmpty)
  Folder,    // the folder cannot be made; Why is the system's reason
  Files,     // the files cannot be written; Why is the store's reason
};

struct TCreateResult {
  TCreateFailure Failure = TCreateFailure::None;
  std::string Why;  // UTF-8 text for the user, or empty
  bool Ok() const { return Failure == TCreateFailure::None; }
};

// Makes the folder `path` and the files of a new, empty dictionary named `name` (one-byte
// code) in it, under the shelf's rules: a name that the shelf refuses, or a "+" folder that
// it would list as another name, makes nothing. On any failure nothing made is left behind:
// a folder without its files would be a shelf line that never opens.
TCreateResult CreateDictionary(const std::string& path, std::string_view name, TNewFolder folder);

// The same for the dictionary `name` on the shelf of `programFolder` (ending in '/'), in
// its folder DictionaryFolderName(name); `path` gets that folder's path ending in '/'.
TCreateResult CreateShelfDictionary(const std::string& programFolder, std::string_view name, std::string& path);

// Gives the dictionary in the shelf's folder `folder` ("+...") the name `name`: its folder
// becomes DictionaryFolderName(name), and its header the name. False when that is taken
// or the move fails; a move never replaces anything.
bool RenameShelfDictionary(const std::string& programFolder, const std::string& folder, std::string_view name);

// Takes the dictionary in `folder` ("+...") off the shelf, files and all: the folder loses
// its "+" and stays in the program folder. False when that name is taken or unusable.
bool TakeOffShelf(const std::string& programFolder, const std::string& folder);

}  // namespace tudien
