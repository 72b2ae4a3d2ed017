/*
 * Tests the file-system layer in two parts. The first is the real POSIX implementation: positioned
 * reads and writes, mapping, folders, rename and listing. The second is TFailingFileSystem, a
 * double that counts every call and fails a chosen one, or every call from it on, and can leave a
 * torn half-write. The file system in use is global: SetFileSystem installs a double, and nullptr
 * puts PosixFileSystem back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PlatformTestFolder.h"
#include "platform/FailingFileSystem.h"
#include "platform/FileSystem.h"

namespace tudien {
namespace {

using test::TScratchFolder;

TEST(PosixFileSystem, ReadsAndWritesAtPositions) {
  TScratchFolder dir;
  TFileSystem& fs = PosixFileSystem();
  TFileHandle h = fs.Create(dir.File("f"));
  ASSERT_NE(h, InvalidHandle);
  EXPECT_TRUE(fs.Write(h, 0, "hello", 5));
  // A write at offset 10 past the 5-byte end leaves a gap, so the size becomes 11.
  EXPECT_TRUE(fs.Write(h, 10, "x", 1));
  EXPECT_EQ(fs.Size(h), 11);
  char buf[16] = {};
  // Reading 16 bytes from offset 8 returns only the 3 that remain, bytes 8 to 10. Bytes 8 and 9
  // are the gap, so 'x' lands in buf[2].
  EXPECT_EQ(fs.Read(h, 8, buf, 16), 3);  // short at the end of the file
  EXPECT_EQ(buf[2], 'x');
  // A negative offset is refused: the read returns -1 and the write returns false.
  EXPECT_EQ(fs.Read(h, -1, buf, 1), -1);
  EXPECT_FALSE(fs.Write(h, -1, buf, 1));
  EXPECT_TRUE(fs.Sync(h));
  const char* view = fs.Map(h, 11);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, "hello", 5), 0);
  EXPECT_TRUE(fs.Write(h, 0, "J", 1));
  // The mapped view shares the file's pages, so a later write through the handle shows in it.
  EXPECT_EQ(view[0], 'J');  // a view sees later writes
  fs.Unmap(view, 11);
  EXPECT_TRUE(fs.Close(h));
}

TEST(PosixFileSystem, OpenExistingNeverCreatesAndRefusesFolders) {
  TScratchFolder dir;
  TFileSystem& fs = PosixFileSystem();
  EXPECT_EQ(fs.OpenExisting(dir.File("none")), InvalidHandle);
  EXPECT_FALSE(fs.Exists(dir.File("none")));
  EXPECT_TRUE(fs.MakeFolder(dir.File("sub")));
  // Making a folder that already exists reports false.
  EXPECT_FALSE(fs.MakeFolder(dir.File("sub")));
  EXPECT_EQ(fs.OpenExisting(dir.File("sub")), InvalidHandle);
  EXPECT_EQ(fs.OpenRead(dir.File("sub")), InvalidHandle);
}

TEST(PosixFileSystem, RenameReplacesAndListShowsNames) {
  TScratchFolder dir;
  TFileSystem& fs = PosixFileSystem();
  dir.Write("a", "new");
  dir.Write("b", "old");
  EXPECT_TRUE(fs.Rename(dir.File("a"), dir.File("b")));
  EXPECT_TRUE(fs.SyncFolder(dir.Path));
  EXPECT_EQ(dir.Read("b"), "new");
  auto names = fs.List(dir.Path);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"b"});
  EXPECT_TRUE(fs.Remove(dir.File("b")));
  EXPECT_FALSE(fs.List(dir.File("none")));
}

TEST(FailingFileSystem, FailsTheNthOperationOnly) {
  TScratchFolder dir;
  TFailingFileSystem fs;
  // Calls are numbered from 1 across every operation, Size included, so call 2 is the first Write.
  fs.FailAt(2);
  TFileHandle h = fs.Create(dir.File("f"));  // 1
  ASSERT_NE(h, InvalidHandle);
  EXPECT_FALSE(fs.Write(h, 0, "abcd", 4));  // 2
  EXPECT_EQ(fs.Size(h), 0);                 // 3: a failed write writes nothing
  EXPECT_TRUE(fs.Write(h, 0, "abcd", 4));   // 4
  EXPECT_TRUE(fs.Close(h));                 // 5
  EXPECT_EQ(fs.Count(), 5);
  EXPECT_EQ(fs.Failures(), 1);
}

TEST(FailingFileSystem, FailsEveryOperationFromTheNthOn) {
  TScratchFolder dir;
  TFailingFileSystem fs;
  // In sticky mode Write, Sync, Size, Rename and Close all fail, which makes five failures. Create
  // is call 1 and succeeds.
  fs.FailAt(2, true);
  TFileHandle h = fs.Create(dir.File("f"));
  ASSERT_NE(h, InvalidHandle);
  EXPECT_FALSE(fs.Write(h, 0, "abcd", 4));
  EXPECT_FALSE(fs.Sync(h));
  EXPECT_EQ(fs.Size(h), -1);
  EXPECT_FALSE(fs.Rename(dir.File("f"), dir.File("g")));
  EXPECT_FALSE(fs.Close(h));  // still lets the descriptor go
  EXPECT_EQ(fs.Failures(), 5);
  // The rename failed, so the real file system still finds "f".
  EXPECT_TRUE(PosixFileSystem().Exists(dir.File("f")));
}

TEST(FailingFileSystem, TornWriteLeavesHalf) {
  TScratchFolder dir;
  TFailingFileSystem fs;
  // With torn writes on, the failed 6-byte write leaves its first half, "abc", on disk.
  fs.SetTornWrites(true);
  fs.FailAt(2);
  TFileHandle h = fs.Create(dir.File("f"));
  EXPECT_FALSE(fs.Write(h, 0, "abcdef", 6));
  fs.Close(h);
  EXPECT_EQ(dir.Read("f"), "abc");
}

TEST(FileSystem, DoubleCanBeInstalledAndRemoved) {
  TFailingFileSystem fs;
  SetFileSystem(&fs);
  EXPECT_EQ(&FileSystem(), &fs);
  SetFileSystem(nullptr);
  EXPECT_EQ(&FileSystem(), &PosixFileSystem());
}

}  // namespace
}  // namespace tudien
