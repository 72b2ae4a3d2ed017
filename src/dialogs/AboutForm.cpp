/*
 * Builds the about box: a black client with bold green text, a flame widget over a picture painted
 * in code, a bevel, and labels for the operating system and the physical memory. The constructor
 * sets the designed geometry, then FormCreate fills in the memory figure and the system line.
 * ShowSystemLine wraps the system text and calls PlaceMemoryLine, and both may make the client
 * taller, so the box is centred only after them. A flame click or a released Esc ends the box with
 * reject, and ShowAboutBox runs it modally and deletes it.
 */
#include "dialogs/AboutForm.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSysInfo>
#include <algorithm>
#include <memory>

#include "dialogs/DialogTexts.h"
#include "dialogs/ModalRun.h"

namespace tudien {

namespace {

constexpr int ClientWidth = 329;
constexpr int ClientHeight = 230;
constexpr int PictureWidth = 279;
constexpr int PictureHeight = 130;
constexpr int LabelGap = 4;
constexpr int SystemLineLeft = 25, SystemLineTop = 183, MemoryLineTop = 202, LineHeight = 13;
// 311 is the last pixel column of MemFree's designed box (x 243, width 69); the figure's right
// edge stays there however wide it grows.
constexpr int MemoryLineRight = 243 + 69 - 1, MemoryFigureWidth = 69;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect geometry) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : TShadowForm(parent) {
  setWindowTitle(AboutCaption);
  setObjectName("frmAbout");
  SetClientSize(ClientWidth, ClientHeight);
  QWidget* client = ClientArea();

  QPalette black = client->palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, QColor(0, 255, 0));
  client->setPalette(black);
  QFont f = font();
  f.setFamilies({AboutFontFace});
  f.setPixelSize(11);
  f.setBold(true);
  client->setFont(f);

  Flame1 = new TFlame(client);
  Flame1->setObjectName("Flame1");
  Flame1->setGeometry(6, -42, 320, 200);
  Flame1->SetFireColor(FireRed);
  Flame1->SetInterval(20);
  Flame1->SetBottomRange(0);
  Flame1->SetSolidFlame(false);
  Flame1->SetImage(AboutPicture());
  connect(Flame1, &TFlame::Click, this, &QDialog::reject);

  Bevel1 = new QFrame(client);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(24, 161, 289, 2);

  WinVer = MakeLabel(client, "WinVer", WinVerDefault, QRect(SystemLineLeft, SystemLineTop, 70, LineHeight));
  Label2 = MakeLabel(client, "Label2", MemoryLabel, QRect(25, MemoryLineTop, 174, LineHeight));
  MemFree = MakeLabel(client, "MemFree", MemFreeDefault, QRect(243, MemoryLineTop, 69, LineHeight));
  MemFree->setAlignment(Qt::AlignRight | Qt::AlignTop);

  FormCreate();
  // Centred on the screen, at the size that the system line left it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect s = screen->geometry();
    move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
  }
}

void TfrmAbout::FormCreate() {
  std::int64_t kb = PhysicalMemoryKB();
  // A negative kb means the system gave no figure, so MemFree keeps its designed default text.
  if (kb >= 0) MemFree->setText(MemoryText(kb));
  ShowSystemLine(SystemVersionText());
}

int TfrmAbout::PlaceMemoryLine(int top) {
  // The label whole and the figure right-aligned after it. Right-aligned in a fixed width,
  // a long figure would lose its leading digits: it widens to the left instead, and when
  // the label and the figure do not both fit in the row, the figure takes the next one.
  const int height = std::max(LineHeight, MemFree->fontMetrics().height());
  const int right = MemoryLineRight;
  const int figure = std::max(MemoryFigureWidth, MemFree->fontMetrics().horizontalAdvance(MemFree->text()) + 1);
  Label2->adjustSize();
  const int label = Label2->width();
  // Worked case: Label2 at x 25 and 174 wide reaches 25 + 174 + 4 = 203, while a 69-pixel figure
  // starts at 311 - 69 + 1 = 243, so both share the row; anything wider that crosses that line
  // drops the figure one row.
  const bool oneRow = Label2->x() + label + LabelGap <= right - figure + 1;
  const int figureTop = oneRow ? top : top + height;
  Label2->setGeometry(Label2->x(), top, label, height);
  MemFree->setGeometry(right - figure + 1, figureTop, figure, height);
  // Height beyond the designed 13-pixel row: 0 for one row at height 13, 13 when the figure drops
  // to a second row, more when the font itself is taller than 13.
  return figureTop + height - (top + LineHeight);
}

