/*
 * Adds the font files of a folder for this run and records their ids so they can be removed. It
 * also picks an installed face that covers Vietnamese for each legacy family name, by name, kind
 * and preference. The choice per name is cached in ChosenFaces, and the cache is cleared whenever
 * fonts are added or removed, or the font database changes. InstallFontSubstitutions registers
 * those choices with QFont. Separately, it makes a bitmap's key colour transparent.
 */
#include "widgets/FontsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tudien {
namespace {

// Holds the ids that addApplicationFont returned, so that RemoveFontsFolder removes exactly those
// fonts.
std::vector<int>& AddedFonts() {
  static std::vector<int> ids;
  return ids;
}

enum class TKind { Serif, Sans, Mono };

// The legacy names that entries and the window use, with the kind of face they stood for.
struct TLegacyFamily {
  const char* Name;
  TKind Kind;
};
// Compared case-insensitively by KindByName, and walked by InstallFontSubstitutions to register a
// substitute for each name.
constexpr TLegacyFamily LegacyFamilies[] = {
    {"VNI-Times", TKind::Serif},    {"VNI-Palatin", TKind::Serif}, {"VNI-FreeWrite", TKind::Serif},
    {"thanhoa", TKind::Serif},      {"Vietnam", TKind::Sans},      {"Hue", TKind::Sans},
    {"MS Sans Serif", TKind::Sans}, {"VNI-Helve", TKind::Sans},
};

// Common faces of each kind that cover Vietnamese, the first installed one preferred.
const QStringList& PreferredFaces(TKind kind) {
  static const QStringList serif{"DejaVu Serif", "Noto Serif", "Liberation Serif",
                                 "FreeSerif",    "Tinos",      "Times New Roman"};
  static const QStringList sans{"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans", "Arimo", "Arial"};
  static const QStringList mono{"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono",
                                "FreeMono",         "Cousine",        "Courier New"};
  // Any kind that is neither Serif nor Mono gets the sans list.
  return kind == TKind::Serif ? serif : kind == TKind::Mono ? mono : sans;
}

bool NameHasAny(const QString& family, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (family.contains(QLatin1String(part), Qt::CaseInsensitive)) return true;
  return false;
}

// The kind a family's name tells, for the names that tell one.
std::optional<TKind> KindByName(const QString& family) {
  // Legacy names come first because some, such as "VNI-Helve", hold no keyword. The keywords are
  // case-insensitive substrings tried in the order mono, sans, serif, so "DejaVu Sans Mono" is
  // Mono.
  for (const TLegacyFamily& f : LegacyFamilies)
    if (family.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0) return f.Kind;
  if (NameHasAny(family, {"mono", "courier", "consol", "typewriter", "fixed", "terminal", "code"})) return TKind::Mono;
  if (NameHasAny(family, {"sans", "arial", "helvetica", "verdana", "tahoma", "gothic", "grotesk"})) return TKind::Sans;
  if (NameHasAny(family, {"serif", "times", "roman", "palatin", "georgia", "garamond", "century", "cambria", "bodoni",
                          "book", "tinos"}))
    return TKind::Serif;
  return std::nullopt;
}

// What the system draws the family with when nothing else is said.
QString ResolvedFamily(const QString& family) { return QFontInfo(QFont(family)).family(); }

// The requested name decides first, then whether the face the system resolves it to is fixed
// pitch, then the resolved face's name; a face nothing identifies counts as sans.
TKind KindOf(const QString& family, const QString& resolved) {
  if (auto kind = KindByName(family)) return *kind;
  if (QFontDatabase::isFixedPitch(resolved)) return TKind::Mono;
  return KindByName(resolved).value_or(TKind::Sans);
}

QString ChooseVietnameseFace(const QString& family) {
  const QStringList installed = InstalledFamilies();
  auto covers = [&installed](const QString& f) {
    return installed.contains(f, Qt::CaseInsensitive) &&
           QFontDatabase::writingSystems(f).contains(QFontDatabase::Vietnamese);
  };
  if (covers(family)) return family;
  QStringList vietnamese;
  for (const QString& f : installed)
    if (QFontDatabase::writingSystems(f).contains(QFontDatabase::Vietnamese)) vietnamese << f;
  // With no Vietnamese face installed, the name comes back unchanged, so InstallFontSubstitutions
  // inserts nothing for it.
  if (vietnamese.isEmpty()) return family;
  const QString resolved = ResolvedFamily(family);
  const TKind kind = KindOf(family, resolved);
  // A candidate is an installed family, so its own name serves as both the family and the resolved
  // face.
  auto kindOf = [](const QString& f) { return KindOf(f, f); };
  // The system's own choice when it covers Vietnamese and is of the kind, then the
  // common faces of the kind, then any face of the kind, then any face at all.
  if (vietnamese.contains(resolved) && kindOf(resolved) == kind) return resolved;
  for (const QString& f : PreferredFaces(kind))
    if (vietnamese.contains(f, Qt::CaseInsensitive)) return f;
  for (const QString& f : vietnamese)
    if (kindOf(f) == kind) return f;
  if (vietnamese.contains(resolved)) return resolved;
  for (const QString& f : PreferredFaces(TKind::Sans))
    if (vietnamese.contains(f, Qt::CaseInsensitive)) return f;
  // The list is not empty here, and it is in the sorted order of InstalledFamilies, so this last
  // fallback is stable.
  return vietnamese.front();
}

// Maps a requested family name to the face chosen for it.
QHash<QString, QString>& ChosenFaces() {
  static QHash<QString, QString> faces;
  return faces;
}

}  // namespace

