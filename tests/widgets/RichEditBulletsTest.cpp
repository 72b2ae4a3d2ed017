// Bulleted paragraphs between the document model and the editor's document: each is an
// item of a list, consecutive ones of the same list, its bullet before its text and
// inside the page, and the model read back is the model put in.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <random>

#include "../rtf/RtfTestSupport.h"
#include "rtf/RtfDocument.h"
#include "widgets/RichEdit.h"

namespace tudien {
namespace {

using rtf::test::Describe;

struct TPara {
  bool Bullet;
  int Left = 0, First = 0;
  int HalfPoints = 24;
  const char32_t* Text = U"words";
};

rtf::TDocument Model(const std::vector<TPara>& paragraphs) {
  rtf::TDocument d;
  for (const TPara& p : paragraphs) {
    rtf::TParagraph q;
    q.Bullet = p.Bullet;
    q.LeftIndent = p.Left;
    q.FirstIndent = p.First;
    if (*p.Text) {
      rtf::TRun r;
      r.Text = p.Text;
      r.Format.FontName = "Arial";
      r.Format.SizeHalfPoints = p.HalfPoints;
      q.Runs.push_back(std::move(r));
    }
    d.Paragraphs.push_back(std::move(q));
  }
  return d;
}

// What a document shows wrong of its model's bullets; empty when nothing is.
std::string BulletFaults(QTextDocument& document, const rtf::TDocument& model) {
  std::string faults;
  document.setTextWidth(600);
  document.documentLayout()->documentSize();  // laid out
  const QTextList* previous = nullptr;
  int i = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++i) {
    const std::string at = "paragraph " + std::to_string(i) + ": ";
    if (i >= static_cast<int>(model.Paragraphs.size())) return faults + at + "more blocks than paragraphs\n";
    const bool bullet = model.Paragraphs[i].Bullet;
    const QTextList* list = block.textList();
    if ((list != nullptr) != bullet) faults += at + (bullet ? "no list\n" : "a list\n");
    if (list && previous && list != previous) faults += at + "a list apart from the paragraph before\n";
    previous = list;
    if (!list) continue;
    // The layout draws the bullet a space and its own width before the first line's text.
    const QTextLine line = block.layout()->lineAt(0);
    const QFontMetrics metrics(QTextCursor(block).charFormat().font().resolve(document.defaultFont()));
    const double textStart = block.layout()->position().x() + line.naturalTextRect().left();
    const double bulletStart = textStart - metrics.horizontalAdvance(' ') - metrics.lineSpacing() / 3;
    if (bulletStart < document.rootFrame()->frameFormat().leftMargin())
      faults += at + "the bullet starts at " + std::to_string(bulletStart) + ", left of the page\n";
  }
  return faults;
}

struct TCase {
  const char* Name;
  std::vector<TPara> Paragraphs;
};

class BulletModelTest : public ::testing::TestWithParam<TCase> {};

TEST_P(BulletModelTest, ShownAsListsAndReadBackUnchanged) {
  const rtf::TDocument model = Model(GetParam().Paragraphs);
  QTextDocument document;
  DocumentFromModel(model, document);
  EXPECT_EQ(BulletFaults(document, model), "");
  EXPECT_EQ(Describe(ModelFromDocument(document)), Describe(model));
  // Twice: what was read back goes in and out the same.
  QTextDocument again;
  DocumentFromModel(ModelFromDocument(document), again);
  EXPECT_EQ(Describe(ModelFromDocument(again)), Describe(model));
}

INSTANTIATE_TEST_SUITE_P(
    Bullets, BulletModelTest,
    ::testing::Values(TCase{"One", {{true, 200, -200}}}, TCase{"Two", {{true, 200, -200}, {true, 200, -200}}},
                      TCase{"Three", {{true, 720, -360}, {true, 720, -360}, {true, 720, -360}}},
                      TCase{"AfterPlain", {{false}, {true, 720, -360}}},
                      TCase{"PlainBetween", {{true, 720, -360}, {false}, {true, 720, -360}, {true, 720, -360}}},
                      TCase{"Nested", {{true, 720, -360}, {true, 1440, -360}, {true, 1440, -360}, {true, 720, -360}}},
                      TCase{"NoIndent", {{true}, {true}}},
                      TCase{"HangingNarrowerThanTheBullet", {{true, 40, -40, 72}, {true, 0, 100, 72}}},
                      TCase{"FirstLineLeftOfThePage", {{true, 0, -720}, {true, 100, -720}}},
                      TCase{"Empty", {{true, 200, -200, 24, U""}, {true, 200, -200, 24, U""}}},
                      TCase{"Large", {{true, 200, -200, 96}, {true, 200, -200, 96}}}),
    [](const ::testing::TestParamInfo<TCase>& info) { return info.param.Name; });

// Any pattern of bullets and indents, as stored texts may hold them.
TEST(BulletModel, RandomPatterns) {
  std::mt19937 random(18);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 300; ++round) {
    std::vector<TPara> paragraphs;
    for (int i = pick(1, 8); i > 0; --i)
      paragraphs.push_back({pick(0, 2) > 0, pick(0, 4) * 180, -pick(0, 4) * 180, pick(1, 4) * 12,
                            pick(0, 5) > 0 ? U"a few words" : U""});
    const rtf::TDocument model = Model(paragraphs);
    QTextDocument document;
    DocumentFromModel(model, document);
    ASSERT_EQ(BulletFaults(document, model), "") << round << "\n" << Describe(model);
    ASSERT_EQ(Describe(ModelFromDocument(document)), Describe(model)) << round;
  }
}

// A bulleted paragraph whose text grows keeps its bullet on the page.
TEST(BulletModel, TheBulletKeepsItsRoomWhenTheTextGrows) {
  TRichEdit editor;
  editor.LoadRtf(rtf::WriteRtf(Model({{true}, {true, 200, -200}})));
  editor.selectAll();
  QTextCharFormat large;
  large.setFontPointSize(60);
  editor.MergeFormat(large);
  EXPECT_EQ(BulletFaults(*editor.document(), Model({{true}, {true}})), "");
  // One step undoes it all.
  editor.undo();
  EXPECT_EQ(Describe(ModelFromDocument(*editor.document())), Describe(Model({{true}, {true, 200, -200}})));
}

// The Bullets button's paragraph command: on every paragraph of the selection, off again.
TEST(BulletModel, SetOnAndOffForEveryParagraphOfTheSelection) {
  TRichEdit editor;
  editor.LoadRtf(rtf::WriteRtf(Model({{false}, {false}, {false}})));
  editor.selectAll();
  editor.SetParagraphBullet(true);
  rtf::TDocument model = ModelFromDocument(*editor.document());
  for (const rtf::TParagraph& p : model.Paragraphs) {
    EXPECT_TRUE(p.Bullet);
    EXPECT_EQ(p.LeftIndent, 200);
    EXPECT_EQ(p.FirstIndent, -200);
  }
  EXPECT_EQ(BulletFaults(*editor.document(), model), "");
  editor.SetParagraphBullet(false);
  model = ModelFromDocument(*editor.document());
  EXPECT_EQ(Describe(model), Describe(Model({{false}, {false}, {false}})));
  EXPECT_EQ(BulletFaults(*editor.document(), model), "");
}

}  // namespace
}  // namespace tudien
