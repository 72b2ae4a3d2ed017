// Runs the fuzz target over saved inputs without fuzzing, so that the tests replay the
// corpus with any compiler. "--make-seeds DIR" writes the seed dictionaries.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "DictionaryFuzzer.h"
#include "Replay.h"
#include "platform/ProgramFolder.h"
#include "store/dictools.h"

namespace {

namespace fs = std::filesystem;
using namespace tudien;

// Every seed is made in a fresh folder under a work folder in the temp directory: the files are
// created, opened, filled and closed, then packed into out/name. The work folder is cleared before
// and after.
int MakeSeeds(const std::string& out) {
  fs::create_directories(out);
  std::string work = fs::temp_directory_path().string() + "/tudien-seeds";
  fs::remove_all(work);
  auto make = [&](const std::string& name, auto&& fill) {
    std::string folder = work + "/" + name;
    fs::create_directories(folder);
    CreateDictionaryFiles(folder, name);
    OpenDictionaryFolder(folder, name);
    fill();
    // The dictionary is closed before it is packed, so the packed files are the ones it wrote.
    CloseDictionary();
    std::ofstream(out + "/" + name, std::ios::binary) << fuzz::PackDictionary(folder);
  };
  make("empty", [] {});
  make("words", [] {
    int i;
    for (const char* w : {"an", "anh", "ba", "b\xE1", "c\xF3"}) AddEntry(w, i);
  });
  make("texts", [&] {
    std::vector<TImportEntry> list{{"an", "original an\r\nline", true}, {"ba", "{\\rtf1 b}", true}, {"ca", "", false}};
    std::vector<TImportSkipped> skipped;
    ImportEntries(list, skipped);
    WriteEntryText(1, "user text of ba");
    // The attachment source file has to exist before ImportAttachment can copy it.
    std::ofstream(work + "/a.zip") << "zip";
    ImportAttachment(2, work + "/a.zip");
    WritePassword("secret");
  });
  make("deleted", [] {
    int i;
    for (const char* w : {"a", "b", "c", "d"}) AddEntry(w, i);
    WriteEntryText(1, "b text");
    DeleteEntry(1);
    DeleteEntry(0);
    int r = 0;
    RenameEntry(r, "x");
  });
  fs::remove_all(work);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Seed making needs exactly two arguments after the program name; anything else replays inputs.
  if (argc == 3 && std::string(argv[1]) == "--make-seeds") return MakeSeeds(argv[2]);
  return tudien::fuzz::ReplayInputs(argc, argv);
}
