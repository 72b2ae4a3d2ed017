/*
 * Shows a list that keeps only a row count and asks for each row's text when it is needed.
 * TWordListModel reports FCount rows and gets each text through OnGetItem. TVirtualListBox lays
 * the rows out at one fixed height, with the vertical scroll bar's value as the top row, and
 * TRowDelegate paints them. FItemIndex mirrors the current row. FSelecting marks moves the code
 * makes itself, so currentChanged does not report them, and FMouseDown holds back a mouse press's
 * click until the release. After a count or height change, updateGeometries must run so the scroll
 * range matches.
 */
#include "widgets/WordListBox.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace tudien {
namespace {

// Draws each row through the list's OnDrawItem, or as plain text without one.
class TRowDelegate : public QStyledItemDelegate {
 public:
  explicit TRowDelegate(TVirtualListBox* list) : QStyledItemDelegate(list), FList(list) {}

  // The pen follows the list's ItemIndex, not option.state. save and restore keep a handler's
  // painter changes from reaching the next row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QString text = index.data(Qt::DisplayRole).toString();
    if (FList->OnDrawItem) {
      painter->save();
      painter->setFont(option.font);
      bool selected = index.row() == FList->ItemIndex();
      painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      FList->OnDrawItem(*painter, index.row(), text, option.rect);
      painter->restore();
    } else {
      QStyledItemDelegate::paint(painter, option, index);
    }
  }
  // Every row takes the list's row height whatever its text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), FList->RowHeight()};
  }

 private:
  TVirtualListBox* FList;
};

}  // namespace

QVariant TWordListModel::data(const QModelIndex& index, int role) const {
  // Rows at or past FCount read as empty, so an index left over from a larger count yields
  // nothing.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FCount) return {};
  return OnGetItem ? OnGetItem(index.row()) : QString();
}

void TWordListModel::SetCount(int count) {
  beginResetModel();
  // A reset drops every index and the selection, which is why SetItemCount selects again
  // afterwards.
  FCount = count < 0 ? 0 : count;
  endResetModel();
}

void TWordListModel::Grow(int count) {
  if (count <= FCount) return;
  // Going from 10 to 15 inserts rows 10 to 14 in one step, so existing indexes and the selection
  // stay valid.
  beginInsertRows({}, FCount, count - 1);
  FCount = count;
  endInsertRows();
}

void TWordListModel::Refresh() {
  if (FCount > 0) emit dataChanged(index(0), index(FCount - 1), {Qt::DisplayRole});
}

TVirtualListBox::TVirtualListBox(QWidget* parent) : QAbstractItemView(parent), FModel(new TWordListModel(this)) {
  // The handler is looked up at each call, so the list's OnGetItem may be set or replaced after
  // construction.
  FModel->OnGetItem = [this](int row) { return OnGetItem ? OnGetItem(row) : QString(); };
  setModel(FModel);
  setItemDelegate(new TRowDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
}

void TVirtualListBox::SetRowHeight(int height) {
  // A height of 1 or more keeps the divisions in VisibleRows, indexAt and paintEvent from dividing
  // by zero.
  FRowHeight = height > 0 ? height : 1;
  updateGeometries();
  viewport()->update();
}

// A 100-pixel viewport with 18-pixel rows gives 5. The result is 1 even when the viewport is
// shorter than one row.
int TVirtualListBox::VisibleRows() const { return std::max(1, viewport()->height() / FRowHeight); }

void TVirtualListBox::SetTopIndex(int row) { verticalScrollBar()->setValue(row); }

int TVirtualListBox::RowAt(const QPoint& pos) const {
  QModelIndex i = indexAt(pos);
  return i.isValid() ? i.row() : -1;
}

QRect TVirtualListBox::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  // Rows above the top row get a negative y.
  return {0, (index.row() - TopIndex()) * FRowHeight, viewport()->width(), FRowHeight};
}

QModelIndex TVirtualListBox::indexAt(const QPoint& point) const {
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
  // With top 40, y 50 and height 18 this is row 42.
  int row = TopIndex() + point.y() / FRowHeight;
  return row < FModel->Count() ? FModel->index(row) : QModelIndex();
}

void TVirtualListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row(), top = TopIndex(), visible = VisibleRows();
  // EnsureVisible scrolls only for a row outside the view. Row 30 below a 10-row view sets the top
  // to 21, making it the bottom row; the scroll bar clamps any top out of range.
  if (hint == PositionAtTop || (hint == EnsureVisible && row < top))
    SetTopIndex(row);
  else if (hint == PositionAtBottom || (hint == EnsureVisible && row >= top + visible))
    SetTopIndex(row - visible + 1);
  else if (hint == PositionAtCenter)
    SetTopIndex(row - visible / 2);
}

QModelIndex TVirtualListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = FModel->Count();
  if (count == 0) return {};
  // With no current row the move starts from row 0, so MoveDown from nothing lands on row 1.
  int row = currentIndex().isValid() ? currentIndex().row() : 0;
  switch (action) {
    case MoveUp: case MovePrevious: row -= 1; break;
    case MoveDown: case MoveNext: row += 1; break;
    case MovePageUp: row -= VisibleRows(); break;
    case MovePageDown: row += VisibleRows(); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = count - 1; break;
    default: break;
  }
  // Clamping keeps page moves inside the list.
  return FModel->index(std::clamp(row, 0, count - 1));
}

void TVirtualListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  QModelIndex i = indexAt(rect.topLeft());
  if (i.isValid()) selectionModel()->select(i, flags);
}

QRegion TVirtualListBox::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QModelIndex& i : selection.indexes()) region += visualRect(i);
  return region;
}

void TVirtualListBox::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  const int visible = VisibleRows();
  // The range ends where the last row sits at the bottom: 100 rows with 10 visible allow tops 0 to
  // 90.
  bar->setRange(0, std::max(0, FModel->Count() - visible));
  bar->setPageStep(visible);
  bar->setSingleStep(1);
  QAbstractItemView::updateGeometries();
}

// Rows already on screen move with the pixels; only the rows that come into view are drawn.
void TVirtualListBox::scrollContentsBy(int, int dy) {
  // dy counts rows, because the scroll bar steps by rows.
  if (std::abs(dy) < VisibleRows())
    viewport()->scroll(0, dy * FRowHeight);
  else
    viewport()->update();
}

void TVirtualListBox::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  updateGeometries();
}

void TVirtualListBox::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int top = TopIndex();
  // One partly shown row below the whole ones is included. With an empty list last is -1, the loop
  // is skipped and the whole viewport is filled white.
  const int last = std::min(FModel->Count() - 1, top + viewport()->height() / FRowHeight);
  const QRect dirty = event->rect();
  for (int row = top; row <= last; ++row) {
    option.rect = QRect(0, (row - top) * FRowHeight, viewport()->width(), FRowHeight);
    if (!option.rect.intersects(dirty)) continue;
    option.state = QStyle::State_Enabled;
    // The highlight comes from FItemIndex, not from the selection model.
    if (row == FItemIndex) option.state |= QStyle::State_Selected;
    itemDelegate()->paint(&painter, option, FModel->index(row));
  }
  // Below the last row the list is plain white, as its rows are.
  const int bottom = (last - top + 1) * FRowHeight;
  if (bottom < viewport()->height()) painter.fillRect(0, bottom, viewport()->width(), viewport()->height() - bottom, Qt::white);
}

void TVirtualListBox::SetItemCount(int count) {
  if (count < 0) count = 0;
  if (count == FModel->Count()) return;
  // The model reset runs under FSelecting so it raises no click. SelectRow and SetTopIndex then
  // place row 0, and Click raises a single click.
  FSelecting = true;
  FModel->SetCount(count);
  FItemIndex = -1;
  FSelecting = false;
  updateGeometries();
  SelectRow(count > 0 ? 0 : -1);
  SetTopIndex(0);
  Click();
}

void TVirtualListBox::GrowItemCount(int count) {
  if (count <= FModel->Count()) return;
  FSelecting = true;
  FModel->Grow(count);
  FSelecting = false;
  updateGeometries();
  viewport()->update();
}

void TVirtualListBox::SetItemIndex(int index) {
  const int count = FModel->Count();
  // Past the end means the last row. On an empty list any index becomes -1.
  if (index >= count) index = count - 1;
  if (index < 0) index = -1;
  if (index == FItemIndex) return;
  SelectRow(index);
  Click();
}

void TVirtualListBox::SelectRow(int row) {
  // Under FSelecting the setCurrentIndex below raises no click; callers choose whether to click.
  FSelecting = true;
  FItemIndex = row;
  if (row < 0) {
    selectionModel()->clearSelection();
    setCurrentIndex(QModelIndex());
  } else {
    QModelIndex i = FModel->index(row);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
  }
  FSelecting = false;
  viewport()->update();
}

void TVirtualListBox::Click() {
  if (OnClick) OnClick();
}

void TVirtualListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // Moves made by SelectRow or a count change were already handled by their callers.
  if (FSelecting) return;
  int row = current.isValid() ? current.row() : -1;
  if (row == FItemIndex) return;
  FItemIndex = row;
  viewport()->update();
  // A mouse press waits for its release; keyboard moves click at once.
  if (!FMouseDown) Click();
}

void TVirtualListBox::keyboardSearch(const QString& search) {
  // Control characters, an empty search or no handler fall back to the base search. Otherwise only
  // the last typed character is passed to OnCharToItem.
  if (!OnCharToItem || search.isEmpty() || search.back().unicode() < 32) {
    QAbstractItemView::keyboardSearch(search);
    return;
  }
  int row = OnCharToItem(search.back());
  // -1 leaves the selection where it is.
  if (row < 0) return;
  SetItemIndex(row);
}

void TVirtualListBox::mousePressEvent(QMouseEvent* event) {
  // Only a left press holds back the click; other buttons let currentChanged click at once.
  FMouseDown = event->button() == Qt::LeftButton;
  QAbstractItemView::mousePressEvent(event);
}

void TVirtualListBox::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint());
  QAbstractItemView::mouseMoveEvent(event);
}

void TVirtualListBox::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractItemView::mouseReleaseEvent(event);
  // The base release runs first. The click then comes only for a left press released over a row,
  // whether or not the row changed.
  if (event->button() == Qt::LeftButton && FMouseDown) {
    FMouseDown = false;
    if (RowAt(event->position().toPoint()) >= 0) Click();
  }
}

}  // namespace tudien
