// The main window's formatting group and ruler: refreshed from the caret, applied to
// the selection or the paragraph.
#include <QButtonGroup>
#include <QColorDialog>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "dialogs/ModalRun.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/FontDialog.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/RulerParts.h"
#include "mainwindow/ToolBarParts.h"
#include "mainwindow/roder.h"
#include "widgets/RichEdit.h"

namespace tudien {
namespace {

constexpr int Gutter = 6;

// The fixed ratio of the ruler, whatever the screen: 4/3 pixels a point.
int PointsToPixels(int points) { return static_cast<int>(std::trunc(points * 1.3333333333333333334L)); }
int PixelsToPoints(int pixels) { return static_cast<int>(std::trunc(pixels * 0.75f)); }

// The ruler's panel: its caption of tab and bar pairs drawn with the tabs expanded.
class TRulerPanel : public QFrame {
 public:
  explicit TRulerPanel(QWidget* parent) : QFrame(parent) {}
  QString Caption;
  std::function<void()> OnResize;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    QRect r = contentsRect().adjusted(2, 0, 0, 0);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextSingleLine, Caption);
  }
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    if (OnResize) OnResize();
  }
};

// Wide enough for the largest size, 100, in the font that the box draws with, beside the
// frame and margins of the style; again whenever that font or style changes.
class TThreeDigitWidth : public QObject {
 public:
  explicit TThreeDigitWidth(QLineEdit* box) : QObject(box), Box(box) {
    Box->installEventFilter(this);
    Fit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Box && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) Fit();
    return false;
  }

 private:
  void Fit() {
    const QFontMetrics metrics = Box->fontMetrics();
    // The line edit's own margins, 2 pixels each side, and one for the caret after the
    // last digit.
    constexpr int EditMargins = 2 * 2 + 1;
    const QMargins text = Box->textMargins(), contents = Box->contentsMargins();
    const int width = metrics.horizontalAdvance(QStringLiteral("100")) + EditMargins + text.left() + text.right() +
                      contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(Box);
    option.rect = Box->rect();
    option.lineWidth = Box->hasFrame() ? Box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QSize size =
        Box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, metrics.height()), Box);
    Box->setFixedWidth(size.width());
  }

  QLineEdit* Box;
};

}  // namespace

// The markers from the paragraph at the caret; the right one hangs from the ruler's
// right edge, so this runs again whenever the ruler's width changes.
void TCDDatForm::PlaceRulerMarkers() {
  const TRichEdit::TParagraphIndents p = Editor->ParagraphIndents();
  const int width = Ruler->contentsRect().width();
  FirstInd->move(PointsToPixels(p.First) - 4 + Gutter, FirstInd->y());
  LeftInd->move(PointsToPixels(p.Left + p.First) - 4 + Gutter, LeftInd->y());
  RightInd->move(width - Gutter - PointsToPixels(p.Right + Gutter), RightInd->y());
}

