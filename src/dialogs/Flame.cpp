/*
 * Runs a palette fire on a timer. Each tick lights the fuel rows at the bottom of a 160 x 101 heat
 * grid. Burn then averages heat upward into rows 0 to 97 and writes each cell as a 2 x 2 block of
 * palette indexes in FPixels. paintEvent colours those indexes through the current palette and
 * lays the overlay picture over them in FFrame before drawing it. Fade-out feeds ever weaker fuel
 * as the fade level drops from 255, and at 0 the flame disables itself.
 */
#include "dialogs/Flame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

namespace tudien {

namespace {

constexpr int FirstLitColumn = 10;
constexpr int LastLitColumn = 149;
constexpr int BurntRows = 98;  // rows 0 to 97; rows 98 and 99 are the fuel
// Four fuel cells at 256 average to 256 and cool to 255, the top palette index, so burnt heat
// never exceeds one byte.
constexpr int Hot = 256;

}  // namespace

TFlame::TFlame(QWidget* parent)
    : QWidget(parent),
      FHeat(GridColumns * GridRows, 0),
      FPixels(PixelWidth, PixelHeight, QImage::Format_Indexed8),
      FFrame(PixelWidth, PixelHeight, QImage::Format_RGB32) {
  FPixels.fill(0);
  // The indexed image shows nothing until it has a colour table, so one is set at construction.
  std::array<QRgb, 256> palette = BuildPalette(FFireColor);
  FPixels.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  resize(PixelWidth, PixelHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    // An animation step must never bring the program down.
    try {
      Tick();
    } catch (...) {
    }
  });
  UpdateTimer();
}

TFlame::~TFlame() = default;

std::array<QRgb, 256> TFlame::BuildPalette(TFireColor color) {
  std::array<QRgb, 256> palette{};
  // For index n the first part ramps 0 to 63 over 0 to 63, the second over 64 to 127 and the third
  // over 128 to 191; from 192 all three are 63. Example: n = 100 gives a = 63, b = 36, c = 0,
  // times 4 that is 252, 144, 0, so red fire shows qRgb(252, 144, 0).
  for (int n = 0; n < 256; ++n) {
    int a = 63, b = 63, c = 63;
    if (n < 64) {
      a = n, b = 0, c = 0;
    } else if (n < 128) {
      b = n - 64, c = 0;
    } else if (n < 192) {
      c = n - 128;
    }
    a *= 4, b *= 4, c *= 4;
    switch (color) {
      case FireRed: palette[n] = qRgb(a, b, c); break;
      case FireGreen: palette[n] = qRgb(b, a, c); break;
      case FireBlue: palette[n] = qRgb(c, b, a); break;
      case FireDeepPurple: palette[n] = qRgb(a, b, a); break;
      case FireCyan: palette[n] = qRgb(c, a, a); break;
      case FireYellow: palette[n] = qRgb(a, a, c); break;
    }
  }
  return palette;
}

void TFlame::SetFadeOut(bool value) {
  FFadeOut = value;
  // Turning fade-out off refills the level so that a later fade starts from 255; turning it on
  // keeps the current level.
  if (!value) FFadeLevel = 255;
  update();
}

void TFlame::SetFireColor(TFireColor value) {
  FFireColor = value;
  std::array<QRgb, 256> palette = BuildPalette(value);
  FPixels.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  update();
}

void TFlame::SetEnabled(bool value) {
  FEnabled = value;
  setEnabled(value);
  UpdateTimer();
}

void TFlame::SetInterval(std::uint16_t value) {
  FInterval = value;
  UpdateTimer();
}

void TFlame::SetBottomRange(int value) {
  // A value outside 0 to 199 is pinned to the nearer end.
  FBottomRange = std::clamp(value, 0, PixelHeight - 1);
  update();
}

void TFlame::SetImage(const QImage& picture) {
  FPicture = picture;
  // Pure black pixels become 0, transparent black, so they draw as nothing over the fire; every
  // other pixel keeps the alpha from the conversion.
  FOverlay = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < FOverlay.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(FOverlay.scanLine(y));
    for (int x = 0; x < FOverlay.width(); ++x)
      if (qRed(line[x]) == 0 && qGreen(line[x]) == 0 && qBlue(line[x]) == 0) line[x] = 0;
  }
  update();
}

