#include "widgets/FontsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <vector>

namespace tudien {
namespace {

std::vector<int>& AddedFonts() {
  static std::vector<int> ids;
  return ids;
}

}  // namespace

QStringList AddFontsFolder(const QString& folder) {
  QStringList added;
  QDir dir(folder);
  if (!dir.exists()) return added;
  // Hidden files stand for the archive attribute's absence: they are not fonts to add.
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    int id = QFontDatabase::addApplicationFont(f.absoluteFilePath());
    if (id >= 0) {
      AddedFonts().push_back(id);
      added << f.fileName();
    }
  }
  return added;
}

void RemoveFontsFolder() {
  for (int id : AddedFonts()) QFontDatabase::removeApplicationFont(id);
  AddedFonts().clear();
}

void InstallFontSubstitutions() {
  const QStringList sans{"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"};
  const QStringList serif{"DejaVu Serif", "Noto Serif", "Liberation Serif", "FreeSerif", "DejaVu Sans"};
  for (const char* name : {"Vietnam", "Hue", "MS Sans Serif", "VNI-Helve"}) QFont::insertSubstitutions(name, sans);
  for (const char* name : {"VNI-Times", "VNI-Palatin", "VNI-FreeWrite", "thanhoa"}) QFont::insertSubstitutions(name, serif);
}

QImage TransparentBitmap(const QImage& image) {
  if (image.isNull()) return image;
  QImage sprite = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = sprite.pixel(0, sprite.height() - 1);
  for (int y = 0; y < sprite.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(sprite.scanLine(y));
    for (int x = 0; x < sprite.width(); ++x)
      if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
  }
  return sprite;
}

void DrawTransparentBitmap(QPainter& painter, const QImage& image, const QPoint& pos) {
  painter.drawImage(pos, TransparentBitmap(image));
}

}  // namespace tudien
