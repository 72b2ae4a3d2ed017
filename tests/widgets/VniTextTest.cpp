/*
 * Tests the edges between Qt strings and the VNI byte code: conversion both ways, and the
 * validator that keeps an edit to characters the code can hold. Also tests loading a folder of
 * fonts and drawing a bitmap whose key colour is left transparent.
 */
#include "widgets/VniText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/FontsFolder.h"

namespace tudien {
namespace {

TEST(VniText, ConvertsAtTheEdge) {
  EXPECT_EQ(VniToQString("Vi\xAC\x74"), QString::fromUtf8("Việt"));
  EXPECT_EQ(QStringToVni(QString::fromUtf8("Việt")), std::optional<std::string>("Vi\xAC\x74"));
  // A decomposed letter (e + combining circumflex + combining dot below) is composed first.
  EXPECT_EQ(QStringToVni(QString::fromUtf8("Vie\xCC\x82\xCC\xA3t")), std::optional<std::string>("Vi\xAC\x74"));
  QString bad;
  // A character the code cannot hold makes the conversion return no value and writes that
  // character into bad.
  EXPECT_FALSE(QStringToVni(QString::fromUtf8("a€"), &bad));
  EXPECT_EQ(bad, QString::fromUtf8("€"));
}

TEST(VniText, EditRefusesWhatTheCodeCannotHold) {
  QLineEdit edit;
  RestrictToVni(&edit);
  QString refused;
  QObject::connect(static_cast<const TVniValidator*>(edit.validator()), &TVniValidator::Refused,
          [&refused](const QString& c) { refused += c; });
  edit.show();
  // Key events carrying text, as an input method or a keyboard layout delivers them.
  for (QChar c : QString::fromUtf8("ấ@中")) {
    // Key_unknown carries no key of its own, so the edit and its validator go by the event's text
    // alone.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&edit, &press);
  }
  // '@' has no byte of its own: the code keeps Ỵ there.
  EXPECT_EQ(edit.text(), QString::fromUtf8("ấ"));
  // Each refused character is signalled, so the refused ones arrive in typed order while "ấ" is
  // kept.
  EXPECT_EQ(refused, QString::fromUtf8("@中"));
}

TEST(FontsFolder, SkipsHiddenFiles) {
  const QString font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!QFile::exists(font)) GTEST_SKIP() << "no DejaVu font";
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(font, dir.filePath("Shown.ttf")));
  ASSERT_TRUE(QFile::copy(font, dir.filePath(".Hidden.ttf")));
  // Only the visible file is added, and its name comes back; the dot-file is skipped.
  EXPECT_EQ(AddFontsFolder(dir.path()), QStringList{"Shown.ttf"});
  RemoveFontsFolder();
  // A folder that does not exist adds nothing and returns an empty list.
  EXPECT_TRUE(AddFontsFolder(dir.filePath("missing")).isEmpty());
}

TEST(DrawTransparentBitmap, KeyColourLeavesTheDestination) {
  QImage mark(4, 4, QImage::Format_RGB32);
  mark.fill(Qt::magenta);
  mark.setPixelColor(1, 1, Qt::black);
  QImage target(6, 6, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter p(&target);
  // The 4x4 mark lands at (2,2): its black pixel (1,1) reaches target (3,3), while its magenta
  // corners (0,0) and (3,3) reach (2,2) and (5,5), which stay white.
  DrawTransparentBitmap(p, mark, QPoint(2, 2));
  p.end();
  EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::black));
  EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
}  // namespace tudien
