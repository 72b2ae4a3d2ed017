// Small controls of the main window's formatting group: the ruler's indent markers and
// the up-down spinner beside the font size box.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace tudien {

// A marker on the ruler: a symbol glyph that reports presses, drags and releases with
// the pointer's x inside the marker.
class TRulerMarker : public QLabel {
  Q_OBJECT
 public:
  TRulerMarker(unsigned char wingdingsGlyph, QSize size, QWidget* parent);

  std::function<void(int x)> OnMouseDown;
  std::function<void(int x)> OnMouseMove;
  std::function<void()> OnMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Up and down arrows that step a number box between Min and Max.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit* associate, QWidget* parent);
  int Min = 0, Max = 100, Increment = 1;
  void Step(int direction);
  QToolButton* UpButton;
  QToolButton* DownButton;

 private:
  QLineEdit* Associate;
};

}  // namespace tudien