void TCDDatForm::BuildFormatBar() {
  FontName = new TFontComboBox(ToolBar);
  FontName->setObjectName("FontName");
  QFont f("Vietnam");
  f.setPixelSize(11);
  FontName->setFont(f);
  // Wide enough for the longest family name, so that no name is cut, up to a quarter of
  // the screen; never narrower than designed.
  const int quarter = FontName->screen() ? FontName->screen()->availableGeometry().width() / 4 : 320;
  FontName->setFixedWidth(std::max(135, std::min(FontName->NamesWidth(), quarter)));
  ToolBar->addWidget(FontName);
  connect(FontName, &QComboBox::currentIndexChanged, this, &TCDDatForm::FontNameChange);

  FontSize = new QLineEdit("0", ToolBar);
  FontSize->setObjectName("FontSize");
  new TThreeDigitWidth(FontSize);
  FontSize->setToolTip(tr("Font Size"));
  FontSize->setStatusTip(tr("Select font size"));
  ToolBar->addWidget(FontSize);
  // A size typed goes to the text once it is whole: on Enter or when the box loses the
  // focus, not "1" and "10" on the way to "100".
  connect(FontSize, &QLineEdit::editingFinished, this, &TCDDatForm::FontSizeChange);
  UpDown1 = new TUpDown(FontSize, ToolBar);
  UpDown1->setObjectName("UpDown1");
  ToolBar->addWidget(UpDown1);
  // Each step of the spinner is a size of its own.
  for (QToolButton* b : {UpDown1->UpButton, UpDown1->DownButton})
    connect(b, &QToolButton::clicked, this, [this] {
      FontSize->setModified(true);
      FontSizeChange();
    });

  auto button = [this](const char* name, const QString& text, const QString& hint, bool bold, bool italic,
                       bool underline) {
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setText(text);
    QFont bf = b->font();
    bf.setBold(bold);
    bf.setItalic(italic);
    bf.setUnderline(underline);
    b->setFont(bf);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    ToolBar->addWidget(b);
    return b;
  };
  BoldButton = button("BoldButton", "B", tr("Bold"), true, false, false);
  ItalicButton = button("ItalicButton", "I", tr("Italic"), false, true, false);
  UnderlineButton = button("UnderlineButton", "U", tr("Underline"), false, false, true);
  connect(BoldButton, &QToolButton::clicked, this, &TCDDatForm::BoldButtonClick);
  connect(ItalicButton, &QToolButton::clicked, this, &TCDDatForm::ItalicButtonClick);
  connect(UnderlineButton, &QToolButton::clicked, this, &TCDDatForm::UnderlineButtonClick);
  TextColorButton = button("TextColorButton", "", tr("Text Color"), false, false, false);
  TextColorButton->setCheckable(false);
  TextColorButton->setIcon(ToolIcon("text-color"));
  TextColorButton->setStatusTip(tr("Color of the selected text"));
  connect(TextColorButton, &QToolButton::clicked, this, &TCDDatForm::TextColorClick);
  connect(TextColorItem, &QAction::triggered, this, &TCDDatForm::TextColorClick);
  LeftAlign = button("LeftAlign", "", tr("Align Left"), false, false, false);
  CenterAlign = button("CenterAlign", "", tr("Center"), false, false, false);
  RightAlign = button("RightAlign", "", tr("Align Right"), false, false, false);
  LeftAlign->setIcon(QIcon::fromTheme("format-justify-left"));
  CenterAlign->setIcon(QIcon::fromTheme("format-justify-center"));
  RightAlign->setIcon(QIcon::fromTheme("format-justify-right"));
  if (LeftAlign->icon().isNull()) {
    LeftAlign->setText("L");
    CenterAlign->setText("C");
    RightAlign->setText("R");
  }
  // Grouped: one is down at a time. The tags are the paragraph alignment values.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(LeftAlign, 0);
  group->addButton(RightAlign, 1);
  group->addButton(CenterAlign, 2);
  connect(group, &QButtonGroup::idClicked, this, &TCDDatForm::AlignButtonClick);
  BulletsButton = button("BulletsButton", "•", tr("Bullets"), false, false, false);
  BulletsButton->setStatusTip(tr("Enter bullet mode"));
  connect(BulletsButton, &QToolButton::clicked, this, &TCDDatForm::BulletsButtonClick);
  connect(miEditFont, &QAction::triggered, this, &TCDDatForm::SelectFont);
}

