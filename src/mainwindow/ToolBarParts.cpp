/*
 * TWrapToolBar gives QToolBar a single holder widget and sends every other added action into that
 * widget's TToolRowsLayout. The layout keeps its items and, for each one, whether a separator
 * comes before it. PlanRows turns these into rows for a given width, and both the size queries and
 * setGeometry use it. setGeometry places the items and keeps the separators' rectangles, which the
 * holder then paints. ToolIcon draws the program's SVG resources into icons.
 */
#include "mainwindow/ToolBarParts.h"

#include <QActionEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace tudien {

namespace {

// The widget that holds the rows and paints the separators between groups.
class TToolRows : public QWidget {
 public:
  explicit TToolRows(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // The only layout set on this widget is the TToolRowsLayout that TWrapToolBar makes for it.
    auto* rows = static_cast<TToolRowsLayout*>(layout());
    if (!rows) return;
    QPainter painter(this);
    for (const QRect& r : rows->SeparatorRects()) {
      QStyleOption option;
      option.initFrom(this);
      option.rect = r;
      // A horizontal bar's separator is a vertical line.
      option.state |= QStyle::State_Horizontal;
      style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }
  }
};

struct TPlaced {
  QLayoutItem* Item;
  int X, Row;
  QSize Size;
};

// Separators holds the x and row of each separator. RowHeights holds the tallest item of each row.
// Height is the rows' heights plus the spacing between them.
struct TPlan {
  std::vector<TPlaced> Items;
  std::vector<std::pair<int, int>> Separators;  // x and row
  std::vector<int> RowHeights;
  int Height = 0;
};

QSize ItemSize(QLayoutItem* item) { return item->sizeHint().expandedTo(item->minimumSize()); }

}  // namespace

TToolRowsLayout::TToolRowsLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// The layout owns its items and deletes those still held.
TToolRowsLayout::~TToolRowsLayout() {
  for (QLayoutItem* item : FItems) delete item;
}

// Only a mark for the next item: several calls in a row give one separator, and one with no item
// after it is never shown.
void TToolRowsLayout::AddSeparator() { FSeparatorPending = true; }

void TToolRowsLayout::addItem(QLayoutItem* item) {
  FItems.push_back(item);
  // FGroupStarts runs parallel to FItems, and takeAt erases from both.
  FGroupStarts.push_back(FSeparatorPending);
  FSeparatorPending = false;
  invalidate();
}

QLayoutItem* TToolRowsLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? FItems[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* TToolRowsLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = FItems[static_cast<std::size_t>(index)];
  FItems.erase(FItems.begin() + index);
  FGroupStarts.erase(FGroupStarts.begin() + index);
  invalidate();
  return item;
}

namespace {

// The rows for a width: groups move down whole; a group wider than a row is split.
TPlan PlanRows(const std::vector<QLayoutItem*>& items, const std::vector<bool>& groupStarts, int width, int spacing,
               int separatorWidth) {
  TPlan plan;
  plan.RowHeights.push_back(0);
  int x = 0, row = 0;
  auto newRow = [&] {
    ++row;
    plan.RowHeights.push_back(0);
    x = 0;
  };
  std::size_t i = 0;
  while (i < items.size()) {
    // A group runs up to the next item that has a separator before it. The first item's own flag
    // is never read.
    std::size_t end = i + 1;
    while (end < items.size() && !groupStarts[end]) ++end;
    std::vector<QLayoutItem*> group;
    // Starting at -spacing, n items add only n-1 gaps.
    int groupWidth = -spacing;
    for (std::size_t k = i; k < end; ++k) {
      // Empty items, such as hidden widgets, take no room. A group with nothing visible adds
      // neither items nor a separator.
      if (items[k]->isEmpty()) continue;
      group.push_back(items[k]);
      groupWidth += ItemSize(items[k]).width() + spacing;
    }
    i = end;
    if (group.empty()) continue;
    // Example: width 100, spacing 2, separator 6, and x at 60. Two 20-wide items give groupWidth
    // -2+22+22 = 42, and 60+6+2+42 = 110 > 100, so the group starts a new row at x 0 with no
    // separator.
    if (x > 0 && x + separatorWidth + spacing + groupWidth > width) newRow();
    // Separators stand only between groups on the same row, never at a row's start.
    if (x > 0) {
      plan.Separators.emplace_back(x, row);
      x += separatorWidth + spacing;
    }
    for (QLayoutItem* item : group) {
      const QSize size = ItemSize(item);
      // This splits a group that is wider than a row, item by item. Because x must be above 0, an
      // item wider than the whole row still takes a row of its own.
      if (x > 0 && x + size.width() > width) newRow();
      plan.Items.push_back({item, x, row, size});
      plan.RowHeights[static_cast<std::size_t>(row)] =
          std::max(plan.RowHeights[static_cast<std::size_t>(row)], size.height());
      x += size.width() + spacing;
    }
  }
  // With no visible items there are no rows, and the height is 0.
  if (plan.Items.empty()) plan.RowHeights.clear();
  for (int h : plan.RowHeights) plan.Height += h;
  plan.Height += std::max(0, static_cast<int>(plan.RowHeights.size()) - 1) * spacing;
  return plan;
}

int Metric(const QWidget* widget, QStyle::PixelMetric metric) {
  return widget ? widget->style()->pixelMetric(metric, nullptr, widget) : 0;
}

}  // namespace