void TFlame::UpdateTimer() {
  // An interval of 0 stops the timer even while enabled.
  if (FEnabled && FInterval != 0)
    FTimer.start(FInterval);
  else
    FTimer.stop();
}

int TFlame::Random(int bound) {
  // A bound of 0 or less answers 0 without calling any generator; FadeIgnite reaches this once the
  // fade level is 0.
  if (bound <= 0) return 0;
  // A function set through SetRandom is used in place of the global generator.
  return FRandom ? FRandom(bound) : static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

void TFlame::Tick() {
  // Fading and solid flame each relight row 98 or 99 at random; otherwise only row 98 is relit,
  // and row 99 keeps what it held, 0 unless set through SetHeat or SetHotCell.
  if (FFadeOut)
    FadeIgnite(98 + Random(2));
  else if (FSolidFlame)
    Ignite(98 + Random(2));
  else
    Ignite(98);
  Burn();
  update();
  emit Flame();
}

void TFlame::Ignite(int row) {
  // Random(2) * 256 gives each cell 0 or 256, so about half the fuel is lit on each tick.
  for (int x = FirstLitColumn; x <= LastLitColumn; ++x) SetHeat(row, x, static_cast<std::uint16_t>(Random(2) * Hot));
}

void TFlame::FadeIgnite(int row) {
  for (int x = FirstLitColumn; x <= LastLitColumn; ++x)
    SetHeat(row, x, static_cast<std::uint16_t>(Random(2) + Random(FFadeLevel)));
  if (FFadeLevel > 0) {
    --FFadeLevel;
    return;
  }
  // At level 0 the flame disables itself, which stops the timer, and the state goes back to not
  // fading at full level.
  SetEnabled(false);
  FFadeOut = false;
  FFadeLevel = 255;
  update();
}

void TFlame::Burn() {
  // The grid is read as one run of cells, row after row: the left neighbour of column 0
  // is the last cell of the row above it, the right neighbour of column 159 the first
  // cell of the row below. Sums wrap at 16 bits.
  std::uint16_t* g = FHeat.data();
  // Example: for row 97, column 5, the sum is row 98 columns 4, 5 and 6 plus row 99 column 5. All
  // four at 256 give 1024 >> 2 = 256, cooled by 1 to 255. Row 97 column 159 reads as far as row 99
  // column 0, so row 100 is never reached.
  for (int i = 0; i < BurntRows; ++i) {
    for (int x = 0; x < GridColumns; ++x) {
      const int at = i * GridColumns + x;
      const int below = at + GridColumns;
      auto sum = static_cast<std::uint16_t>(g[below - 1] + g[below] + g[below + 1] + g[below + GridColumns]);
      auto heat = static_cast<std::uint16_t>(sum >> 2);
      // Losing 1 per row upward is what makes the flame end; a cell at zero stays zero.
      if (heat != 0) --heat;
      g[at] = heat;
      const auto index = static_cast<uchar>(heat & 0xFF);
      for (int line = 2 * i + 2; line <= 2 * i + 3; ++line) {
        uchar* pixels = FPixels.scanLine(line);
        // Columns are mirrored: grid column x lands on pixels 318 - 2x and 319 - 2x, so column 0
        // is at the right edge and column 159 at pixels 0 and 1.
        pixels[318 - 2 * x] = index;
        pixels[319 - 2 * x] = index;
      }
    }
  }
}

void TFlame::SetHotCell(int row, int column) { SetHeat(row, column, Hot); }

void TFlame::paintEvent(QPaintEvent*) {
  {
    QPainter frame(&FFrame);
    frame.fillRect(FFrame.rect(), Qt::black);
    // The indexes are coloured through FPixels' colour table as they are drawn into the RGB frame.
    frame.drawImage(QPoint(0, 0), FPixels, QRect(0, 0, width(), height()));
    if (!FOverlay.isNull())
      frame.drawImage(QPoint(width() / 2 - FOverlay.width() / 2, height() / 2 - FOverlay.height() / 2), FOverlay);
  }
  QPainter painter(this);
  // The bottom FBottomRange lines are not painted, and with WA_OpaquePaintEvent set Qt does not
  // clear that strip either.
  painter.drawImage(QPoint(0, 0), FFrame, QRect(0, 0, width(), height() - FBottomRange));
}

void TFlame::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Click is sent only for a left button released inside the widget, so a press that ends outside
  // sends nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

}  // namespace tudien