void TfrmAbout::ShowSystemLine(const QString& text) {
  // The whole name, wrapped inside the box: extra lines take the gap under the bevel
  // first, and only then push the memory line and the box's bottom down.
  const int room = ClientWidth - 2 * SystemLineLeft;
  WinVer->setWordWrap(true);
  WinVer->setText(text);
  const int needed = std::max(LineHeight, WinVer->heightForWidth(room));
  // The name is bottom-aligned at 196 but may not start above 162 + 1 + 4 = 167: 13 pixels start
  // at 183, 26 at 170, and 39 at 167, ending at 206, so below becomes 10.
  const int top = std::max(Bevel1->geometry().bottom() + 1 + LabelGap, SystemLineTop + LineHeight - needed);
  const int below = std::max(0, top + needed - (SystemLineTop + LineHeight));
  WinVer->setGeometry(SystemLineLeft, top, room, needed);
  const int memoryBelow = PlaceMemoryLine(MemoryLineTop + below);
  // With nothing wrapped and a 13-pixel font both extras are 0 and the client stays 329 x 230.
  SetClientSize(ClientWidth, ClientHeight + below + std::max(0, memoryBelow));
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
  // Esc closes on its release, not here.
  if (event->key() == Qt::Key_Escape) {
    // Accepted and returned so the press never reaches TShadowForm's handler; the close happens on
    // the release.
    event->accept();
    return;
  }
  TShadowForm::keyPressEvent(event);
}

void TfrmAbout::keyReleaseEvent(QKeyEvent* event) {
  FormKeyUp(event);
  // FormKeyUp ignores every key except a non-repeated Esc, and only ignored keys go on to the base
  // form.
  if (!event->isAccepted()) TShadowForm::keyReleaseEvent(event);
}

void TfrmAbout::FormKeyUp(QKeyEvent* event) {
  // Auto-repeated releases of a held Esc pass through, so only the real release closes the box.
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
    event->accept();
    reject();
    return;
  }
  event->ignore();
}

QImage TfrmAbout::AboutPicture() {
  QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);

  // An open book, its pages bowed towards the spine.
  const QColor paper(250, 240, 210);
  const QColor ink(120, 40, 20);
  const QPointF spineTop(70, 32), spineBottom(70, 104);
  // Both pages come from one path mirrored about the spine at x 70: side -1 draws the left page
  // and its ruled lines, 1 the right.
  for (int side : {-1, 1}) {
    QPainterPath page;
    page.moveTo(spineTop);
    page.cubicTo(70 + side * 18, 22, 70 + side * 40, 24, 70 + side * 56, 30);
    page.lineTo(70 + side * 56, 100);
    page.cubicTo(70 + side * 40, 94, 70 + side * 18, 94, spineBottom.x(), spineBottom.y());
    page.closeSubpath();
    p.setPen(QPen(QColor(200, 170, 110), 1.5));
    p.setBrush(paper);
    p.drawPath(page);
    p.setPen(QPen(QColor(170, 150, 120), 1));
    for (int line = 0; line < 6; ++line) {
      const double y = 44 + line * 9;
      p.drawLine(QPointF(70 + side * 10, y), QPointF(70 + side * 48, y - 2));
    }
  }
  p.setPen(QPen(QColor(200, 170, 110), 2));
  p.drawLine(spineTop, spineBottom);

  // A brush laid across the right page, its tip inked.
  p.save();
  // The brush is drawn in its own frame, moved to (112, 70) and turned 35 degrees; restore keeps
  // that frame away from the text drawn after it.
  p.translate(112, 70);
  p.rotate(-35);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 90, 40));
  p.drawRoundedRect(QRectF(-4, -2, 58, 5), 2, 2);
  p.setBrush(QColor(210, 210, 210));
  p.drawRect(QRectF(-9, -2.5, 6, 6));
  QPainterPath tip;
  tip.moveTo(-9, -3);
  tip.cubicTo(-16, -3, -22, 0, -26, 0.5);
  tip.cubicTo(-22, 1.5, -16, 4, -9, 4);
  tip.closeSubpath();
  p.setBrush(ink);
  p.drawPath(tip);
  p.restore();

  // The name.
  QFont title("DejaVu Serif");
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(255, 220, 120));
  p.drawText(QRect(134, 30, 145, 44), Qt::AlignLeft | Qt::AlignVCenter, "tudien");
  QFont subtitle("DejaVu Sans");
  subtitle.setPixelSize(15);
  p.setFont(subtitle);
  p.setPen(QColor(255, 250, 235));
  p.drawText(QRect(136, 74, 143, 22), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("Từ điển tiếng Việt"));
  const QString version = QCoreApplication::applicationVersion();
  // The version comes from setApplicationVersion; when none was set, its line is simply left out.
  if (!version.isEmpty()) {
    p.setPen(QColor(230, 200, 150));
    p.drawText(QRect(136, 96, 143, 20), Qt::AlignLeft | Qt::AlignVCenter, version);
  }
  return picture;
}

std::int64_t PhysicalMemoryKB() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return -1;
  // Widened to 64 bits before multiplying so a 32-bit long cannot overflow: 4,079,609 pages of
  // 4096 bytes give 16,318,436 KB.
  return static_cast<std::int64_t>(pages) * pageSize / 1024;
}

QString MemoryText(std::int64_t kilobytes) {
  QLocale locale;
  // Clears the option that omits group separators, so digits are grouped even in a locale whose
  // defaults omit them, such as the C locale.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(static_cast<qlonglong>(kilobytes)) + KilobyteUnit;
}

QString SystemVersionText() {
  return QSysInfo::prettyProductName() + " (" + QSysInfo::kernelType() + ' ' + QSysInfo::kernelVersion() + ')';
}

void ShowAboutBox(QWidget* owner) {
  std::unique_ptr<TfrmAbout> box(new TfrmAbout(owner));
  ExecModal(*box);
}

}  // namespace tudien
