// GUI tests run the real widgets on the offscreen platform, with the fonts of their own;
// a runner that starts a display server of its own (under-xvfb.sh, under-weston.sh)
// names its platform in TUDIEN_TEST_PLATFORM.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestFonts.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("TUDIEN_TEST_PLATFORM", "offscreen").toUtf8());
  PinTestFonts();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests) && !TestFontsInstalled()) return 1;
  return RUN_ALL_TESTS();
}
