/*
 * Checks the dictionary's password slot in the data file and the byte coding behind it. The slot
 * begins at byte 100: a five-byte password ends with a zero at 105, and a 19-byte one at 119, so
 * the slot holds at most 19 bytes and its zero. Passwords are stored encoded. They are refused
 * when too long or when a byte would encode to zero, and writing NoPasswordMarker removes them.
 */
#include <cstring>

#include "StoreFixture.h"
#include "store/codepw.h"

namespace tudien {
namespace {

using test::StoreTest;

TEST_F(StoreTest, NewDictionaryHasNoPassword) {
  MakeAndOpen();
  EXPECT_FALSE(HasPassword());
  EXPECT_EQ(std::string_view(ReadPassword()), NoPasswordMarker);
}

TEST_F(StoreTest, PasswordReadsBackAndEndsWithAZero) {
  MakeAndOpen();
  ASSERT_TRUE(WritePassword("abcde"));
  EXPECT_STREQ(ReadPassword(), "abcde");
  EXPECT_TRUE(HasPassword());
  EXPECT_EQ(ReadFile(PathOf(DataFileName))[105], '\0');
  // Stored encoded, not as typed.
  EXPECT_EQ(ReadFile(PathOf(DataFileName)).find("abcde"), std::string::npos);
  std::string longest(19, 'p');
  ASSERT_TRUE(WritePassword(longest));
  EXPECT_EQ(ReadPassword(), longest);
  EXPECT_EQ(ReadFile(PathOf(DataFileName))[119], '\0');
  CloseDictionary();
  ASSERT_TRUE(OpenDictionary("test"));
  EXPECT_EQ(ReadPassword(), longest);
}

TEST_F(StoreTest, PasswordThatTheSlotCannotHoldIsRefused) {
  MakeAndOpen();
  ASSERT_TRUE(WritePassword("secret"));
  EXPECT_FALSE(WritePassword(std::string(20, 'p')));  // would be cut, and never match again
  // Encoding adds the position's key byte modulo 256, so this byte becomes zero at position 0 and
  // would end the stored string early.
  std::string zeroing(1, static_cast<char>(256 - PasswordKeyByte(0)));
  EXPECT_FALSE(WritePassword(zeroing));
  EXPECT_STREQ(ReadPassword(), "secret");
}

TEST_F(StoreTest, RemovingThePasswordStoresTheMarker) {
  MakeAndOpen();
  ASSERT_TRUE(WritePassword("secret"));
  ASSERT_TRUE(WritePassword(NoPasswordMarker));
  EXPECT_FALSE(HasPassword());
}

TEST_F(StoreTest, PunctuationPasswordIsNotTakenForTheMarker) {
  MakeAndOpen();
  // Collation finds all these bytes equal to the marker's; the test is byte for byte.
  ASSERT_TRUE(WritePassword(std::string(19, '!')));
  EXPECT_TRUE(HasPassword());
}

TEST(CodePw, EncodeDecodeRoundTripsEveryLength) {
  for (std::size_t n = 0; n <= 19; ++n) {
    char s[20] = {};
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i);
    std::string plain(s);
    EncodePassword(s);
    EXPECT_EQ(std::strlen(s), n);
    if (n > 0) {
      EXPECT_NE(std::string(s), plain);
    }
    DecodePassword(s);
    EXPECT_EQ(std::string(s), plain);
  }
}

TEST(CodePw, EqualBytesEncodeByTheirOwnKeys) {
  char s[20];
  std::memset(s, 'a', 19);
  s[19] = 0;
  EncodePassword(s);
  int distinct = 0;
  // Positions 1 to 18 are compared with position 0, and more than ten must differ, so equal bytes
  // take different keys by position.
  for (int i = 1; i < 19; ++i) distinct += s[i] != s[0];
  EXPECT_GT(distinct, 10);
}

TEST(CodePw, NoPrintableByteEncodesToZero) {
  for (std::size_t i = 0; i < 19; ++i) {
    // Every byte from 0x20 up, plus any of the 19 keys, must stay nonzero modulo 256.
    for (int b = 0x20; b < 0x100; ++b)
      EXPECT_NE(static_cast<unsigned char>(b + PasswordKeyByte(i)), 0) << i << ' ' << b;
  }
  EXPECT_TRUE(PasswordFits(NoPasswordMarker));
}

}  // namespace
}  // namespace tudien

#include "platform/FailingFileSystem.h"

namespace tudien {
namespace {

TEST_F(StoreTest, UnreadableSlotCountsAsAPasswordAndFailedWritesSaySo) {
  MakeAndOpen();
  ASSERT_TRUE(WritePassword("secret"));
  TFailingFileSystem fs;
  // The failing file system leaves the slot both unwritable and unreadable; once it is removed the
  // old password reads back, so the failed write changed nothing.
  fs.FailAt(1, true);
  SetFileSystem(&fs);
  EXPECT_FALSE(WritePassword("other"));
  EXPECT_EQ(ReadPassword(), nullptr);
  EXPECT_TRUE(HasPassword());
  SetFileSystem(nullptr);
  EXPECT_STREQ(ReadPassword(), "secret");
}

}  // namespace
}  // namespace tudien
