/*
 * Renders one entry's text into a scratch edit, or clears the edit and returns why the text could
 * not be shown. ShowWordLinks then colours and underlines the anchors whose target is a word link
 * within a range of a document, so that a copied document shows them as the entry view does.
 */
#include "mainwindow/AnswerText.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <utility>
#include <vector>

#include "formats/WordLinks.h"
#include "mainwindow/MainTexts.h"
#include "store/BZip2Block.h"
#include "widgets/RichEdit.h"

namespace tudien {

QString ShowAnswerText(QTextEdit& scratch, TDictionary& dict, int entry) {
  // Clearing first means a reason is never returned with an earlier entry's text still in the
  // edit.
  scratch.clear();
  QString why;
  try {
    const char* text = nullptr;
    switch (dict.ReadEntryTextState(entry, text)) {
      case TTextState::Text:
      // None takes the same rendering path as Text, with whatever pointer the read left.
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
  // Clears whatever was put in the edit, so the caller shows only the reason.
  scratch.clear();
  return why;
}

void ShowWordLinks(QTextDocument& doc, int from, int to) {
  QTextCharFormat link;
  link.setForeground(QGuiApplication::palette().color(QPalette::Link));
  link.setFontUnderline(true);
  // Found first and marked after: a format changed splits and joins the fragments.
  std::vector<std::pair<int, int>> links;
  // The walk starts at the block holding `from` and stops at the first block starting at or after
  // `to`, so a block that crosses `to` is marked whole.
  for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() < to; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Only anchors that WordOfLink accepts are marked, so web links keep the format they already
      // have.
      if (fragment.isValid() && fragment.charFormat().isAnchor() &&
          formats::WordOfLink(fragment.charFormat().anchorHref().toStdString()))
        links.emplace_back(fragment.position(), fragment.position() + fragment.length());
    }
  for (const auto& [start, end] : links) {
    QTextCursor part(&doc);
    part.setPosition(start);
    part.setPosition(end, QTextCursor::KeepAnchor);
    // Merging changes only the colour and underline and leaves the anchor and its href on the
    // text.
    part.mergeCharFormat(link);
  }
}


}  // namespace tudien
