// The virtual list box: a list that holds no texts and asks for one row at a time, with
// the selection and click behaviour the main window relies on. It lays out nothing per
// row either: rows share one height and the view scrolls by whole rows, so a million
// rows cost what ten do.
// - setting ItemIndex to another row raises the click, the same row raises nothing;
// - an index past the last row means the last row, a negative one no selection;
// - a change of the item count puts the selection and the top row on row 0 and clicks;
// - keyboard moves click; a mouse click clicks once, on release, even on the same row.
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <functional>

namespace tudien {

class TWordListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FCount; }
  QVariant data(const QModelIndex& index, int role) const override;

  void SetCount(int count);
  // More rows at the end; the rows before keep their selection.
  void Grow(int count);
  int Count() const { return FCount; }
  // Repaint every row: the texts may have changed under the same count.
  void Refresh();

  std::function<QString(int)> OnGetItem;

 private:
  int FCount = 0;
};

class TVirtualListBox : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit TVirtualListBox(QWidget* parent = nullptr);

  int ItemCount() const { return FModel->Count(); }
  void SetItemCount(int count);
  // Rows added at the end of a list that is being filled: the selection and the top row
  // stay, and nothing clicks. A smaller count does nothing.
  void GrowItemCount(int count);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int height);
  int TopIndex() const { return verticalScrollBar()->value(); }
  void SetTopIndex(int row);
  // Rows that fit wholly in the view.
  int VisibleRows() const;
  // Row under a point of the viewport, -1 for none.
  int RowAt(const QPoint& pos) const;
  void Repaint() { viewport()->update(); }

  // Events of the list; a null handler is detached.
  std::function<QString(int index)> OnGetItem;
  std::function<void(QPainter& painter, int index, const QString& text, const QRect& rect)> OnDrawItem;
  // Row for a typed character (code 32 and above), or -1 to leave it to the list.
  std::function<int(QChar c)> OnCharToItem;
  std::function<void()> OnClick;
  std::function<void(const QPoint& pos)> OnMouseMove;

  TWordListModel* Model() const { return FModel; }

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override { return TopIndex() * FRowHeight; }
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyboardSearch(const QString& search) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Click();
  void SelectRow(int row);  // without clicking

  TWordListModel* FModel;
  int FItemIndex = -1;
  int FRowHeight = 18;
  bool FSelecting = false;  // the program moves the selection itself
  bool FMouseDown = false;
};

// Detaches a list's click event for its own lifetime, as a handler does while it moves
// the selection itself.
class TClickDetached {
 public:
  explicit TClickDetached(TVirtualListBox& list) : FList(list), FClick(std::move(list.OnClick)) { list.OnClick = nullptr; }
  ~TClickDetached() { FList.OnClick = std::move(FClick); }
  TClickDetached(const TClickDetached&) = delete;
  TClickDetached& operator=(const TClickDetached&) = delete;

 private:
  TVirtualListBox& FList;
  std::function<void()> FClick;
};

}  // namespace tudien
