// A new dictionary is made whole or not at all: wherever the file layer fails, the folder
// is left as it was found, so that the shelf never lists a line that cannot open.
#include <algorithm>

#include "StoreFixture.h"
#include "platform/FailingFileSystem.h"
#include "store/Shelf.h"

namespace tudien::test {
namespace {

class ShelfCreate : public StoreTest {};

TEST_F(ShelfCreate, AFailureAnywhereLeavesTheFolderAsItWas) {
  for (const TNewFolder kind : {TNewFolder::MustBeNew, TNewFolder::MayBeEmpty}) {
    const std::string path = Folder("abc");
    int failures = 0;
    for (std::int64_t n = 1;; ++n) {
      SCOPED_TRACE(n);
      std::filesystem::remove_all(path);
      if (kind == TNewFolder::MayBeEmpty) std::filesystem::create_directory(path);
      TFailingFileSystem failing;
      failing.FailAt(n);
      SetFileSystem(&failing);
      const TCreateResult made = CreateDictionary(path, "abc", kind);
      SetFileSystem(nullptr);
      if (made.Ok() && failing.Failures() == 0) break;
      if (made.Ok()) continue;  // a failure that the creation does not depend on
      ++failures;
      EXPECT_FALSE(made.Why.empty());  // every failure says why
      std::error_code ec;
      if (kind == TNewFolder::MustBeNew)
        EXPECT_FALSE(std::filesystem::exists(path, ec));
      else
        EXPECT_TRUE(std::filesystem::is_empty(path, ec));
    }
    EXPECT_GT(failures, 7);
    const std::vector<TShelfLine> lines = ListShelf(Root + "/");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Folder, "+abc");
    EXPECT_TRUE(OpenDictionary("abc")) << StoreErrorText();
    CloseDictionary();
  }
}

TEST_F(ShelfCreate, AFolderThatIsTakenOrNotEmptyIsNotUsed) {
  const std::string path = Folder("abc");
  std::filesystem::create_directory(path);
  EXPECT_EQ(CreateDictionary(path, "abc", TNewFolder::MustBeNew).Failure, TCreateFailure::Taken);
  std::ofstream(path + "note") << "kept";
  EXPECT_EQ(CreateDictionary(path, "abc", TNewFolder::MayBeEmpty).Failure, TCreateFailure::NotEmpty);
  EXPECT_EQ(std::filesystem::file_size(path + "note"), 4u);
  std::ofstream(Root + "/+file") << "a plain file";
  const TCreateResult file = CreateDictionary(Root + "/+file", "file", TNewFolder::MayBeEmpty);
  EXPECT_EQ(file.Failure, TCreateFailure::Folder);
  EXPECT_FALSE(file.Why.empty());
  EXPECT_EQ(CreateDictionary(Folder("Big2"), "Big2", TNewFolder::MustBeNew).Failure, TCreateFailure::Name);
  EXPECT_FALSE(std::filesystem::exists(Folder("Big2")));
}

}  // namespace
}  // namespace tudien::test
