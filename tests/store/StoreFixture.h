// Small dictionaries made in a temporary folder with the store's own operations.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "store/DictionaryRegistry.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"

namespace tudien::test {

// Gives each test its own temporary program folder and settings file, with helpers that make, open
// and inspect dictionaries there. SetUp and TearDown call SetUpStore and TearDownStore, which are
// public.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  void SetUpStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tudien-store-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string;
    // Root is the folder it made.
    Root = mkdtemp(pattern.data());
    SetProgramFolder(Root);
    SetSettingsFileName(Root + "/tudien.ini");
  }
  void TearDownStore() {
    // Closing comes first, before the registry drops unheld objects, and the file system is reset
    // so that one installed by a test does not outlast it.
    CloseDictionary();
    // The test's folders go: so do the objects that nobody holds any more.
    TDictionaryRegistry::Instance().Prune();
    SetFileSystem(nullptr);
    SetProgramFolder("");
    SetSettingsFileName("");
    // The error code keeps a failed removal from throwing out of teardown.
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }

  // Dictionary folders carry a '+' and end in a slash: Folder("abc") is Root + "/+abc/", and
  // PathOf appends a file name to it.
  std::string Folder(const std::string& name = "test") const { return Root + "/+" + name + "/"; }
  std::string PathOf(std::string_view file, const std::string& name = "test") const {
    return Folder(name) + std::string(file);
  }

  // A new, empty dictionary, not opened.
  void Make(const std::string& name = "test") {
    std::filesystem::create_directory(Folder(name));
    ASSERT_TRUE(CreateDictionaryFiles(Folder(name), name));
  }
  // The process's object of a dictionary made by Make, unopened until its first use.
  std::shared_ptr<TDictionary> Object(const std::string& name = "test", TOpenMode mode = TOpenMode::ReadWrite) {
    return TDictionaryRegistry::Instance().Get(Folder(name), {.Settings = TDictionarySettings::Read(name), .Mode = mode});
  }
  void MakeAndOpen(const std::string& name = "test") {
    Make(name);
    ASSERT_TRUE(OpenDictionary(name));
  }

  // Entries with original texts, through the bulk import; words must be in order.
  void ImportOriginals(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<TImportEntry> list;
    for (auto& [w, t] : entries) list.push_back({w, t, true});
    std::vector<TImportSkipped> skipped;
    ASSERT_TRUE(ImportEntries(list, skipped));
    ASSERT_TRUE(skipped.empty());
  }

  int Add(const std::string& word) {
    // The -2 stays if AddEntry does not set the index, so a failed add shows.
    int index = -2;
    EXPECT_TRUE(AddEntry(word, index)) << word;
    return index;
  }

  std::optional<std::string> Text(int index) {
    bool inRange;
    const char* t = ReadEntryText(index, inRange);
    // A nil text and an index out of range both give nullopt; inRange is not looked at.
    return t ? std::optional<std::string>(t) : std::nullopt;
  }

  std::vector<std::string> Words() {
    std::vector<std::string> words;
    for (int i = 0; i < EntryCount(); ++i) {
      const char* w = ReadWord(i);
      // A nil word is kept as "<nil>" so that positions still match entry indexes.
      words.push_back(w ? w : "<nil>");
    }
    return words;
  }

  std::int64_t SizeOf(std::string_view file, const std::string& name = "test") const {
    std::error_code ec;
    auto size = std::filesystem::file_size(PathOf(file, name), ec);
    // A result of -1 marks a file that is missing or unreadable.
    return ec ? -1 : static_cast<std::int64_t>(size);
  }

  std::string ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  void WriteSettings(const std::string& text) const { WriteFile(Root + "/tudien.ini", text); }

  std::string Root;
};

inline void StoreTest::SetUp() { SetUpStore(); }
inline void StoreTest::TearDown() { TearDownStore(); }

}  // namespace tudien::test