QStringList AddFontsFolder(const QString& folder) {
  QStringList added;
  QDir dir(folder);
  if (!dir.exists()) return added;
  // Hidden files stand for the archive attribute's absence: they are not fonts to add.
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    // A file Qt cannot load gives -1; it is skipped and not listed among the added files.
    int id = QFontDatabase::addApplicationFont(f.absoluteFilePath());
    if (id >= 0) {
      // A newly added font may cover Vietnamese or be a preferred face, so earlier choices must be
      // made again.
      ChosenFaces().clear();
      AddedFonts().push_back(id);
      added << f.fileName();
    }
  }
  return added;
}

void RemoveFontsFolder() {
  for (int id : AddedFonts()) QFontDatabase::removeApplicationFont(id);
  AddedFonts().clear();
  ChosenFaces().clear();
}

void InstallFontSubstitutions() {
  for (const TLegacyFamily& f : LegacyFamilies) {
    const QString name = QString::fromLatin1(f.Name);
    const QString face = VietnameseFace(name);
    // Only names that need a different face get a substitution.
    if (face != name) QFont::insertSubstitution(name, face);
  }
}

QStringList InstalledFamilies() {
  // Strips a trailing " [foundry]" tag and the spaces before it.
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
  QStringList families;
  QSet<QString> seen;
  for (QString f : QFontDatabase::families()) {
    f.remove(foundry);
    // The first spelling seen of a case-folded name is kept; later duplicates are dropped.
    if (!seen.contains(f.toCaseFolded())) {
      seen.insert(f.toCaseFolded());
      families << f;
    }
  }
  families.sort(Qt::CaseInsensitive);
  return families;
}

QString VietnameseFace(const QString& family) {
  // Chosen once per name until the fonts change: entries name a handful of families.
  static const bool watched = [] {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { ChosenFaces().clear(); });
    return true;
  }();
  (void)watched;
  auto it = ChosenFaces().constFind(family);
  if (it != ChosenFaces().constEnd()) return *it;
  const QString face = ChooseVietnameseFace(family);
  ChosenFaces().insert(family, face);
  return face;
}

QImage TransparentBitmap(const QImage& image) {
  if (image.isNull()) return image;
  // ARGB32 gives each pixel an alpha channel and lets a scan line be read as QRgb values.
  QImage sprite = image.convertToFormat(QImage::Format_ARGB32);
  // The key colour is the bottom-left pixel, and only pixels exactly equal to it, alpha included,
  // become transparent black.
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
