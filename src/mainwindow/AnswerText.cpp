#include "mainwindow/AnswerText.h"

#include <QTextEdit>

#include "mainwindow/MainTexts.h"
#include "store/BZip2Block.h"
#include "widgets/RichEdit.h"

namespace tudien {

QString ShowAnswerText(QTextEdit& scratch, TDictionary& dict, int entry) {
  scratch.clear();
  QString why;
  try {
    const char* text = nullptr;
    switch (dict.ReadEntryTextState(entry, text)) {
      case TTextState::Text:
      case TTextState::None: ShowEntryText(scratch, text, dict.Settings().Formated); return {};
      case TTextState::TooLong: why = QString::fromUtf8(AnswerTooLongFormat).arg(dict.BufferSize()); break;
      case TTextState::Unreadable: why = QString::fromUtf8(AnswerUnreadableText); break;
    }
  } catch (const EBZip2Error& e) {
    why = QString::fromUtf8(AnswerDamagedFormat).arg(QString::fromUtf8(e.what()));
  } catch (const std::exception&) {
    // Rendering that failed part way: what was shown stays.
    return {};
  }
  scratch.clear();
  return why;
}

}  // namespace tudien
