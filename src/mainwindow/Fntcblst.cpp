#include "mainwindow/Fntcblst.h"

#include <QFontDatabase>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <algorithm>

#include "widgets/FontsFolder.h"

namespace tudien {
namespace {

constexpr int ItemHeight = 18;
// Where an item's name starts, past the glyph, and room after it.
constexpr int NameLeft = 2 + 20;
constexpr int NameRight = 4;

// Fill, then the glyph two pixels in, then the name twenty pixels further, in the
// box's own font: names are not shown in their own typefaces.
class TFontItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const int x = option.rect.left() + 2;
    const int y = option.rect.top() + (option.rect.height() >= 16 ? (option.rect.height() - 16) / 2 : 0);
    if (index.data(TFontComboBox::ScalableRole).toBool()) {
      static const QImage sprite = [] {
        // White shows the background, as the glyph's transparent colour.
        QImage s = TFontComboBox::ScalableGlyph().convertToFormat(QImage::Format_ARGB32);
        for (int j = 0; j < s.height(); ++j)
          for (int i = 0; i < s.width(); ++i)
            if (s.pixel(i, j) == qRgb(255, 255, 255)) s.setPixel(i, j, qRgba(0, 0, 0, 0));
        return s;
      }();
      p->drawImage(QPoint(x, y), sprite);
    }
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(QRect(x + 20, y, option.rect.right() - x - 20, 16), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), ItemHeight};
  }
};

}  // namespace

const QImage& TFontComboBox::ScalableGlyph() {
  static const QImage glyph = [] {
    // Two overlapping T's, as scalable outline fonts are marked.
    QImage g(16, 16, QImage::Format_RGB32);
    g.fill(Qt::white);
    QPainter p(&g);
    p.fillRect(1, 2, 8, 2, QColor(128, 128, 128));
    p.fillRect(4, 2, 2, 10, QColor(128, 128, 128));
    p.fillRect(6, 5, 8, 2, Qt::black);
    p.fillRect(9, 5, 2, 10, Qt::black);
    return g;
  }();
  return glyph;
}

TFontComboBox::TFontComboBox(QWidget* parent) : QComboBox(parent) {
  // Editable, to show a name that has no item; what is typed picks an item, never adds.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setItemDelegate(new TFontItemDelegate(this));
  for (const QString& family : InstalledFamilies()) {
    addItem(family);
    setItemData(count() - 1, QFontDatabase::isSmoothlyScalable(family), ScalableRole);
  }
  if (count() > 0) setCurrentIndex(0);
}

int TFontComboBox::NamesWidth() const {
  const QFontMetrics metrics = fontMetrics();
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  // The line edit's own margins, 2 pixels each side, and one for the caret.
  constexpr int EditMargins = 2 * 2 + 1;
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()
      ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest + EditMargins, metrics.height()), this)
      .width();
}

void TFontComboBox::showPopup() {
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  if (!popup || popup == window() || !view()->viewport()) return;
  const QFontMetrics metrics = view()->fontMetrics();
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  // The frame and the scroll bar around the items stay as they are.
  const int needed = NameLeft + widest + NameRight + popup->width() - view()->viewport()->width();
  if (popup->width() >= needed) return;
  QRect shown = popup->geometry();
  const QRect screen = (popup->screen() ? popup->screen() : this->screen())->availableGeometry();
  shown.setWidth(std::min(needed, screen.width()));
  if (shown.right() > screen.right()) shown.moveRight(screen.right());
  if (shown.left() < screen.left()) shown.moveLeft(screen.left());
  popup->setGeometry(shown);
}

void TFontComboBox::ShowFamily(const QString& family) {
  const int index = findText(family, Qt::MatchFixedString);
  setCurrentIndex(index);
  setEditText(index < 0 ? family : itemText(index));
}

}  // namespace tudien
