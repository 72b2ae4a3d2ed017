// An entry's text where several dictionaries answer at once (the all-dictionaries mode,
// the look-up popup): shown as the entry view shows it, or, when it cannot be read, the
// reason in its place.
#pragma once

#include <QString>

#include "store/Dictionary.h"

class QTextDocument;
class QTextEdit;

namespace tudien {

// Fills `scratch` with the entry's text; empty when it was shown, else why it was not.
QString ShowAnswerText(QTextEdit& scratch, TDictionary& dict, int entry);

// The entry view shows its word links as links when it paints them; a copy of its
// document does not, so they are marked in the copy itself, from `from` to `to`.
void ShowWordLinks(QTextDocument& doc, int from, int to);

}  // namespace tudien
