// GUI tests run the real widgets on the offscreen platform, with the fonts of their own
// fontconfig file (gui/fonts.conf.in): text measures the same on every machine, whatever
// fonts it has. TUDIEN_TEST_SYSTEM_FONTS=1 runs them on the system's fonts instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before the application: fontconfig reads its file once. Programs that the tests start
  // inherit it.
  const bool systemFonts = qEnvironmentVariableIntValue("TUDIEN_TEST_SYSTEM_FONTS") != 0;
  if (!systemFonts) qputenv("FONTCONFIG_FILE", TUDIEN_TEST_FONTS_CONF);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!systemFonts && !GTEST_FLAG_GET(list_tests)) {
    // A family with Vietnamese and one without: scripts/deps.sh installs both.
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"DejaVu Sans", "Go"}) {
      if (!families.contains(QString::fromLatin1(family))) {
        std::fprintf(stderr,
                     "The tests' font \"%s\" is not installed: run scripts/deps.sh, or set "
                     "TUDIEN_TEST_SYSTEM_FONTS=1 to test with the system's fonts.\n",
                     family);
        return 1;
      }
    }
  }
  return RUN_ALL_TESTS();
}