void TCDDatForm::BuildRuler() {
  auto* panel = new TRulerPanel(Panel3);
  Ruler = panel;
  Ruler->setObjectName("Ruler");
  Ruler->setFixedHeight(24);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setLineWidth(1);
  QFont f("Arial");
  f.setPixelSize(11);
  Ruler->setFont(f);
  panel->OnResize = [this] {
    RulerResize();
    if (Editor && !DraggingMarker) PlaceRulerMarkers();
  };
  FirstInd = new TRulerMarker(234, QSize(10, 9), Ruler);
  FirstInd->setObjectName("FirstInd");
  FirstInd->move(2, 2);
  LeftInd = new TRulerMarker(233, QSize(10, 11), Ruler);
  LeftInd->setObjectName("LeftInd");
  LeftInd->move(2, 12);
  RightInd = new TRulerMarker(241, QSize(9, 12), Ruler);
  RightInd->setObjectName("RightInd");
  RightInd->move(575, 14);
  RulerLine = new QFrame(Ruler);
  RulerLine->setObjectName("RulerLine");
  RulerLine->setFrameShape(QFrame::HLine);
  RulerLine->setFrameShadow(QFrame::Sunken);
  RulerLine->setGeometry(4, 12, 579, 2);
  RulerLine->lower();
  for (TRulerMarker* m : {FirstInd, LeftInd, RightInd}) {
    m->OnMouseDown = [this, m](int x) { RulerItemMouseDown(m, x); };
    m->OnMouseMove = [this, m](int x) { RulerItemMouseMove(m, x); };
  }
  FirstInd->OnMouseUp = [this] { FirstIndMouseUp(); };
  LeftInd->OnMouseUp = [this] { LeftIndMouseUp(); };
  RightInd->OnMouseUp = [this] { RightIndMouseUp(); };
}

void TCDDatForm::BuildRulerTicks() {
  QString caption;
  for (int i = 0; i < 100; ++i) caption += "\t|";
  static_cast<TRulerPanel*>(Ruler)->Caption = caption;
  Ruler->update();
}

void TCDDatForm::RulerResize() { RulerLine->resize(Ruler->contentsRect().width() - 2 * RulerLine->x(), 2); }

void TCDDatForm::ApplyEditorMargins() {
  // The text rectangle is inset by the gutter on both sides, as the ruler assumes.
  QTextFrameFormat root = Editor->document()->rootFrame()->frameFormat();
  if (root.leftMargin() == Gutter && root.rightMargin() == Gutter && root.topMargin() == 0 && root.bottomMargin() == 0)
    return;
  root.setLeftMargin(Gutter);
  root.setRightMargin(Gutter);
  root.setTopMargin(0);
  root.setBottomMargin(0);
  const bool modified = Editor->Modified();
  Editor->document()->rootFrame()->setFrameFormat(root);
  Editor->SetModified(modified);
}

void TCDDatForm::SelectionChange() {
  UpdatingControls = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{UpdatingControls};

  PlaceRulerMarkers();

  const QTextCharFormat f = Editor->currentCharFormat();
  BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  BulletsButton->setChecked(Editor->ParagraphBullet());
  // The size the text is drawn in, also for text in the editor's default font.
  FontSize->setText(QString::number(static_cast<int>(std::lround(Editor->PointSizeOf(f)))));
  // The family the text asks for, installed or not.
  FontName->ShowFamily(Editor->FamilyOf(f));
  switch (Editor->ParagraphAlignment()) {
    case 0: LeftAlign->setChecked(true); break;
    case 1: RightAlign->setChecked(true); break;
    case 2: CenterAlign->setChecked(true); break;
    default: break;  // justified leaves the buttons as they are
  }
  UpdateCaretStatus();
}

void TCDDatForm::MergeTextAttributes(const QTextCharFormat& format) { Editor->MergeFormat(format); }

void TCDDatForm::BoldButtonClick() {
  if (UpdatingControls) return;
  QTextCharFormat f;
  f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
  MergeTextAttributes(f);
}

void TCDDatForm::ItalicButtonClick() {
  if (UpdatingControls) return;
  QTextCharFormat f;
  f.setFontItalic(ItalicButton->isChecked());
  MergeTextAttributes(f);
}

void TCDDatForm::UnderlineButtonClick() {
  if (UpdatingControls) return;
  QTextCharFormat f;
  f.setFontUnderline(UnderlineButton->isChecked());
  MergeTextAttributes(f);
}

void TCDDatForm::FontSizeChange() {
  // Only a size the user typed or stepped: leaving the box as the refresh filled it
  // applies nothing.
  if (UpdatingControls || !FontSize->isModified()) return;
  FontSize->setModified(false);
  if (FontSize->text().isEmpty() || !Editor->textCursor().hasSelection()) return;
  bool ok = false;
  const int size = FontSize->text().toInt(&ok);
  if (!ok || size <= 0) return;  // not a whole number: ignored without a word
  QTextCharFormat f;
  f.setFontPointSize(size);
  MergeTextAttributes(f);
}

