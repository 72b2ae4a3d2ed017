/*
 * Tests the virtual list box, which asks OnGetItem for a row's text only when that row is needed
 * and reports selection changes through OnClick. The model it exposes must stay consistent as the
 * item count grows, shrinks and empties. SetUp records the selected index at each click, so each
 * test compares the sequence of clicks it expects.
 */
#include "widgets/WordListBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTest>

namespace tudien {
namespace {

class WordListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row text is made from the index alone, and only when the list asks for it.
    List.OnGetItem = [](int i) { return QString("row %1").arg(i); };
    List.OnClick = [this] { Clicks.push_back(List.ItemIndex()); };
    List.resize(200, 200);
    List.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&List));
  }

  TVirtualListBox List;
  std::vector<int> Clicks;
};

TEST_F(WordListBoxTest, ModelIsConsistent) {
  // In Fatal mode the tester aborts at the first inconsistent model signal while the count shrinks
  // and reaches zero.
  QAbstractItemModelTester tester(List.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  List.SetItemCount(10);
  List.SetItemCount(3);
  List.SetItemCount(0);
  EXPECT_EQ(List.Model()->rowCount(), 0);
}

TEST_F(WordListBoxTest, ItemIndexClicksOnlyOnChange) {
  List.SetItemCount(5);
  ASSERT_EQ(Clicks, std::vector<int>{0});  // a new count selects row 0 and clicks
  Clicks.clear();
  const struct {
    int Set, Expect;
    bool Click;
  } cases[] = {{3, 3, true}, {3, 3, false}, {99, 4, true}, {4, 4, false}, {-5, -1, true}, {-1, -1, false}, {0, 0, true}};
  for (const auto& c : cases) {
    Clicks.clear();
    List.SetItemIndex(c.Set);
    EXPECT_EQ(List.ItemIndex(), c.Expect) << c.Set;
    EXPECT_EQ(Clicks.size(), c.Click ? 1u : 0u) << c.Set;
  }
  Clicks.clear();
  List.SetItemCount(5);
  EXPECT_TRUE(Clicks.empty());  // the same count changes nothing
  List.SetItemIndex(2);
  Clicks.clear();
  // Emptying the list drops the selection to -1 and clicks once for that change.
  List.SetItemCount(0);
  EXPECT_EQ(List.ItemIndex(), -1);
  EXPECT_EQ(Clicks, std::vector<int>{-1});
  Clicks.clear();
  List.SetItemIndex(3);  // an empty list has no row to select
  EXPECT_EQ(List.ItemIndex(), -1);
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(WordListBoxTest, DetachedClickIsNotRaised) {
  List.SetItemCount(5);
  // OnClick is emptied, and the selection still changes without raising anything.
  auto click = std::move(List.OnClick);
  List.OnClick = nullptr;
  Clicks.clear();
  List.SetItemIndex(2);
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(List.ItemIndex(), 2);
}

TEST_F(WordListBoxTest, KeyboardAndMouseClick) {
  List.SetItemCount(50);
  List.setFocus();
  Clicks.clear();
  QTest::keyClick(&List, Qt::Key_Down);
  EXPECT_EQ(Clicks, std::vector<int>{1});
  QTest::keyClick(&List, Qt::Key_End);
  EXPECT_EQ(List.ItemIndex(), 49);

  List.SetItemIndex(0);
  Clicks.clear();
  QRect row2 = List.visualRect(List.Model()->index(2));
  QTest::mousePress(List.viewport(), Qt::LeftButton, {}, row2.center());
  // A press alone selects nothing; the click comes with the release over the same row.
  EXPECT_TRUE(Clicks.empty());  // not before the release
  QTest::mouseRelease(List.viewport(), Qt::LeftButton, {}, row2.center());
  EXPECT_EQ(Clicks, std::vector<int>{2});
  // Clicking the selected row clicks again, once.
  QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, row2.center());
  // A click on the row already selected is reported again, though the index does not change.
  EXPECT_EQ(Clicks, (std::vector<int>{2, 2}));
}

TEST_F(WordListBoxTest, TypedCharacterSelectsTheRowItIsGiven) {
  List.SetItemCount(50);
  // OnCharToItem turns a typed character into a row, and -1 means no row.
  List.OnCharToItem = [](QChar c) { return c == 'k' ? 30 : -1; };
  List.setFocus();
  Clicks.clear();
  QTest::keyClicks(&List, "k");
  EXPECT_EQ(List.ItemIndex(), 30);
  EXPECT_EQ(Clicks, std::vector<int>{30});
}

TEST_F(WordListBoxTest, AsksOnlyForVisibleRows) {
  int asked = 0;
  List.OnGetItem = [&asked](int i) {
    ++asked;
    return QString::number(i);
  };
  List.SetItemCount(1'000'000);
  List.repaint();
  QApplication::processEvents();
  EXPECT_GT(asked, 0);
  // With a million rows, fewer than a thousand requests shows that only rows being painted are
  // asked for.
  EXPECT_LT(asked, 1000);
}

}  // namespace
}  // namespace tudien
