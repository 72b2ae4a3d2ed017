// The main window's tool bar: its rows wrap, so that every button stays on screen in a
// narrow window, and the program's own icons, which do not depend on the desktop's
// icon theme.
#pragma once

#include <QIcon>
#include <QLayout>
#include <QToolBar>
#include <vector>

namespace tudien {

// Lays out tool bar items in rows from left to right. Separators split the items into
// groups, and a group moves to the next row as a whole when the row has no room for it;
// only a group wider than a whole row is split.
class TToolRowsLayout : public QLayout {
 public:
  explicit TToolRowsLayout(QWidget* parent);
  ~TToolRowsLayout() override;

  // A separator before the next item.
  void AddSeparator();
  // Where the separators stand after the last layout, to be painted by the parent.
  const std::vector<QRect>& SeparatorRects() const { return FSeparators; }

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(FItems.size()); }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  // The tool bar asks only for a size: the hint is the height at the current width.
  bool hasHeightForWidth() const override { return false; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  std::vector<QLayoutItem*> FItems;
  std::vector<bool> FGroupStarts;  // by item: a separator stands before it
  bool FSeparatorPending = false;
  std::vector<QRect> FSeparators;
  mutable int FHintHeight = -1;  // the height last asked for
};

// A tool bar whose items, added with addWidget, addAction or addSeparator, wrap into
// rows instead of hiding behind an overflow button.
class TWrapToolBar : public QToolBar {
  Q_OBJECT
 public:
  TWrapToolBar(const QString& title, QWidget* parent);

 protected:
  void actionEvent(QActionEvent* event) override;

 private:
  QWidget* FRows;
  TToolRowsLayout* FLayout;
};

// An icon of the program's own set, by name ("save", "cut", ...): drawn from the SVG
// shipped in the program's resources, sharp at the tool bar's size and at twice it.
// A null icon for an unknown name.
QIcon ToolIcon(const QString& name);

}  // namespace tudien
