#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSysInfo>
#include <stdexcept>

#include "DialogTestUtil.h"
#include "ModalAnswerer.h"
#include "dialogs/AboutForm.h"
#include "dialogs/ModalRun.h"

namespace tudien {
namespace {

using test::TModalAnswerer;

// A box the test failed to close would hang the run.
void EnsureClosed(QWidget* d) {
  if (d->isVisible()) {
    ADD_FAILURE() << "the about box is still open";
    static_cast<QDialog*>(d)->done(0);
  }
}

TEST(AboutBox, LaidOutAsABlackBoxWithTheFire) {
  TfrmAbout box;
  EXPECT_EQ(box.windowTitle(), "About");
  // Taller than designed only when this system's name needs more than two lines, which
  // depends on the fonts; the client area fills the box inside its frame and shadow.
  EXPECT_EQ(box.width(), 339);
  EXPECT_GE(box.height(), 240);
  EXPECT_EQ(box.ClientArea()->geometry(), QRect(1, 1, box.width() - 10, box.height() - 10));
  EXPECT_EQ(box.ClientArea()->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(box.Flame1->geometry(), QRect(6, -42, 320, 200));
  EXPECT_EQ(box.Flame1->FireColor(), FireRed);
  EXPECT_EQ(box.Flame1->Interval(), 20);
  EXPECT_TRUE(box.Flame1->TimerActive());
  EXPECT_EQ(box.Flame1->Image().size(), QSize(279, 130));
  EXPECT_EQ(box.Bevel1->geometry(), QRect(24, 161, 289, 2));
  EXPECT_EQ(box.Label2->text(), "Memory available:");
  for (QLabel* label : {box.WinVer, box.Label2, box.MemFree}) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_TRUE(box.ClientArea()->rect().contains(label->geometry())) << label->text().toStdString();
    EXPECT_FALSE(label->geometry().intersects(box.Bevel1->geometry()));
  }
  // The lines under the bevel, each whole, none over another.
  EXPECT_FALSE(box.WinVer->geometry().intersects(box.Label2->geometry()));
  EXPECT_FALSE(box.WinVer->geometry().intersects(box.MemFree->geometry()));
  EXPECT_FALSE(box.Label2->geometry().intersects(box.MemFree->geometry()));
  EXPECT_LE(QFontMetrics(box.Label2->font()).horizontalAdvance(box.Label2->text()), box.Label2->width());
}

TEST(AboutBox, PictureIsOwnArtOnBlack) {
  QImage picture = TfrmAbout::AboutPicture();
  EXPECT_EQ(picture.size(), QSize(279, 130));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
  int lit = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) lit += picture.pixel(x, y) != qRgb(0, 0, 0);
  EXPECT_GT(lit, 2000);
}

TEST(AboutBox, SystemLineNamesTheSystemAndItsKernel) {
  TfrmAbout box;
  EXPECT_NE(box.WinVer->text(), "Windows 95");
  EXPECT_TRUE(SystemVersionText().contains(QSysInfo::kernelVersion()));
  EXPECT_TRUE(SystemVersionText().startsWith(QSysInfo::prettyProductName()));
  EXPECT_LE(box.WinVer->geometry().right(), 329);
}

TEST(AboutBox, TheSystemLineShowsWholeAndTheBoxGrowsOnlyPastTwoLines) {
  const QString word = "GNU/Linux";
  // How much a name may grow the box, in lines of its font: a second line takes the gap
  // under the bevel, which holds nearly a line whatever the font; more lines push the
  // memory line and the box's bottom down.
  const struct {
    const char* Case;
    QString Text;
    double MinGrowth, MaxGrowth;
  } cases[] = {{"one line", "Linux 6.1", 0, 0},
               {"two lines", "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-28-cloud-amd64)", 0, 0.99},
               {"five lines", (word + ' ').repeated(20).trimmed(), 2, 5}};
  TfrmAbout oneLine;
  oneLine.ShowSystemLine("Linux");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TfrmAbout box;
    box.ShowSystemLine(c.Text);
    const QRect line = box.WinVer->geometry();
    EXPECT_EQ(box.WinVer->text(), c.Text);
    const QFontMetrics metrics(box.WinVer->font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, line.width(), 1000), Qt::TextWordWrap, c.Text);
    EXPECT_LE(needed.height(), line.height());
    EXPECT_LE(needed.width(), line.width());
    EXPECT_GT(line.top(), box.Bevel1->geometry().bottom());
    EXPECT_LE(line.right(), box.ClientArea()->width() - 25);
    EXPECT_LT(line.bottom(), box.Label2->y());
    EXPECT_GE(box.MemFree->y(), box.Label2->y());
    EXPECT_FALSE(box.MemFree->geometry().intersects(box.Label2->geometry()));
    EXPECT_LE(box.MemFree->geometry().bottom(), box.ClientArea()->height());
    // Against a box whose name fits one line: the memory line and the bottom move alike.
    const int moved = box.Label2->y() - oneLine.Label2->y();
    EXPECT_EQ(box.height() - oneLine.height(), moved);
    const double growth = double(moved) / metrics.lineSpacing();
    EXPECT_GE(growth, c.MinGrowth);
    EXPECT_LE(growth, c.MaxGrowth);
    // A grown box has used the gap under the bevel first: no line would fit above.
    if (growth > 0) {
      EXPECT_LT(line.top() - box.Bevel1->geometry().bottom(), metrics.lineSpacing());
    }
    EXPECT_EQ(box.size().width(), 339);
  }
}

