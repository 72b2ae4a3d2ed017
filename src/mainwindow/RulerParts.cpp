/*
 * Ruler markers pass pointer presses, drags and releases to callbacks as the x inside the marker.
 * The up-down control steps the whole number in its line edit within Min and Max. Each event
 * handler calls its callback only when one is set, so an owner may leave any of them empty.
 */
#include "mainwindow/RulerParts.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "vietnamese/Unicode.h"

namespace tudien {

TRulerMarker::TRulerMarker(unsigned char wingdingsGlyph, QSize size, QWidget* parent) : QLabel(parent) {
  // The glyph code becomes one Unicode character, drawn in the label's own font rather than a
  // symbol font.
  const char32_t glyph = SymbolToUnicode(wingdingsGlyph);
  setText(QString::fromUcs4(&glyph, 1));
  setFixedSize(size);
  setAlignment(Qt::AlignCenter);
  QFont f = font();
  // The glyph's pixel size equals the marker's height, so the symbol fills the fixed box.
  f.setPixelSize(size.height());
  setFont(f);
}

void TRulerMarker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown(event->position().toPoint().x());
}

void TRulerMarker::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint().x());
}

void TRulerMarker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseUp) OnMouseUp();
}

TUpDown::TUpDown(QLineEdit* associate, QWidget* parent) : QWidget(parent), Associate(associate) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  UpButton = new QToolButton(this);
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton(this);
  DownButton->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {UpButton, DownButton}) {
    b->setFixedSize(14, 11);
    // Held down, a button repeats its clicked signal, so Step runs again and again.
    b->setAutoRepeat(true);
    layout->addWidget(b);
  }
  connect(UpButton, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::Step(int direction) {
  bool ok = false;
  int value = Associate->text().toInt(&ok);
  // Text that is not a number counts as Min: with Min 0 and Increment 1, an empty box becomes 1 on
  // up, and stays 0 on down.
  if (!ok) value = Min;
  // The result never leaves [Min, Max]: at 100 with Max 100, another up gives 101, clamped back to
  // 100.
  value = std::clamp(value + direction * Increment, Min, Max);
  Associate->setText(QString::number(value));
}

}  // namespace tudien
