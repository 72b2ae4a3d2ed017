// Fixed texts of the widgets layer, written once.
#pragma once

namespace tudien {

// Shown when text arrives from another keyboard program (an input method) while the
// Vietnamese keyboard is on.
inline constexpr const char* ForeignKeyboardText = "Another Vietnamese keyboard is already running.";
inline constexpr const char* ForeignKeyboardCaption = "Warning";

// The editor's first line when an entry is past what it lays out formatted (RtfLimits.h).
inline constexpr const char* CappedRichNote =
    "This entry is too large to show formatted; the rest is shown as plain text and cannot be edited here.";
inline constexpr const char* CappedPlainNote =
    "This entry is too large to show as it is; it is shown in shorter lines and cannot be edited here.";
// Its last line when not all of the text is shown.
inline constexpr const char* CutEntryNote = "The rest of this entry is too long to show.";

// Find, Find Next and Search Again when the text is not found from the caret on.
inline constexpr const char* SearchNotFoundFormat = "Cannot find \"%1\".";

}  // namespace tudien
