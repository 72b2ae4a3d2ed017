// The font name box: the installed font families, sorted, scalable ones marked with a
// small glyph.
#pragma once

#include <QComboBox>
#include <QImage>

namespace tudien {

class TFontComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TFontComboBox(QWidget* parent = nullptr);

  // The glyph that marks scalable fonts, 16 x 16, white where the background shows.
  static const QImage& ScalableGlyph();
  // Role of an item's data that is true for a scalable font.
  static constexpr int ScalableRole = Qt::UserRole + 1;
};

}  // namespace tudien
