// The entry editor: a text edit that loads and saves rich text through the document
// model, shows the legacy font names in fonts that exist, and offers find, replace,
// search again and printing.
#pragma once

#include <QTextCharFormat>
#include <QTextEdit>
#include <functional>
#include <string>
#include <string_view>

#include "rtf/RtfDocument.h"

class QTextDocument;

namespace tudien {

class TRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit TRichEdit(QWidget* parent = nullptr);

  // Replaces the content; the editor is then not modified.
  void LoadRtf(std::string_view bytes);
  void LoadPlainText(const QString& text);
  // The whole content as a rich text document; in the capped view, the stored text as it
  // was.
  std::string SaveRtf() const;

  // An entry past what the editor lays out formatted (RtfLimits.h) is shown in part as
  // plain text with a note: the capped view. It stays read-only, and saving gives back
  // the stored text, so that nothing of the entry is lost. Ending it restores the
  // read-only state from before.
  void BeginCappedView(std::string storedText);
  void EndCappedView();
  bool CappedView() const { return FCappedView; }

  bool Modified() const;
  // Unmodified is the text as it stands: undoing back to it is no change, whether or not
  // the editor counted as modified before.
  void SetModified(bool modified);
  // The text as it stands is the loaded one: no steps to undo or redo, and unmodified.
  void MarkLoaded();

  // What text of a format shows in: the family it names, as the entry holds it (the
  // editor's own font's family for text that names none), and the size it is drawn in,
  // in points.
  QString FamilyOf(const QTextCharFormat& format) const;
  double PointSizeOf(const QTextCharFormat& format) const;

  // The paragraph at the caret, in points, the way the ruler sees it: First is where the
  // first line starts, Left where the other lines start relative to it, Right the
  // indent from the right edge.
  struct TParagraphIndents {
    int First = 0, Left = 0, Right = 0;
  };
  TParagraphIndents ParagraphIndents() const;
  void SetParagraphIndents(const TParagraphIndents& indents);
  // 0 left, 1 right, 2 centre, 3 justified.
  int ParagraphAlignment() const;
  void SetParagraphAlignment(int alignment);
  // Merges the format into the selection, or into what is typed next without one; a
  // bulleted paragraph's first line then keeps room for its bullet in the new size.
  void MergeFormat(const QTextCharFormat& format);
  bool ParagraphBullet() const;
  // Bullets push the other lines at least 10 points in; taking them away sets that to 0.
  void SetParagraphBullet(bool bullet);

  // Lines are the document's paragraphs, from 0, as the go-to-line command counts them.
  int LineFromChar(int position) const;
  // Position of the first character of a line; -1 for a line past the last. A negative
  // line means the caret's line.
  int LineIndex(int line) const;

  // Find and replace: the dialogs start with the selection when it is one line, else
  // with the previous search text.
  void ShowFindDialog();
  void ShowReplaceDialog();
  // Repeats the last search; false when there was none or nothing more was found.
  bool SearchAgain();
  bool Find(const QString& text, QTextDocument::FindFlags flags);
  int ReplaceAll(const QString& text, const QString& with, QTextDocument::FindFlags flags);
  const QString& LastSearch() const { return FLastSearch; }

  // Print dialog, then the whole content on the chosen printer.
  void Print();

  // Which links the editor follows: those the predicate accepts show as links and, on a
  // click that selects nothing, are given to LinkFollowed. Others are text.
  void SetFollowedLinks(std::function<bool(const QString&)> follows);
  bool FollowsLink(const QString& href) const { return FFollows && !href.isEmpty() && FFollows(href); }

 signals:
  void LinkFollowed(const QString& href);

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString InitialSearchText() const;
  // The document's default font: the editor's font in a face that covers Vietnamese, at
  // the whole number of points nearest its size, a size that rich text holds exactly.
  void ApplyDefaultFont();

  // The link under a pointer, when it is one to follow.
  QString FollowedLinkAt(const QPoint& pos) const;

  std::function<bool(const QString&)> FFollows;
  QString FPressedLink;
  QString FLastSearch;
  QTextDocument::FindFlags FLastFlags;
  bool FCappedView = false;
  bool FReadOnlyBeforeCap = false;
  std::string FStoredText;
};

// An entry's stored text as the entry view shows it: rich text as it is, marked text
// rendered when the dictionary says so, else as plain text. A null text clears. Past the
// limits of RtfLimits.h, formatted up to the first paragraph that breaks one and the rest
// as plain text in short lines, after a note; a TRichEdit shows that in its capped view.
void ShowEntryText(QTextEdit& editor, const char* text, bool formated);

// A format that names a font family and shows it in the face that VietnameseFace
// (FontsFolder.h) chooses; FormatFamily gives back the name, not the face, until the
// format is given another family.
QTextCharFormat FamilyFormat(const QString& family);
QString FormatFamily(const QTextCharFormat& format);

// The model and Qt's document, both ways: a model put into a document and read back is
// the same model. Text that names no font or size is in the document's default font.
void DocumentFromModel(const rtf::TDocument& model, QTextDocument& document);
rtf::TDocument ModelFromDocument(const QTextDocument& document);

}  // namespace tudien
