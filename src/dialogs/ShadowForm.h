// A borderless dialog that draws its own one-pixel frame and a dotted drop shadow.
//
// The window has no system frame. Its area is the client area, shrunk by 1 pixel on
// the left and top and by 9 on the right and bottom, plus what the form paints itself:
// the frame round (0, 0, W - 8, H - 8) and the shadow on the 8-pixel strips at the right
// and the bottom. The background is translucent, so the shadow darkens every second
// pixel of what lies under the window where a compositor shows it; without one the
// strips read as a black and dark checkerboard. Controls go on ClientArea().
#pragma once

#include <QBrush>
#include <QDialog>

namespace tudien {

class TShadowForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int FrameLeft = 1;
  static constexpr int FrameTop = 1;
  static constexpr int FrameRight = 9;
  static constexpr int FrameBottom = 9;
  static constexpr int ShadowWidth = 8;

  explicit TShadowForm(QWidget* parent = nullptr);

  QWidget* ClientArea() const { return FClient; }
  // Sizes the window so that the client area is that big.
  void SetClientSize(int width, int height);

  // Black where the 0xAA/0x55 checkerboard has a clear bit, transparent elsewhere.
  static QImage ShadowPattern();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* FClient;
  QBrush FPatternBrush;
};

}  // namespace tudien
