/*
 * A nonzero TUDIEN_TEST_SYSTEM_FONTS turns off both functions. Otherwise PinTestFonts points
 * fontconfig at the tests' own file, and TestFontsInstalled checks that the fixed families are
 * visible.
 */
#include "TestFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

namespace {

bool SystemFonts() { return qEnvironmentVariableIntValue("TUDIEN_TEST_SYSTEM_FONTS") != 0; }

}  // namespace

void PinTestFonts() {
  if (!SystemFonts()) qputenv("FONTCONFIG_FILE", TUDIEN_TEST_FONTS_CONF);
}

bool TestFontsInstalled() {
  if (SystemFonts()) return true;
  // A family with Vietnamese and one without: scripts/deps.sh installs both.
  const QStringList families = QFontDatabase::families();
  // The check stops at the first missing family, names it on stderr and returns false.
  for (const char* family : {"DejaVu Sans", "Go"}) {
    if (!families.contains(QString::fromLatin1(family))) {
      std::fprintf(stderr,
                   "The tests' font \"%s\" is not installed: run scripts/deps.sh, or set "
                   "TUDIEN_TEST_SYSTEM_FONTS=1 to test with the system's fonts.\n",
                   family);
      return false;
    }
  }
  return true;
}
