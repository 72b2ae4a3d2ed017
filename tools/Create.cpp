#include <iostream>

#include "Tool.h"
#include "formats/TsvFormat.h"
#include "platform/FileSystem.h"
#include "store/dictools.h"
#include "vietnamese/Unicode.h"

namespace tudien::tool {

using namespace tudien::formats;

int CreateCommand(const TArgs& args) {
  if (WantsHelp(args)) {
    std::cout << "Usage: tudien-tool create FOLDER NAME\n"
                 "Makes FOLDER and the seven files of a new, empty dictionary in it. NAME (UTF-8)\n"
                 "is the dictionary's display name, kept in one-byte VNI in the header of qddat.dic.\n"
                 "The program's shelf lists folders named \"+\" followed by the name in digit form.\n";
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
  TFileSystem& fs = FileSystem();
  if (!fs.MakeFolder(folder)) {
    auto names = fs.List(folder);
    if (!names) {
      Error(folder + ": cannot create the folder");
      return ExitFailure;
    }
    if (!names->empty()) {
      Error(folder + ": exists and is not empty");
      return ExitFailure;
    }
  }
  if (!CreateDictionaryFiles(folder, name.Bytes)) {
    Error(folder + ": cannot create the dictionary's files");
    return ExitFailure;
  }
  return ExitOk;
}

}  // namespace tudien::tool