int TToolRowsLayout::heightForWidth(int width) const {
  const QWidget* owner = parentWidget();
  // A negative spacing from the style counts as 0.
  return PlanRows(FItems, FGroupStarts, width, std::max(0, Metric(owner, QStyle::PM_ToolBarItemSpacing)),
                  Metric(owner, QStyle::PM_ToolBarSeparatorExtent))
      .Height;
}

QSize TToolRowsLayout::minimumSize() const {
  // As narrow as the widest item, below which the bar is cut as any control is, and as
  // high as the rows are at the width the bar has now (one row before it has any).
  int width = 0;
  for (QLayoutItem* item : FItems)
    if (!item->isEmpty()) width = std::max(width, ItemSize(item).width());
  const int current = geometry().width() > 0 ? geometry().width() : QWIDGETSIZE_MAX;
  // Kept so that setGeometry can tell when its own plan needs another height.
  FHintHeight = heightForWidth(current);
  return QSize(width, FHintHeight);
}

QSize TToolRowsLayout::sizeHint() const { return minimumSize(); }

void TToolRowsLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QWidget* owner = parentWidget();
  const int spacing = std::max(0, Metric(owner, QStyle::PM_ToolBarItemSpacing));
  const int separatorWidth = Metric(owner, QStyle::PM_ToolBarSeparatorExtent);
  TPlan plan = PlanRows(FItems, FGroupStarts, rect.width(), spacing, separatorWidth);
  std::vector<int> tops;
  // Each row's top lies below the row above it by that row's height plus the spacing.
  int y = rect.y();
  for (int h : plan.RowHeights) {
    tops.push_back(y);
    y += h + spacing;
  }
  for (const TPlaced& p : plan.Items) {
    const auto row = static_cast<std::size_t>(p.Row);
    // Items are centred in their row: a 16-high item in a 24-high row sits 4 below the row's top.
    const int top = tops[row] + (plan.RowHeights[row] - p.Size.height()) / 2;
    p.Item->setGeometry(QRect(QPoint(rect.x() + p.X, top), p.Size));
  }
  FSeparators.clear();
  for (const auto& [x, row] : plan.Separators) {
    const auto r = static_cast<std::size_t>(row);
    // A separator is as tall as its row.
    FSeparators.emplace_back(rect.x() + x, tops[r], separatorWidth, plan.RowHeights[r]);
  }
  // A new width may need another number of rows: the bar asks for its new height.
  if (plan.Height != FHintHeight && parentWidget()) parentWidget()->updateGeometry();
  // This repaints the holder, so the separators show at their new places.
  if (parentWidget()) parentWidget()->update();
}

TWrapToolBar::TWrapToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
  // The tool bar's own layout sees only this holder, and so never moves anything into an overflow
  // menu.
  FRows = new TToolRows(this);
  FRows->setObjectName("ToolRows");
  FRows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  FLayout = new TToolRowsLayout(FRows);
  addWidget(FRows);
}

void TWrapToolBar::actionEvent(QActionEvent* event) {
  QAction* action = event->action();
  auto* widgetAction = qobject_cast<QWidgetAction*>(action);
  // Events other than an addition, and the adding of the holder itself, go to QToolBar as usual.
  if (event->type() != QEvent::ActionAdded || (widgetAction && widgetAction->defaultWidget() == FRows)) {
    QToolBar::actionEvent(event);
    return;
  }
  // A separator action gets no widget: it only marks the next item as the start of a group.
  if (action->isSeparator()) {
    FLayout->AddSeparator();
    return;
  }
  // A widget action gives its own widget with FRows as the parent. Any other action gets an
  // auto-raised button that follows it.
  QWidget* widget = widgetAction ? widgetAction->requestWidget(FRows) : nullptr;
  if (!widget) {
    auto* button = new QToolButton(FRows);
    button->setAutoRaise(true);
    button->setIconSize(iconSize());
    button->setDefaultAction(action);
    widget = button;
  }
  FLayout->addWidget(widget);
  // A hidden action's widget is hidden too, so its item is empty and takes no room in the rows.
  widget->setVisible(action->isVisible());
}

QIcon ToolIcon(const QString& name) {
  QSvgRenderer renderer(QStringLiteral(":/toolbar/%1.svg").arg(name));
  if (!renderer.isValid()) return {};
  QIcon icon;
  // Each size gets its own pixmap drawn from the vector, so QIcon has a sharp one to choose from
  // rather than scaling a bitmap.
  for (int size : {16, 24, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter ends before the pixmap goes into the icon, so the drawing is complete.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace tudien
