/*
 * Draws a frameless, translucent dialog whose client widget is inset by the frame sizes, with a
 * one-pixel frame line and a dotted shadow painted around it. Resize through SetClientSize, so the
 * window stays as big as the client area plus the frame and shadow strips.
 */
#include "dialogs/ShadowForm.h"

#include <QPainter>

namespace tudien {

TShadowForm::TShadowForm(QWidget* parent) : QDialog(parent), FPatternBrush(ShadowPattern()) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  FClient = new QWidget(this);
  FClient->setObjectName("ClientArea");
  FClient->setAutoFillBackground(true);
  FClient->move(FrameLeft, FrameTop);
}

void TShadowForm::SetClientSize(int width, int height) {
  FClient->resize(width, height);
  setFixedSize(width + FrameLeft + FrameRight, height + FrameTop + FrameBottom);
}

QImage TShadowForm::ShadowPattern() {
  static constexpr uchar Rows[2] = {0xAA, 0x55};
  QImage pattern(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // A set bit keeps what is under the window; a clear one blackens it.
      const bool keep = (Rows[y % 2] >> (7 - x)) & 1;
      pattern.setPixel(x, y, keep ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 255));
    }
  return pattern;
}

void TShadowForm::paintEvent(QPaintEvent*) {
  const int w = width();
  const int h = height();
  QPainter painter(this);
  // Source mode writes the brush's alpha as it is, so the pattern's transparent pixels stay clear
  // instead of blending.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Anchors the pattern to the window's corner, so both strips share one checkerboard phase.
  painter.setBrushOrigin(0, 0);
  painter.fillRect(QRect(ShadowWidth, h - ShadowWidth, w - 2 * ShadowWidth, ShadowWidth), FPatternBrush);
  painter.fillRect(QRect(w - ShadowWidth, ShadowWidth, ShadowWidth, h), FPatternBrush);
  painter.setPen(palette().color(QPalette::Shadow));
  painter.setBrush(Qt::NoBrush);
  // With a one-pixel pen this outlines exactly the area left of and above the shadow strips.
  painter.drawRect(0, 0, w - ShadowWidth - 1, h - ShadowWidth - 1);
}

}  // namespace tudien
