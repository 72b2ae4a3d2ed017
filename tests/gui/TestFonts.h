#pragma once

// GUI tests measure text with the fonts of their own fontconfig file (gui/fonts.conf.in),
// so that they pass whatever fonts the machine has. TUDIEN_TEST_SYSTEM_FONTS=1 runs them
// on the system's fonts instead.

// Before the application is created: fontconfig reads its file once, and the programs
// that the tests start inherit it.
void PinTestFonts();

// After the application is created: false, with a message, when the fixed set is asked
// for and not installed.
bool TestFontsInstalled();
