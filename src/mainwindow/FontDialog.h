// The font dialog of the Font command: a family by its plain name, as entries name it,
// its style and a size without limits, with strikeout and underline. The family is
// kept as chosen, also one that lacks the Vietnamese letters or is not installed; the
// sample shows it in the face the editor draws it with.
#pragma once

#include <QDialog>
#include <QFont>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace tudien {

class TFontDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TFontDialog(QWidget* parent = nullptr);

  // The family by its name, listed or not; the style nearest the font's weight and
  // slant; its size in points.
  void SetCurrentFont(const QFont& font);
  // The chosen family by name, style, size, strikeout and underline.
  QFont CurrentFont() const;
  QString Family() const;

  QLineEdit *FamilyEdit, *StyleEdit, *SizeEdit, *Sample;
  QListWidget *FamilyList, *StyleList, *SizeList;
  QCheckBox *Strikeout, *Underline;

 private:
  void FillStyles(const QString& wanted);
  void UpdateSample();
  bool FUpdating = false;
};

}  // namespace tudien
