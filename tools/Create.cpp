#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "store/Shelf.h"
#include "store/StoreConstants.h"
#include "vietnamese/Unicode.h"

namespace tudien::tool {

using namespace tudien::formats;

int CreateCommand(const TArgs& args) {
  if (WantsHelp(args)) {
    std::cout << "Usage: tudien-tool create FOLDER NAME\n"
                 "Makes FOLDER and the seven files of a new, empty dictionary in it. NAME (UTF-8)\n"
                 "is the dictionary's display name, kept in one-byte VNI in the header of qddat.dic.\n"
                 "The program's shelf lists folders named \"+\" followed by the name in digit form\n"
                 "(\"Thơ\" in +Tho7). A NAME that the shelf refuses is refused here too with the\n"
                 "shelf's reason, such as a digit after a letter, which the folder name would read as\n"
                 "a Vietnamese mark; so is a FOLDER named \"+\"... that the shelf would list as another\n"
                 "name.\n";
    return ExitOk;
  }
  if (args.size() != 2) {
    Error("create needs FOLDER and NAME; see tudien-tool create --help");
    return ExitUsage;
  }
  const std::string& folder = args[0];
  TEncoded name = UnicodeToOneByte(ComposeLatin(DecodeUtf8(args[1])));
  if (!name.Ok() || name.Bytes.empty()) {
    Error("\"" + args[1] + "\": not a name the one-byte VNI code can hold");
    return ExitFailure;
  }
  // The header of qddat.dic keeps the name in a fixed space; a longer one would be cut.
  if (name.Bytes.size() > static_cast<std::size_t>(MaxHeaderNameLength)) {
    Error("\"" + args[1] + "\": the name takes " + std::to_string(name.Bytes.size()) +
          " bytes in the one-byte VNI code, more than the limit of " + std::to_string(MaxHeaderNameLength));
    return ExitFailure;
  }
  // The shelf's own rules and creation: a name it would list as another, or a "+" folder it
  // would not open, makes a dictionary that the program cannot choose.
  const TCreateResult made = CreateDictionary(folder, name.Bytes, TNewFolder::MayBeEmpty);
  switch (made.Failure) {
    case TCreateFailure::None: return ExitOk;
    case TCreateFailure::Name: Error(made.Why); break;
    case TCreateFailure::Taken:
    case TCreateFailure::NotEmpty: Error(folder + ": exists and is not empty"); break;
    case TCreateFailure::Folder: Error(folder + ": cannot create the folder: " + made.Why); break;
    case TCreateFailure::Files:
      Error(folder + ": cannot create the dictionary's files" + (made.Why.empty() ? "" : ": " + made.Why));
      break;
  }
  return ExitFailure;
}

}  // namespace tudien::tool
