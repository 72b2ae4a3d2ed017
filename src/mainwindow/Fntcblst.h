// The font name box: the installed font families, sorted, each once, scalable ones marked
// with a small glyph. Its text is the family the text asks for, also one that is not
// installed and so has no item.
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

  // Makes the family's item current, or, for a family without one, no item current and
  // the family's name the box's text.
  void ShowFamily(const QString& family);

  // The width at which the box shows the longest listed name whole, in its own font.
  int NamesWidth() const;

 protected:
  // The list is as wide as its longest name beside the glyph, on the screen.
  void showPopup() override;
};

}  // namespace tudien
