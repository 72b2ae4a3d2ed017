// Texts of the formats layer that reach the user: what an imported entry says, and why
// an entry of another program's file was left out.
#pragma once

namespace tudien::formats {

// A synonym's entry: this, then the headword it stands for in bold.
inline constexpr char SynonymArrow[] = "\xE2\x86\x92 see ";  // "→ see "

inline constexpr char TooLongReason[] = "definition longer than the buffer size ";
inline constexpr char JoinedTooLongReason[] = "joined to the entries of the same word, longer than the buffer size ";
inline constexpr char MarkupTooLargeReason[] = "its markup holds more than the rich text of one entry can";
inline constexpr char OnlyResourcesReason[] = "holds no text, only pictures, sounds or other data";
inline constexpr char DuplicateOfLineReason[] = "duplicate of line ";
inline constexpr char CancelledError[] = "cancelled";

}  // namespace tudien::formats
