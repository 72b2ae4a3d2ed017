// A palette fire: a heat grid burnt upwards one step per timer tick, drawn through an
// indexed 8-bit image, with a picture over it whose black is transparent.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tudien {

enum TFireColor : std::uint8_t { FireRed, FireGreen, FireBlue, FireDeepPurple, FireCyan, FireYellow };

class TFlame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int GridColumns = 160;
  static constexpr int GridRows = 101;  // row 100 is never read
  static constexpr int PixelWidth = 320;
  static constexpr int PixelHeight = 200;

  explicit TFlame(QWidget* parent = nullptr);
  ~TFlame() override;

  // The 256 colours of a fire colour: three ramps, each part times 4, placed as red,
  // green and blue by the colour.
  static std::array<QRgb, 256> BuildPalette(TFireColor color);

  bool FadeOut() const { return FFadeOut; }
  void SetFadeOut(bool value);
  TFireColor FireColor() const { return FFireColor; }
  void SetFireColor(TFireColor value);
  // The animation runs while enabled and the interval is not 0; a disabled flame also
  // takes no clicks.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  std::uint16_t Interval() const { return FInterval; }
  void SetInterval(std::uint16_t value);
  int BottomRange() const { return FBottomRange; }
  void SetBottomRange(int value);  // 0 to 199
  bool SolidFlame() const { return FSolidFlame; }
  void SetSolidFlame(bool value) { FSolidFlame = value; }
  const QImage& Image() const { return FPicture; }
  void SetImage(const QImage& picture);

  // One timer step: ignite, burn, paint, then Flame.
  void Tick();
  // Columns 10 to 149 of the row become 0 or 256 at random.
  void Ignite(int row);
  // Columns 10 to 149 become a random 0 or 1 plus a random value below the fade level;
  // then the level drops by one, and when it was already 0 the flame goes out.
  void FadeIgnite(int row);
  // Heat rows 0 to 97 from the two rows below, each 2 x 2 pixels of the buffer.
  void Burn();
  void SetHotCell(int row, int column);

  std::uint16_t Heat(int row, int column) const { return FHeat[row * GridColumns + column]; }
  void SetHeat(int row, int column, std::uint16_t value) { FHeat[row * GridColumns + column] = value; }
  // Palette index at (x, y), line 0 at the top.
  std::uint8_t Pixel(int x, int y) const { return FPixels.constScanLine(y)[x]; }
  const QImage& Pixels() const { return FPixels; }
  int FadeLevel() const { return FFadeLevel; }
  bool TimerActive() const { return FTimer.isActive(); }

  // Tests make the fire predictable: the function answers a value below its bound.
  using TRandom = std::function<int(int bound)>;
  void SetRandom(TRandom random) { FRandom = std::move(random); }

 signals:
  void Click();
  void Flame();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int Random(int bound);
  void UpdateTimer();

  bool FFadeOut = false;
  TFireColor FFireColor = FireRed;
  bool FEnabled = true;
  std::uint16_t FInterval = 20;
  int FBottomRange = 0;
  bool FSolidFlame = false;
  int FFadeLevel = 255;
  std::vector<std::uint16_t> FHeat;
  QImage FPixels;   // 320 x 200 palette indexes, with the fire's colour table
  QImage FPicture;  // as set
  QImage FOverlay;  // the picture with its black made transparent
  QImage FFrame;    // off-screen composition
  QTimer FTimer;
  TRandom FRandom;
};

}  // namespace tudien
