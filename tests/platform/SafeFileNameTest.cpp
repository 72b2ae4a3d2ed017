/*
 * Checks that SafeFileName turns a stored attachment name into a plain file name. It keeps what
 * follows the last forward or back slash, drops control bytes such as newline, tab, DEL and NUL,
 * and ignores trailing slashes. When nothing usable remains, as with an empty name, ".", ".." or
 * only control bytes, it gives "attachment".
 */
#include <gtest/gtest.h>

#include "platform/SafeFileName.h"

namespace tudien {
namespace {

// Stored is the name as kept with the entry, Offered the name expected back.
struct TNameCase {
  std::string Stored;
  std::string Offered;
};

class SafeFileNameCase : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SafeFileNameCase, OffersAPlainName) { EXPECT_EQ(SafeFileName(GetParam().Stored), GetParam().Offered); }

INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileNameCase,
    ::testing::Values(TNameCase{"note.txt", "note.txt"}, TNameCase{"../../../../tmp/x.sh", "x.sh"},
                      TNameCase{"/etc/passwd", "passwd"}, TNameCase{"..\\..\\Windows\\win.ini", "win.ini"},
                      TNameCase{"C:\\Users\\a\\b.doc", "b.doc"}, TNameCase{"mixed/dirs\\last.rtf", "last.rtf"},
                      TNameCase{"notes/", "notes"}, TNameCase{"a\nb\tc\x7f.txt", "abc.txt"}, TNameCase{"x/\n", "x"},
                      TNameCase{std::string("a\0b", 3), "ab"}, TNameCase{"", "attachment"},
                      TNameCase{".", "attachment"}, TNameCase{"..", "attachment"}, TNameCase{"a/..", "attachment"},
                      TNameCase{"/", "attachment"}, TNameCase{"\x01\x02", "attachment"},
                      TNameCase{".hidden", ".hidden"}, TNameCase{"...", "..."},
                      // Legacy and UTF-8 bytes above the control range stay as they are.
                      TNameCase{"b\xe0i th\xf4.txt", "b\xe0i th\xf4.txt"},
                      TNameCase{"b\xc3\xa0i.txt", "b\xc3\xa0i.txt"}));

}  // namespace
}  // namespace tudien
