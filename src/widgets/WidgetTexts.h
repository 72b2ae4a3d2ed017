// Fixed texts of the widgets layer, written once.
#pragma once

namespace tudien {

// Shown when text arrives from another keyboard program (an input method) while the
// Vietnamese keyboard is on.
inline constexpr const char* ForeignKeyboardText = "Vietnamese keyboard is already exists.";
inline constexpr const char* ForeignKeyboardCaption = "Warning";

}  // namespace tudien