TEST(AboutBox, MemoryLineIsPositiveAndWhole) {
  ASSERT_GT(PhysicalMemoryKB(), 0);
  TfrmAbout box;
  QString text = box.MemFree->text();
  ASSERT_TRUE(text.endsWith(" KB")) << text.toStdString();
  QString digits = text.chopped(3);
  digits.remove(QLocale().groupSeparator());
  bool ok = false;
  EXPECT_EQ(digits.toLongLong(&ok), PhysicalMemoryKB());
  EXPECT_TRUE(ok);
  // Right-aligned in its place, with room for every digit.
  EXPECT_EQ(box.MemFree->geometry().right(), 243 + 69 - 1);
  EXPECT_GE(box.MemFree->width(), QFontMetrics(box.MemFree->font()).horizontalAdvance(text));
  // After the label in its row, or under it when both do not fit; the label whole.
  EXPECT_TRUE(box.MemFree->x() > box.Label2->geometry().right() || box.MemFree->y() > box.Label2->geometry().bottom());
  EXPECT_LE(QFontMetrics(box.Label2->font()).horizontalAdvance(box.Label2->text()), box.Label2->width());
}

// A figure too long to share the row with its label goes under it, and the box grows.
TEST(AboutBox, AFigureThatDoesNotFitBesideTheLabelGoesUnderIt) {
  TfrmAbout box;
  const int shortHeight = box.height();
  const bool besideBefore = box.MemFree->y() == box.Label2->y();
  box.MemFree->setText(QString("9").repeated(30) + " KB");
  box.ShowSystemLine("Linux 6.1");
  EXPECT_GT(box.MemFree->y(), box.Label2->geometry().bottom());
  EXPECT_GE(box.MemFree->width(), QFontMetrics(box.MemFree->font()).horizontalAdvance(box.MemFree->text()));
  EXPECT_LE(box.MemFree->geometry().bottom(), box.ClientArea()->height());
  EXPECT_LE(QFontMetrics(box.Label2->font()).horizontalAdvance(box.Label2->text()), box.Label2->width());
  if (besideBefore) {
    EXPECT_GT(box.height(), shortHeight);
  }
}

TEST(AboutBox, MemoryAboveFourGigabytesStaysPositive) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(MemoryText(std::int64_t{5'000'000'000} / 1024), "4,882,812 KB");
  EXPECT_EQ(MemoryText(std::int64_t{64} * 1024 * 1024), "67,108,864 KB");
  QLocale::setDefault(saved);
}

TEST(AboutBox, ShadowFormPaintsItsFrameAndADottedShadow) {
  EXPECT_EQ(TShadowForm::ShadowPattern().pixel(0, 0), qRgba(0, 0, 0, 0));
  EXPECT_EQ(TShadowForm::ShadowPattern().pixel(1, 0), qRgba(0, 0, 0, 255));
  EXPECT_EQ(TShadowForm::ShadowPattern().pixel(0, 1), qRgba(0, 0, 0, 255));

  TShadowForm form;
  form.SetClientSize(100, 50);
  ASSERT_EQ(form.size(), QSize(110, 60));
  QImage shown(form.size(), QImage::Format_ARGB32);
  shown.fill(Qt::transparent);
  form.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
  const int w = 110, h = 60;
  const QRgb frame = form.palette().color(QPalette::Shadow).rgb();
  EXPECT_EQ(shown.pixel(0, 0), frame);
  EXPECT_EQ(shown.pixel(w - 9, h - 9), frame);
  // Right strip from y 8 down, bottom strip from x 8 on: black where x + y is odd.
  for (QPoint p : {QPoint(w - 8, 9), QPoint(w - 1, 30), QPoint(8, h - 7), QPoint(50, h - 1)}) {
    EXPECT_EQ(qAlpha(shown.pixel(p)), 255) << p.x() << "," << p.y();
    EXPECT_EQ(qAlpha(shown.pixel(p + QPoint(1, 0))), 0) << p.x() + 1 << "," << p.y();
  }
  EXPECT_EQ(qAlpha(shown.pixel(w - 4, 2)), 0);  // the corners beside the strips stay clear
  EXPECT_EQ(qAlpha(shown.pixel(2, h - 4)), 0);
}

TEST(AboutBox, OtherKeysLeaveItOpenAndReleasingEscClosesIt) {
  QWidget owner;
  TModalAnswerer answerer;
  answerer.Answer([](QWidget* d) {
    for (int key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space, Qt::Key_F2}) {
      test::TypeKey(d, key);
      EXPECT_TRUE(d->isVisible()) << key;
    }
    test::PressKey(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());  // closes on the key's release
    test::ReleaseKey(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EnsureClosed(d);
  });
  ShowAboutBox(&owner);
  EXPECT_TRUE(owner.findChildren<TfrmAbout*>().isEmpty());
}

TEST(AboutBox, ClickOnTheFlameClosesIt) {
  TModalAnswerer answerer;
  answerer.Answer([](QWidget* d) {
    auto* flame = static_cast<TfrmAbout*>(d)->Flame1;
    QPointF at(160, 120);
    QMouseEvent press(QEvent::MouseButtonPress, at, flame->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, flame->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(flame, &press);
    QApplication::sendEvent(flame, &release);
    EXPECT_FALSE(d->isVisible());
    EnsureClosed(d);
  });
  ShowAboutBox(nullptr);
}

TEST(AboutBox, BoxIsReleasedWhenShowingFails) {
  QWidget owner;
  QPointer<QDialog> box;
  SetModalRunner([&](QDialog& d) -> int {
    box = &d;
    throw std::runtime_error("cannot show");
  });
  EXPECT_THROW(ShowAboutBox(&owner), std::runtime_error);
  SetModalRunner(nullptr);
  EXPECT_TRUE(box.isNull());
  EXPECT_TRUE(owner.findChildren<TfrmAbout*>().isEmpty());
}

}  // namespace
}  // namespace tudien
