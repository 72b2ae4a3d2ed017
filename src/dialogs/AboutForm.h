// The about box: a black box with the fire and two lines of system information.
#pragma once

#include <QFrame>
#include <QLabel>
#include <cstdint>

#include "dialogs/Flame.h"
#include "dialogs/ShadowForm.h"

namespace tudien {

class TfrmAbout : public TShadowForm {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  TFlame* Flame1;
  QFrame* Bevel1;
  QLabel* WinVer;
  QLabel* Label2;
  QLabel* MemFree;

  void FormCreate();
  // Shows the operating system's line whole, wrapped, the box growing when it must.
  void ShowSystemLine(const QString& text);
  // Lays out the memory line from the given top; returns how far it reaches below one
  // row of the designed height.
  int PlaceMemoryLine(int top);

  // The picture over the fire, 279 x 130 on black.
  static QImage AboutPicture();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void FormKeyUp(QKeyEvent* event);
};

// Total physical memory in KB, 64 bits wide; -1 when the system does not tell it.
std::int64_t PhysicalMemoryKB();
// "16,318,436 KB" as the locale groups digits.
QString MemoryText(std::int64_t kilobytes);
// The operating system's name and kernel version, for the line that named Windows.
QString SystemVersionText();

// Shows the box modally with the owner as parent; the box is released however the
// showing ends.
void ShowAboutBox(QWidget* owner);

}  // namespace tudien