void TCDDatForm::FontNameChange() {
  if (UpdatingControls || !Editor->textCursor().hasSelection() || FontName->currentIndex() < 0) return;
  MergeTextAttributes(FamilyFormat(FontName->itemText(FontName->currentIndex())));
}

void TCDDatForm::AlignButtonClick(int tag) {
  if (UpdatingControls) return;
  Editor->SetParagraphAlignment(tag);
}

void TCDDatForm::BulletsButtonClick() {
  if (UpdatingControls) return;
  Editor->SetParagraphBullet(BulletsButton->isChecked());
  SelectionChange();
}

void TCDDatForm::SelectFont() {
  // Text that names no font is in the editor's default one; the family is the one the
  // text names, not the face that draws it.
  const QTextCharFormat format = Editor->currentCharFormat();
  QFont current = format.font().resolve(Editor->document()->defaultFont());
  current.setFamilies({Editor->FamilyOf(format)});
  current.setPointSize(std::max(1, static_cast<int>(std::lround(Editor->PointSizeOf(format)))));
  TFontDialog dialog(this);
  dialog.SetCurrentFont(current);
  if (ExecModal(dialog) != QDialog::Accepted) return;
  // The family goes by the name chosen, whatever letters its face has.
  const QFont chosen = dialog.CurrentFont();
  QTextCharFormat f;
  f.setFont(chosen);
  f.clearProperty(QTextFormat::FontFamily);
  f.clearProperty(QTextFormat::FontFamilies);
  // A family box left empty keeps the text's family.
  f.merge(FamilyFormat(dialog.Family().isEmpty() ? Editor->FamilyOf(format) : dialog.Family()));
  MergeTextAttributes(f);
}

void TCDDatForm::TextColorClick() {
  // The colour the text at the caret is drawn in to start from; the chosen one goes to
  // the selection, or to what is typed next without one.
  const QTextCharFormat format = Editor->currentCharFormat();
  const QColor current = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                          : Editor->palette().color(QPalette::Text);
  const QColor chosen = QColorDialog::getColor(current, this, tr("Text Color"));
  if (!chosen.isValid()) return;
  QTextCharFormat f;
  f.setForeground(chosen);
  MergeTextAttributes(f);
  Editor->setFocus();
}

void TCDDatForm::RulerItemMouseDown(TRulerMarker* marker, int x) {
  DragOffset = marker->width() / 2;
  marker->move(marker->x() + x - DragOffset, marker->y());
  DraggingMarker = true;
}

void TCDDatForm::RulerItemMouseMove(TRulerMarker* marker, int x) {
  if (!DraggingMarker) return;
  marker->move(marker->x() + x - DragOffset, marker->y());
}

void TCDDatForm::FirstIndMouseUp() {
  DraggingMarker = false;
  TRichEdit::TParagraphIndents p = Editor->ParagraphIndents();
  p.First = PixelsToPoints(FirstInd->x() + DragOffset - Gutter);
  Editor->SetParagraphIndents(p);
  LeftIndMouseUp();
}

void TCDDatForm::LeftIndMouseUp() {
  DraggingMarker = false;
  TRichEdit::TParagraphIndents p = Editor->ParagraphIndents();
  p.Left = PixelsToPoints(LeftInd->x() + DragOffset - Gutter) - p.First;
  Editor->SetParagraphIndents(p);
  SelectionChange();
}

void TCDDatForm::RightIndMouseUp() {
  DraggingMarker = false;
  TRichEdit::TParagraphIndents p = Editor->ParagraphIndents();
  p.Right = PixelsToPoints(Ruler->contentsRect().width() - RightInd->x() + DragOffset - 2) - 12;
  Editor->SetParagraphIndents(p);
  SelectionChange();
}

}  // namespace tudien
