#include <QMouseEvent>
#include <QApplication>
#include <QPainter>

#include "DialogTestUtil.h"
#include "dialogs/Flame.h"

namespace tudien {
namespace {

// A flame that only moves when the test says so.
class Flame : public ::testing::Test {
 protected:
  void SetUp() override { F.SetEnabled(false); }
  void Fill(std::uint16_t value) {
    for (int r = 0; r < TFlame::GridRows; ++r)
      for (int c = 0; c < TFlame::GridColumns; ++c) F.SetHeat(r, c, value);
  }
  TFlame F;
};

TEST_F(Flame, PaletteRampsArePlacedByTheFireColour) {
  struct {
    TFireColor Color;
    QRgb At40, At100, At160;
  } cases[] = {
      {FireRed, qRgb(160, 0, 0), qRgb(252, 144, 0), qRgb(252, 252, 128)},
      {FireGreen, qRgb(0, 160, 0), qRgb(144, 252, 0), qRgb(252, 252, 128)},
      {FireBlue, qRgb(0, 0, 160), qRgb(0, 144, 252), qRgb(128, 252, 252)},
      {FireDeepPurple, qRgb(160, 0, 160), qRgb(252, 144, 252), qRgb(252, 252, 252)},
      {FireCyan, qRgb(0, 160, 160), qRgb(0, 252, 252), qRgb(128, 252, 252)},
      {FireYellow, qRgb(160, 160, 0), qRgb(252, 252, 0), qRgb(252, 252, 128)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.Color));
    std::array<QRgb, 256> p = TFlame::BuildPalette(c.Color);
    EXPECT_EQ(p[0], qRgb(0, 0, 0));
    EXPECT_EQ(p[40], c.At40);
    EXPECT_EQ(p[100], c.At100);
    EXPECT_EQ(p[160], c.At160);
    EXPECT_EQ(p[192], qRgb(252, 252, 252));
    EXPECT_EQ(p[255], qRgb(252, 252, 252));
    for (int n = 1; n < 256; ++n) EXPECT_GE(qGray(p[n]), qGray(p[n - 1])) << n;  // the ramps only rise
    F.SetFireColor(c.Color);
    EXPECT_EQ(F.Pixels().color(100), c.At100);
  }
}

TEST_F(Flame, BurnAveragesTheFourCellsBelowAndCoolsByOne) {
  F.SetHeat(98, 49, 100);
  F.SetHeat(98, 50, 100);
  F.SetHeat(98, 51, 100);
  F.SetHeat(99, 50, 100);
  F.Burn();
  EXPECT_EQ(F.Heat(97, 50), 99);  // 400 / 4 - 1
  EXPECT_EQ(F.Heat(97, 49), 49);  // 200 / 4 - 1
  EXPECT_EQ(F.Heat(97, 52), 24);
  // Rows go top-down, so row 96 still saw row 97 before this step.
  EXPECT_EQ(F.Heat(96, 50), 24);
  EXPECT_EQ(F.Heat(96, 49), 24);
  EXPECT_EQ(F.Heat(95, 50), 0);   // nothing reached it: 0 stays 0
  EXPECT_EQ(F.Heat(98, 50), 100);  // the fuel rows are not burnt

  // Cell (97, 50) is the 2 x 2 block at lines 196-197, columns 218-219.
  for (int y : {196, 197})
    for (int x : {218, 219}) EXPECT_EQ(F.Pixel(x, y), 99) << x << "," << y;
  EXPECT_EQ(F.Pixel(217, 196), 49);  // columns run right to left: 216-217 is cell 51
  EXPECT_EQ(F.Pixel(220, 196), 49);  // and 220-221 cell 49
  EXPECT_EQ(F.Pixel(218, 198), 0);
}

TEST_F(Flame, EdgeColumnsTakeTheNeighbouringRowsCells) {
  // Left of column 0 is the last cell of the row above it in storage.
  F.SetHeat(97, 159, 400);
  F.Burn();
  EXPECT_EQ(F.Heat(97, 0), 99);
  EXPECT_EQ(F.Pixel(318, 196), 99);
  EXPECT_EQ(F.Pixel(319, 197), 99);

  // Right of column 159 is the first cell of the row below the next one.
  Fill(0);
  F.SetHeat(99, 0, 400);
  F.Burn();
  EXPECT_EQ(F.Heat(97, 159), 99);
  EXPECT_EQ(F.Heat(97, 0), 99);  // straight below, two rows down
  EXPECT_EQ(F.Pixel(0, 196), 99);
  EXPECT_EQ(F.Pixel(1, 197), 99);
}

TEST_F(Flame, SumsWrapAtSixteenBits) {
  F.SetHeat(98, 9, 0x8000);
  F.SetHeat(98, 10, 0x8000);
  F.SetHeat(98, 11, 0x8000);
  F.SetHeat(99, 10, 0x0008);
  F.Burn();
  EXPECT_EQ(F.Heat(97, 10), 0x2001);  // 0x18008 wraps to 0x8008
  EXPECT_EQ(F.Pixel(318 - 20, 196), 0x01);  // the low byte is the colour

  Fill(0);
  for (int c : {9, 10, 11}) F.SetHeat(98, c, 0x4000);
  F.SetHeat(99, 10, 0x4000);
  F.Burn();
  EXPECT_EQ(F.Heat(97, 10), 0);  // wraps to exactly 0, which is not lowered
}

TEST_F(Flame, IgniteLightsColumnsTenTo149) {
  F.SetRandom([](int bound) { return bound - 1; });
  F.Ignite(98);
  for (int c = 0; c < TFlame::GridColumns; ++c) EXPECT_EQ(F.Heat(98, c), c >= 10 && c <= 149 ? 256 : 0) << c;
  F.SetRandom([](int) { return 0; });
  F.Ignite(98);
  EXPECT_EQ(F.Heat(98, 10), 0);
}

TEST_F(Flame, TickIgnitesTheRowItsModeChooses) {
  int flames = 0;
  QObject::connect(&F, &TFlame::Flame, [&] { ++flames; });
  F.SetRandom([](int bound) { return bound - 1; });  // picks row 99 where a row is chosen
  F.Tick();
  EXPECT_EQ(F.Heat(98, 20), 256);
  EXPECT_EQ(F.Heat(99, 20), 0);
  EXPECT_EQ(flames, 1);

  Fill(0);
  F.SetSolidFlame(true);
  F.Tick();
  EXPECT_EQ(F.Heat(99, 20), 256);
  EXPECT_EQ(F.Heat(98, 20), 0);
  EXPECT_EQ(flames, 2);
}

TEST_F(Flame, FadeOutDiesDownOver255TicksThenStops) {
  F.SetEnabled(true);
  F.SetRandom([](int bound) { return bound - 1; });
  F.SetFadeOut(true);
  F.Tick();
  EXPECT_EQ(F.Heat(99, 50), 1 + 254);  // 1 plus the most below level 255
  EXPECT_EQ(F.FadeLevel(), 254);
  for (int t = 2; t <= 255; ++t) F.Tick();
  EXPECT_EQ(F.FadeLevel(), 0);
  EXPECT_TRUE(F.Enabled());
  EXPECT_TRUE(F.FadeOut());
  EXPECT_EQ(F.Heat(99, 50), 1);  // nothing left below level 1

  F.Tick();
  EXPECT_FALSE(F.Enabled());
  EXPECT_FALSE(F.FadeOut());
  EXPECT_FALSE(F.TimerActive());
  EXPECT_EQ(F.FadeLevel(), 255);
}

TEST_F(Flame, ClearingFadeOutRestoresTheLevel) {
  F.SetFadeOut(true);
  F.Tick();
  F.Tick();
  ASSERT_EQ(F.FadeLevel(), 253);
  F.SetFadeOut(false);
  EXPECT_EQ(F.FadeLevel(), 255);
}

TEST_F(Flame, TimerRunsWhileEnabledWithAnInterval) {
  EXPECT_FALSE(F.TimerActive());
  F.SetEnabled(true);
  EXPECT_TRUE(F.TimerActive());
  EXPECT_EQ(F.Interval(), 20);
  F.SetInterval(0);
  EXPECT_FALSE(F.TimerActive());
  F.SetInterval(35);
  EXPECT_TRUE(F.TimerActive());
  F.SetEnabled(false);
  EXPECT_FALSE(F.TimerActive());
}

TEST_F(Flame, PictureIsDrawnCentredWithBlackTransparent) {
  QImage picture(279, 130, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter(&picture).fillRect(QRect(135, 60, 10, 10), Qt::white);
  F.SetImage(picture);
  Fill(101);  // every burnt cell becomes 100
  F.Burn();
  QImage shown = F.grab().toImage();
  const QRgb fire = TFlame::BuildPalette(FireRed)[100];
  EXPECT_EQ(shown.pixel(21 + 139, 35 + 64), qRgb(255, 255, 255));  // the picture at (21, 35)
  EXPECT_EQ(shown.pixel(30, 100), fire);                           // its black lets the fire through
  EXPECT_EQ(shown.pixel(160, 1), qRgb(0, 0, 0));                   // lines 0, 1, 198, 199 stay black
  EXPECT_EQ(shown.pixel(160, 198), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(160, 197), fire);
}

TEST_F(Flame, ClickIsReported) {
  int clicks = 0;
  QObject::connect(&F, &TFlame::Click, [&] { ++clicks; });
  F.SetEnabled(true);
  QPointF at(100, 100);
  QMouseEvent press(QEvent::MouseButtonPress, at, F.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, F.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&F, &press);
  QApplication::sendEvent(&F, &release);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tudien
