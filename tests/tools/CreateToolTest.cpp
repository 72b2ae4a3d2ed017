// tudien-tool create keeps the shelf's rules: a name the shelf refuses, or a "+" folder
// that the shelf would list as another name, makes nothing, and says why in the shelf's
// words.
#include "ToolFixture.h"
#include "platform/ProgramFolder.h"
#include "store/Shelf.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien {

TEST_F(ToolTest, CreateRefusesWhatTheShelfCouldNotOpen) {
  const std::string digits =
      "\" cannot be a dictionary name: the shelf would list its folder as \"Big\". In the folder name a digit from 1 "
      "to 9 after another character stands for a Vietnamese mark; write the number in words or leave it out.\n";
  const struct {
    std::string Folder, Name, Message;
  } cases[] = {
      {"+Big2", "Big2", "The name \"Big2" + digits},
      {"+Big", "Big2", "The name \"Big2" + digits},
      {"elsewhere", "Big2", "The name \"Big2" + digits},
      {"+Lop10", "Lop10",
       "The name \"Lop10\" cannot be a dictionary name: the shelf would list its folder as \"Lop0\""},
      {"+Big2", "Big",
       "The folder \"+Big2\" cannot hold a dictionary of the shelf: the shelf would list it as \"Big\" "
       "and open \"+Big\" instead."},
      {"+Tie61ng", "Tiếng",
       "The folder \"+Tie61ng\" cannot hold a dictionary of the shelf: the shelf would list it "
       "as \"Tiếng\" and open \"+Tie16ng\" instead."},
      {"+a", "a/b", "The name \"a/b\" cannot be a dictionary name: it must not hold '/'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder + " " + c.Name);
    const TRun r = Run({"create", Root + "/" + c.Folder, c.Name});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.rfind("tudien-tool: " + c.Message, 0), 0u) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(Root + "/" + c.Folder));
  }
  // What the shelf accepts, and folders that are not the shelf's.
  for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{
           {"+Big", "Big"}, {"+Tie16ng", "Tiếng"}, {"+Tho", "Thơ"}, {"2024", "Big"}, {"+10 Pho37", "10 Phở"}}) {
    const TRun r = Run({"create", Root + "/" + folder + "/", name});
    EXPECT_EQ(r.Status, 0) << folder << ": " << r.Err;
    EXPECT_EQ(Run({"check", Root + "/" + folder}).Status, 0) << folder;
  }
  EXPECT_NE(Run({"create", "--help"}).Out.find("shelf"), std::string::npos);
}

// The tool and the program share one rule and one listing: a name that the shelf refuses,
// the tool refuses in the same words; a dictionary that the tool makes on the shelf, the
// shelf lists under the name given and the program opens.
TEST_F(ToolTest, WhatTheToolMakesTheShelfListsAndOpens) {
  const std::string program = Root + "/program/";
  std::filesystem::create_directory(program);
  SetProgramFolder(program);
  std::vector<TShelfLine> made;
  for (const char* utf8 :
       {"Big2", "Lop10", "Thơ", "Tiếng Việt", "10 Phở", "Từ (1)", "Anh-Việt", "Hán Việt 2", "quốc ngữ"}) {
    SCOPED_TRACE(utf8);
    const std::string name = UnicodeToOneByte(ComposeLatin(DecodeUtf8(utf8))).Bytes;
    const std::string refused = ShelfNameProblem(name);
    const std::string folder = DictionaryFolderName(name);
    const TRun r = Run({"create", program + folder, utf8});
    if (!refused.empty()) {
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Err, "tudien-tool: " + refused + "\n");
      continue;
    }
    EXPECT_EQ(r.Status, 0) << r.Err;
    made.push_back({name, folder, name});
  }
  ASSERT_EQ(made.size(), 5u);
  const std::vector<TShelfLine> listed = ListShelf(program);
  ASSERT_EQ(listed.size(), made.size());
  for (const TShelfLine& line : listed) {
    SCOPED_TRACE(line.Folder);
    EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                            [&](const TShelfLine& m) {
                              return m.Name == line.Name && m.Folder == line.Folder && m.Shown == line.Shown;
                            }));
    // As the window opens a chosen line.
    EXPECT_TRUE(OpenDictionary(ToDigitForm(line.Name))) << StoreErrorText();
    EXPECT_EQ(EntryCount(), 0);
    CloseDictionary();
  }
  SetProgramFolder("");
}

}  // namespace tudien
