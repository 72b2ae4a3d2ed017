// The fonts beside the program, added for this run only, and the faces that stand in
// for the legacy font names the dictionaries and the window use.
#pragma once

#include <QString>
#include <QStringList>

class QPainter;
class QImage;
class QPoint;

namespace tudien {

// Adds every regular file of the folder whose name does not begin with a dot; a
// missing folder adds nothing. Returns the files added.
QStringList AddFontsFolder(const QString& folder);
// Removes what AddFontsFolder added.
void RemoveFontsFolder();

// "Vietnam", "Hue", "VNI-Times", … show in an installed face that covers Vietnamese.
void InstallFontSubstitutions();

// The installed font families, sorted, each once: Qt tags a family that two foundries
// make with the foundry ("Nimbus Sans [URW ]"), which no entry names.
QStringList InstalledFamilies();
// The installed face that draws a family named by an entry or the window: the family
// itself when it is installed and covers Vietnamese, else one that does, of the same
// kind (serif, sans serif, monospace) where there is one. A face that lacks some letters
// would have them drawn from a fallback font, two typefaces in one word. The family as
// it is when no installed face covers Vietnamese.
QString VietnameseFace(const QString& family);

// Draws the image with its top-left corner at pos; pixels of the image's bottom-left
// colour leave the destination unchanged.
void DrawTransparentBitmap(QPainter& painter, const QImage& image, const QPoint& pos);
// The same image with its key colour made transparent, for drawing it many times.
QImage TransparentBitmap(const QImage& image);

}  // namespace tudien
