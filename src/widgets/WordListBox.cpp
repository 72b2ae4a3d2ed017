#include "widgets/WordListBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace tudien {
namespace {

// Draws each row through the list's OnDrawItem, or as plain text without one.
class TRowDelegate : public QStyledItemDelegate {
 public:
  explicit TRowDelegate(TVirtualListBox* list) : QStyledItemDelegate(list), FList(list) {}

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
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), FList->RowHeight()};
  }

 private:
  TVirtualListBox* FList;
};

}  // namespace

QVariant TWordListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FCount) return {};
  return OnGetItem ? OnGetItem(index.row()) : QString();
}

void TWordListModel::SetCount(int count) {
  beginResetModel();
  FCount = count < 0 ? 0 : count;
  endResetModel();
}

void TWordListModel::Refresh() {
  if (FCount > 0) emit dataChanged(index(0), index(FCount - 1), {Qt::DisplayRole});
}

TVirtualListBox::TVirtualListBox(QWidget* parent) : QListView(parent), FModel(new TWordListModel(this)) {
  FModel->OnGetItem = [this](int row) { return OnGetItem ? OnGetItem(row) : QString(); };
  setModel(FModel);
  setItemDelegate(new TRowDelegate(this));
  // One height for every row: the view never asks a million rows for their size.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
}

void TVirtualListBox::SetRowHeight(int height) {
  FRowHeight = height;
  doItemsLayout();
}

int TVirtualListBox::TopIndex() const { return RowAt(QPoint(1, 1)); }

int TVirtualListBox::RowAt(const QPoint& pos) const {
  QModelIndex i = indexAt(pos);
  return i.isValid() ? i.row() : -1;
}

void TVirtualListBox::SetItemCount(int count) {
  if (count < 0) count = 0;
  if (count == FModel->Count()) return;
  FSelecting = true;
  FModel->SetCount(count);
  FItemIndex = -1;
  FSelecting = false;
  SelectRow(count > 0 ? 0 : -1);
  scrollToTop();
  Click();
}

void TVirtualListBox::SetItemIndex(int index) {
  const int count = FModel->Count();
  if (index >= count) index = count - 1;
  if (index < 0) index = -1;
  if (index == FItemIndex) return;
  SelectRow(index);
  Click();
}

void TVirtualListBox::SelectRow(int row) {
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
  QListView::currentChanged(current, previous);
  if (FSelecting) return;
  int row = current.isValid() ? current.row() : -1;
  if (row == FItemIndex) return;
  FItemIndex = row;
  viewport()->update();
  // A mouse press waits for its release; keyboard moves click at once.
  if (!FMouseDown) Click();
}

void TVirtualListBox::keyboardSearch(const QString& search) {
  if (!OnCharToItem || search.isEmpty() || search.back().unicode() < 32) {
    QListView::keyboardSearch(search);
    return;
  }
  int row = OnCharToItem(search.back());
  if (row < 0) return;
  SetItemIndex(row);
}

void TVirtualListBox::mousePressEvent(QMouseEvent* event) {
  FMouseDown = event->button() == Qt::LeftButton;
  QListView::mousePressEvent(event);
}

void TVirtualListBox::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint());
  QListView::mouseMoveEvent(event);
}

void TVirtualListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && FMouseDown) {
    FMouseDown = false;
    if (RowAt(event->position().toPoint()) >= 0) Click();
  }
}

}  // namespace tudien
