#include "vietnamese/MarkedText.h"

#include <gtest/gtest.h>

#include <sstream>

#include "TempFolder.h"
#include "TestText.h"
#include "vietnamese/VnConstants.h"

namespace tudien {
namespace {

using test::Vn;

const std::string Closing = std::string(RenderClosing) + "}";

std::string Body(std::string_view marked) {
  std::string doc = RenderMarkedText(marked);
  EXPECT_EQ(doc.substr(0, RenderHeader.size()), RenderHeader);
  EXPECT_GE(doc.size(), RenderHeader.size() + Closing.size());
  EXPECT_EQ(doc.substr(doc.size() - Closing.size()), Closing);
  return doc.substr(RenderHeader.size(), doc.size() - RenderHeader.size() - Closing.size());
}

TEST(RenderMarkedText, HeaderIsTheFixedFrame) {
  EXPECT_EQ(RenderHeader.substr(0, 30), "{\\rtf1\\ansi\\deff4\\deflang1033\\");
  EXPECT_EQ(RenderHeader.back(), '}');
}

TEST(RenderMarkedText, Lines) {
  const std::string first(RenderFirstHeadword), later(RenderHeadword), bullet(RenderBullet), sub(RenderSubBullet);
  struct {
    std::string Marked, Body;
  } cases[] = {
      {"*word.", first + " word"},
      {"*a.\r\n*b.", first + " a" + later + " b"},
      {"*a.\r\n-b.\r\n/c.", first + " a" + bullet + " b" + sub + " c"},
      {"-b.", bullet + " b"},  // the first line's mark decides only for '*'
      {"*a.\r\n+more.", first + " a more"},
      {"*\rXtail.", first + " tail"},  // a line break in second place skips two bytes
      {"*\nXtail.", first + " tail"},
      {"*\r\nXYtail.", first + "  Ytail"},
      {"*x", first + " "},
      {"*", first + " "},
      // Pieces that cannot be rendered render as nothing.
      {"", ""},
      {"*a.\r\n", first + " a"},
      {"\r\n\r\n", ""},
      {"*\r", ""},
      {"*a.\r\n\r\n-b.", first + " a" + bullet + " b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.Marked), c.Body) << c.Marked;
}

TEST(RenderMarkedText, WritesTheTwoByteCodeUnescaped) {
  // ế becomes e E1; '{' is Ặ in the one-byte code and a letter pair after conversion;
  // a backslash passes as it is.
  EXPECT_EQ(Body("*" + Vn("tiếng") + "\\{."), std::string(RenderFirstHeadword) + " tie\xE1ng\\A\xCB");
}

TEST(RenderMarkedText, StreamIsRewound) {
  std::ostringstream out;
  out << "prefix";
  RenderMarkedText("*a.", out);
  EXPECT_EQ(out.tellp(), 0);
  EXPECT_EQ(out.str().substr(0, 6), "prefix");
  EXPECT_EQ(out.str().substr(6, RenderHeader.size()), RenderHeader);

  std::ostringstream untouched;
  untouched << "abc";
  RenderMarkedText(nullptr, untouched);
  EXPECT_EQ(untouched.str(), "abc");
  EXPECT_EQ(untouched.tellp(), 3);
}

TEST(RenderMarkedText, MissingTablesRaise) {
  test::TTempFolder empty;
  EXPECT_THROW(RenderMarkedText("*a.", empty.Path), EFOpenError);
}

}  // namespace
}  // namespace tudien
