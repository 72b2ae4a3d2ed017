#include "widgets/RichEdit.h"

#include "rtf/RtfLimits.h"
#include "vietnamese/MarkedText.h"
#include "vietnamese/Unicode.h"
#include "widgets/ScreenFit.h"
#include "widgets/FontsFolder.h"
#include "widgets/VniText.h"
#include "widgets/WidgetTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tudien {
namespace {

// Measures the model keeps exactly, beside the pixels the document lays out with.
enum TProperty {
  TwipsLeft = QTextFormat::UserProperty + 1,
  TwipsFirst,
  TwipsRight,
  TwipsBefore,
  TwipsAfter,
  SymbolFont,
  HalfPoints,
  NamedFamily,  // the family the entry names, where another face draws it...
  ShownFace,    // ... and that face: the name holds as long as the face is still this one
  ShownFirst,   // a bulleted paragraph's first line, in pixels, as TwipsFirst showed it
};

constexpr double TwipsPerPixel = 15.0;  // 20 twips a point, 4/3 pixels a point

double Pixels(int twips) { return twips / TwipsPerPixel; }

int Twips(const QTextFormat& f, int property, double pixels) {
  // The stored twips hold as long as the pixels still say the same.
  if (f.hasProperty(property)) {
    int twips = f.intProperty(property);
    if (std::abs(Pixels(twips) - pixels) < 0.01) return twips;
  }
  return static_cast<int>(std::lround(pixels * TwipsPerPixel));
}

QString ToQString(std::u32string_view s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

// A font's size in points; for one given in pixels, as the window's fonts are, at the
// device's resolution.
double PointsOf(const QFont& font, const QPaintDevice* device) {
  if (font.pointSizeF() > 0) return font.pointSizeF();
  const int dpi = device ? device->logicalDpiY() : 96;
  return font.pixelSize() > 0 && dpi > 0 ? font.pixelSize() * 72.0 / dpi : 0;
}

QColor ToQColor(const rtf::TColor& c) { return QColor(c.Red, c.Green, c.Blue); }
rtf::TColor ToColor(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue())};
}

QTextCharFormat CharFormatOf(const rtf::TCharFormat& f) {
  QTextCharFormat c;
  if (!f.FontName.empty()) c = FamilyFormat(QString::fromStdString(f.FontName));
  c.setProperty(SymbolFont, f.SymbolFont);
  c.setProperty(HalfPoints, f.SizeHalfPoints);
  c.setFontPointSize(f.SizeHalfPoints / 2.0);
  c.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
  c.setFontItalic(f.Italic);
  c.setFontUnderline(f.Underline);
  c.setFontStrikeOut(f.Strike);
  if (f.Color) c.setForeground(ToQColor(*f.Color));
  if (f.Highlight) c.setBackground(ToQColor(*f.Highlight));
  if (!f.Link.empty()) {
    c.setAnchor(true);
    c.setAnchorHref(QString::fromStdString(f.Link));
  }
  return c;
}

// `defaultPoints`: the size of text that names none, the document's default font's.
rtf::TCharFormat ModelFormatOf(const QTextCharFormat& c, double defaultPoints) {
  rtf::TCharFormat f;
  const QString family = FormatFamily(c);
  if (!family.isEmpty()) f.FontName = family.toStdString();
  f.SymbolFont = c.boolProperty(SymbolFont);
  double points = c.fontPointSize() > 0 ? c.fontPointSize() : defaultPoints;
  int half = points > 0 ? static_cast<int>(std::lround(points * 2)) : 24;
  if (c.hasProperty(HalfPoints) && c.intProperty(HalfPoints) / 2.0 == points) half = c.intProperty(HalfPoints);
  f.SizeHalfPoints = half;
  f.Bold = c.fontWeight() >= QFont::DemiBold;
  f.Italic = c.fontItalic();
  f.Underline = c.fontUnderline();
  f.Strike = c.fontStrikeOut();
  if (c.hasProperty(QTextFormat::ForegroundBrush)) f.Color = ToColor(c.foreground().color());
  if (c.hasProperty(QTextFormat::BackgroundBrush)) f.Highlight = ToColor(c.background().color());
  if (c.isAnchor()) f.Link = c.anchorHref().toStdString();
  return f;
}

QTextBlockFormat BlockFormatOf(const rtf::TParagraph& p) {
  QTextBlockFormat b;
  switch (p.Alignment) {
    case rtf::TAlignment::Left: b.setAlignment(Qt::AlignLeft); break;
    case rtf::TAlignment::Center: b.setAlignment(Qt::AlignHCenter); break;
    case rtf::TAlignment::Right: b.setAlignment(Qt::AlignRight); break;
    case rtf::TAlignment::Justify: b.setAlignment(Qt::AlignJustify); break;
  }
  b.setLeftMargin(Pixels(p.LeftIndent));
  b.setTextIndent(Pixels(p.FirstIndent));
  b.setRightMargin(Pixels(p.RightIndent));
  b.setTopMargin(Pixels(p.SpaceBefore));
  b.setBottomMargin(Pixels(p.SpaceAfter));
  b.setProperty(TwipsLeft, p.LeftIndent);
  b.setProperty(TwipsFirst, p.FirstIndent);
  b.setProperty(TwipsRight, p.RightIndent);
  b.setProperty(TwipsBefore, p.SpaceBefore);
  b.setProperty(TwipsAfter, p.SpaceAfter);
  return b;
}

rtf::TAlignment AlignmentOf(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return rtf::TAlignment::Center;
  if (a & Qt::AlignRight) return rtf::TAlignment::Right;
  if (a & Qt::AlignJustify) return rtf::TAlignment::Justify;
  return rtf::TAlignment::Left;
}

// A bulleted paragraph's bullet stands at its first indent and its first line's text
// at the left indent, as in the rich text it came from; where the hanging indent is
// narrower than the bullet, the text follows the bullet. The layout draws the bullet
// just before the first line's text: the line begins the bullet's room past where the
// bullet stands, and never so far left that the bullet leaves the page.
double BulletRoom(const QFont& font) {
  const QFontMetrics metrics(font);
  // A space and a disc a third of the line high, as the layout draws it, and a pixel
  // for its smoothed edge.
  return metrics.horizontalAdvance(QLatin1Char(' ')) + metrics.lineSpacing() / 3 + 1;
}

QFont BlockFont(const QTextBlock& block) {
  return QTextCursor(block).charFormat().font().resolve(block.document()->defaultFont());
}

// The first indent of a block in twips: the stored value while the pixels still say
// what it was shown as.
int FirstIndentTwips(const QTextBlock& block) {
  const QTextBlockFormat b = block.blockFormat();
  if (block.textList() && b.hasProperty(ShownFirst) && b.hasProperty(TwipsFirst) &&
      std::abs(b.doubleProperty(ShownFirst) - b.textIndent()) < 0.01)
    return b.intProperty(TwipsFirst);
  return Twips(b, TwipsFirst, b.textIndent());
}

// Shows a block's stored indents: a bulleted block's first line past its bullet, any
// other as its twips say.
void ShowIndents(const QTextBlock& block) {
  QTextBlockFormat b = block.blockFormat();
  const int first = b.hasProperty(TwipsFirst) ? b.intProperty(TwipsFirst) : Twips(b, TwipsFirst, b.textIndent());
  double shown = Pixels(first);
  if (block.textList()) {
    const double room = BulletRoom(BlockFont(block));
    shown = std::max({0.0, shown + room, room - b.leftMargin()});
    b.setProperty(ShownFirst, shown);
  } else {
    b.clearProperty(ShownFirst);
  }
  b.setProperty(TwipsFirst, first);
  b.setTextIndent(shown);
  if (b != block.blockFormat()) QTextCursor(block).setBlockFormat(b);
}

// Bullets the model holds, as the editor draws them: a disc, with no indent of the
// list's own, since the paragraph's indents place it.
QTextListFormat BulletListFormat() {
  QTextListFormat lf;
  lf.setStyle(QTextListFormat::ListDisc);
  lf.setIndent(0);
  return lf;
}

// The first `count` paragraphs of a model at the cursor, which is at the end of the
// document; `first`: its block is the document's empty first block, to be used.
void InsertModel(QTextCursor& cursor, const rtf::TDocument& model, std::size_t count, bool first) {
  // Consecutive bulleted paragraphs are the items of one list, which is known by its
  // index: the document deletes a list as soon as it has no item, so a pointer kept
  // across format changes may be left to a list that is gone.
  int listIndex = -1;
  // Runs mostly share their formats with the run before: one conversion for them all.
  const rtf::TCharFormat* lastFormat = nullptr;
  QTextCharFormat lastCharFormat;
  auto charFormat = [&](const rtf::TCharFormat& f) -> const QTextCharFormat& {
    if (!lastFormat || !(*lastFormat == f)) {
      lastCharFormat = CharFormatOf(f);
      lastFormat = &f;
    }
    return lastCharFormat;
  };
  for (std::size_t i = 0; i < count && i < model.Paragraphs.size(); ++i) {
    const rtf::TParagraph& p = model.Paragraphs[i];
    const QTextBlockFormat block = BlockFormatOf(p);
    if (first)
      cursor.setBlockFormat(block);
    else
      cursor.insertBlock(block, p.Runs.empty() ? QTextCharFormat() : charFormat(p.Runs.front().Format));
    first = false;
    if (p.Bullet) {
      auto* list = listIndex >= 0 ? qobject_cast<QTextList*>(cursor.document()->object(listIndex)) : nullptr;
      if (list)
        list->add(cursor.block());
      else
        listIndex = cursor.createList(BulletListFormat())->objectIndex();
    } else {
      listIndex = -1;
    }
    if (!p.Runs.empty()) cursor.setBlockCharFormat(charFormat(p.Runs.front().Format));
    for (const rtf::TRun& r : p.Runs) cursor.insertText(ToQString(r.Text), charFormat(r.Format));
    if (p.Bullet) ShowIndents(cursor.block());
  }
}

QTextCharFormat NoteFormat() {
  QTextCharFormat f;
  f.setFontItalic(true);
  f.setForeground(QColor(0x80, 0x30, 0x00));
  return f;
}

// The capped view's content: the note, the formatted start, the rest in short lines, and
// a last note when the text does not fit.
void ShowCapped(QTextDocument& document, const char* note, const rtf::TDocument* model, std::size_t formatted,
                const rtf::TDisplayText& rest) {
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  cursor.insertText(QString::fromUtf8(note), NoteFormat());
  if (model) InsertModel(cursor, *model, formatted, false);
  if (!rest.Text.empty()) {
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(ToQString(rest.Text), QTextCharFormat());
  }
  if (rest.Cut || (model && model->Truncated)) {
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QString::fromUtf8(CutEntryNote), NoteFormat());
  }
  cursor.endEditBlock();
}

// Each returns whether the text went to the capped view.
bool ShowModel(QTextEdit& editor, const rtf::TDocument& model) {
  const rtf::TLayoutPlan plan = rtf::PlanLayout(model);
  if (!plan.Problem) {
    DocumentFromModel(model, *editor.document());
    return false;
  }
  const rtf::TDisplayText rest =
      rtf::DisplayText(model, plan.FormattedParagraphs, rtf::MaxShownCharacters - plan.FormattedCharacters);
  ShowCapped(*editor.document(), CappedRichNote, &model, plan.FormattedParagraphs, rest);
  return true;
}

bool ShowPlain(QTextEdit& editor, const std::u32string& text) {
  if (!rtf::PlainLayoutProblem(text)) {
    editor.setPlainText(ToQString(text));
    return false;
  }
  ShowCapped(*editor.document(), CappedPlainNote, nullptr, 0, rtf::DisplayText(text));
  return true;
}

// Web addresses show as links, as the rich edit's detection showed them: on screen only,
// while the text and its formats stay as they are, so that nothing of it is saved.
class TLinkHighlighter : public QSyntaxHighlighter {
 public:
  explicit TLinkHighlighter(QTextEdit* editor) : QSyntaxHighlighter(editor->document()), Editor(editor) {}

 protected:
  void highlightBlock(const QString& text) override {
    ShowFollowedLinks();
    // Most paragraphs hold none: a look for the marks of one before the pattern.
    if (!text.contains(QLatin1Char(':')) && !text.contains(QLatin1String("www."), Qt::CaseInsensitive)) return;
    static const QRegularExpression address(
        QStringLiteral("\\b((?:https?|ftp|file|gopher|nntp|telnet|wais|prospero)://|(?:mailto|news):|www\\.)"
                       "[^\\s<>\"]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = QStringLiteral(".,;:!?'\")]}");
    QTextCharFormat link;
    link.setForeground(Editor->palette().color(QPalette::Link));
    link.setFontUnderline(true);
    // Each address is a format range of its own, which the layout pays for as for a run:
    // no more of them in a paragraph than the editor formats runs.
    std::size_t shown = 0;
    for (auto it = address.globalMatch(text); it.hasNext() && shown < rtf::MaxFormattedParagraphRuns;) {
      const QRegularExpressionMatch m = it.next();
      qsizetype length = m.capturedLength();
      // The sentence's punctuation after an address is not part of it.
      while (length > 0 && trailing.contains(text.at(m.capturedStart() + length - 1))) --length;
      if (length > m.capturedLength(1)) {
        setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(length), link);
        ++shown;
      }
    }
  }

 private:
  // The links the editor follows look like links, as web addresses do.
  void ShowFollowedLinks() {
    auto* rich = qobject_cast<TRichEdit*>(Editor);
    if (!rich) return;
    const QTextBlock block = currentBlock();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !rich->FollowsLink(fragment.charFormat().anchorHref())) continue;
      QTextCharFormat link;
      link.setForeground(Editor->palette().color(QPalette::Link));
      link.setFontUnderline(true);
      setFormat(fragment.position() - block.position(), fragment.length(), link);
    }
  }

  QTextEdit* Editor;
};

}  // namespace

QTextCharFormat FamilyFormat(const QString& family) {
  QTextCharFormat c;
  const QString face = VietnameseFace(family);
  c.setFontFamilies(QStringList{face});
  c.setProperty(NamedFamily, family);
  c.setProperty(ShownFace, face);
  return c;
}

QString FormatFamily(const QTextCharFormat& format) {
  QStringList families = format.fontFamilies().toStringList();
  if (families.isEmpty()) families << format.stringProperty(QTextFormat::FontFamily);
  families.removeAll(QString());
  if (families.isEmpty()) return {};
  if (format.hasProperty(NamedFamily) && format.stringProperty(ShownFace) == families.front())
    return format.stringProperty(NamedFamily);
  return families.front();
}

void DocumentFromModel(const rtf::TDocument& model, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  InsertModel(cursor, model, model.Paragraphs.size(), true);
  cursor.endEditBlock();
}

rtf::TDocument ModelFromDocument(const QTextDocument& document) {
  rtf::TDocument model;
  const double defaultPoints = PointsOf(document.defaultFont(), nullptr);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    rtf::TParagraph p;
    const QTextBlockFormat b = block.blockFormat();
    p.Alignment = AlignmentOf(b.alignment());
    p.LeftIndent = Twips(b, TwipsLeft, b.leftMargin());
    p.FirstIndent = FirstIndentTwips(block);
    p.RightIndent = Twips(b, TwipsRight, b.rightMargin());
    p.SpaceBefore = Twips(b, TwipsBefore, b.topMargin());
    p.SpaceAfter = Twips(b, TwipsAfter, b.bottomMargin());
    p.Bullet = block.textList() != nullptr;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.length() == 0) continue;
      rtf::TRun run;
      run.Text = fragment.text().toStdU32String();
      run.Format = ModelFormatOf(fragment.charFormat(), defaultPoints);
      if (!p.Runs.empty() && p.Runs.back().Format == run.Format)
        p.Runs.back().Text += run.Text;
      else
        p.Runs.push_back(std::move(run));
    }
    model.Paragraphs.push_back(std::move(p));
  }
  return model;
}

void ShowEntryText(QTextEdit& editor, const char* text, bool formated) {
  auto* rich = qobject_cast<TRichEdit*>(&editor);
  if (rich) rich->EndCappedView();
  editor.clear();
  // Clearing keeps the format at the caret, which plain text would take on: the last
  // entry's colour and font.
  editor.setCurrentCharFormat(QTextCharFormat());
  if (!text) return;
  const std::string_view stored(text);
  bool capped = false;
  if (rtf::IsRtf(stored))
    capped = ShowModel(editor, rtf::ReadRtf(stored));
  else if (formated)
    capped = ShowModel(editor, rtf::ReadRtf(RenderMarkedText(stored)));
  else {
    // Empty lines before the text (dictd's texts after their headword line) only push
    // it down.
    std::u32string plain = OneByteToUnicode(stored);
    plain.erase(0, std::min(plain.find_first_not_of(U"\r\n"), plain.size()));
    capped = ShowPlain(editor, plain);
  }
  if (capped && rich) rich->BeginCappedView(std::string(stored));
}

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(true);
  setTabChangesFocus(false);
  ApplyDefaultFont();
  new TLinkHighlighter(this);
}

void TRichEdit::ApplyDefaultFont() {
  QFont f = font();
  const double points = PointsOf(f, this);
  f.setFamilies(QStringList{VietnameseFace(f.family())});
  if (points > 0) f.setPointSize(std::max(1, static_cast<int>(std::lround(points))));
  document()->setDefaultFont(f);
}

QString TRichEdit::FamilyOf(const QTextCharFormat& format) const {
  const QString family = FormatFamily(format);
  return family.isEmpty() ? font().family() : family;
}

double TRichEdit::PointSizeOf(const QTextCharFormat& format) const {
  if (format.fontPointSize() > 0) return format.fontPointSize();
  const int pixels = format.intProperty(QTextFormat::FontPixelSize);
  if (pixels > 0 && logicalDpiY() > 0) return pixels * 72.0 / logicalDpiY();
  return PointsOf(document()->defaultFont(), this);
}

void TRichEdit::LoadRtf(std::string_view bytes) {
  EndCappedView();
  if (ShowModel(*this, rtf::ReadRtf(bytes))) BeginCappedView(std::string(bytes));
  MarkLoaded();
}

void TRichEdit::LoadPlainText(const QString& text) {
  EndCappedView();
  setCurrentCharFormat(QTextCharFormat());
  setPlainText(text);
  MarkLoaded();
}

std::string TRichEdit::SaveRtf() const {
  if (FCappedView) return FStoredText;
  return rtf::WriteRtf(ModelFromDocument(*document()));
}

void TRichEdit::BeginCappedView(std::string storedText) {
  if (!FCappedView) FReadOnlyBeforeCap = isReadOnly();
  FCappedView = true;
  FStoredText = std::move(storedText);
  setReadOnly(true);
}

void TRichEdit::EndCappedView() {
  if (!FCappedView) return;
  FCappedView = false;
  std::string().swap(FStoredText);
  setReadOnly(FReadOnlyBeforeCap);
}

void TRichEdit::SetFollowedLinks(std::function<bool(const QString&)> follows) {
  FFollows = std::move(follows);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
}

QString TRichEdit::FollowedLinkAt(const QPoint& pos) const {
  const QString href = anchorAt(pos);
  return FollowsLink(href) ? href : QString();
}

void TRichEdit::mousePressEvent(QMouseEvent* event) {
  FPressedLink = event->button() == Qt::LeftButton ? FollowedLinkAt(event->pos()) : QString();
  QTextEdit::mousePressEvent(event);
}

void TRichEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  if (!FFollows) return;
  const bool overLink = !FollowedLinkAt(event->pos()).isEmpty();
  viewport()->setCursor(overLink ? Qt::PointingHandCursor : isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void TRichEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  // A press and a release on the same link, not a selection dragged across it.
  const QString pressed = std::exchange(FPressedLink, QString());
  if (event->button() != Qt::LeftButton || pressed.isEmpty() || textCursor().hasSelection()) return;
  if (FollowedLinkAt(event->pos()) == pressed) emit LinkFollowed(pressed);
}

void TRichEdit::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) ApplyDefaultFont();
  // The edit command too: what the capped view shows is not the entry as stored.
  if (event->type() == QEvent::ReadOnlyChange && FCappedView && !isReadOnly()) setReadOnly(true);
}

bool TRichEdit::Modified() const { return document()->isModified(); }
void TRichEdit::SetModified(bool modified) {
  QTextDocument* doc = document();
  if (modified || doc->isModified()) {
    doc->setModified(modified);
    return;
  }
  // The document moves its unmodified point only when the flag changes: an unmodified
  // document whose undo steps were cleared would keep a point that is gone, and undoing
  // back to this text would not count as unmodified. Set and cleared unseen, as the flag
  // ends as it was.
  const QSignalBlocker quiet(doc);
  doc->setModified(true);
  doc->setModified(false);
}

void TRichEdit::MarkLoaded() {
  document()->clearUndoRedoStacks();
  SetModified(false);
}

TRichEdit::TParagraphIndents TRichEdit::ParagraphIndents() const {
  const QTextBlock block = textCursor().block();
  const QTextBlockFormat b = block.blockFormat();
  const int li = Twips(b, TwipsLeft, b.leftMargin());
  const int fi = FirstIndentTwips(block);
  const int ri = Twips(b, TwipsRight, b.rightMargin());
  return {(li + fi) / 20, -fi / 20, ri / 20};
}

namespace {

// The blocks that a cursor's selection touches, or the block at the caret.
std::vector<QTextBlock> BlocksOf(const QTextCursor& cursor) {
  std::vector<QTextBlock> blocks;
  const QTextDocument* document = cursor.document();
  const QTextBlock last = document->findBlock(cursor.selectionEnd());
  for (QTextBlock b = document->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
    blocks.push_back(b);
    if (b == last) break;
  }
  return blocks;
}

}  // namespace

void TRichEdit::SetParagraphIndents(const TParagraphIndents& indents) {
  const int li = (indents.First + indents.Left) * 20, fi = -indents.Left * 20, ri = indents.Right * 20;
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  for (const QTextBlock& block : BlocksOf(cursor)) {
    QTextBlockFormat b = block.blockFormat();
    b.setLeftMargin(Pixels(li));
    b.setTextIndent(Pixels(fi));
    b.setRightMargin(Pixels(ri));
    b.setProperty(TwipsLeft, li);
    b.setProperty(TwipsFirst, fi);
    b.setProperty(TwipsRight, ri);
    QTextCursor(block).setBlockFormat(b);
    ShowIndents(block);
  }
  cursor.endEditBlock();
}

int TRichEdit::ParagraphAlignment() const {
  switch (AlignmentOf(textCursor().blockFormat().alignment())) {
    case rtf::TAlignment::Left: return 0;
    case rtf::TAlignment::Right: return 1;
    case rtf::TAlignment::Center: return 2;
    case rtf::TAlignment::Justify: return 3;
  }
  return 0;
}

void TRichEdit::SetParagraphAlignment(int alignment) {
  static const Qt::Alignment Values[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
  if (alignment < 0 || alignment > 3) return;
  QTextBlockFormat b;
  b.setAlignment(Values[alignment]);
  textCursor().mergeBlockFormat(b);
}

void TRichEdit::MergeFormat(const QTextCharFormat& format) {
  QTextCursor cursor = textCursor();
  std::vector<QTextBlock> bulleted;
  if (cursor.hasSelection())
    for (const QTextBlock& block : BlocksOf(cursor))
      if (block.textList()) bulleted.push_back(block);
  if (bulleted.empty()) {
    mergeCurrentCharFormat(format);
    return;
  }
  cursor.beginEditBlock();
  mergeCurrentCharFormat(format);
  for (const QTextBlock& block : bulleted) ShowIndents(block);
  cursor.endEditBlock();
}

bool TRichEdit::ParagraphBullet() const { return textCursor().currentList() != nullptr; }

void TRichEdit::SetParagraphBullet(bool bullet) {
  QTextCursor cursor = textCursor();
  TParagraphIndents indents = ParagraphIndents();
  cursor.beginEditBlock();
  if (bullet && !cursor.currentList()) {
    cursor.createList(BulletListFormat());
    indents.Left = std::max(indents.Left, 10);
  } else if (!bullet) {
    // Every paragraph of the selection, not only the caret's.
    for (const QTextBlock& block : BlocksOf(cursor))
      if (QTextList* list = block.textList()) list->remove(block);
    indents.Left = 0;
  }
  SetParagraphIndents(indents);
  cursor.endEditBlock();
}

int TRichEdit::LineFromChar(int position) const {
  QTextBlock block = document()->findBlock(position);
  return block.isValid() ? block.blockNumber() : -1;
}

int TRichEdit::LineIndex(int line) const {
  if (line < 0) line = LineFromChar(textCursor().position());
  QTextBlock block = document()->findBlockByNumber(line);
  return block.isValid() ? block.position() : -1;
}

QString TRichEdit::InitialSearchText() const {
  QString selected = textCursor().selectedText();
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) && !selected.contains(QChar::LineSeparator))
    return selected;
  return FLastSearch;
}

bool TRichEdit::Find(const QString& text, QTextDocument::FindFlags flags) {
  FLastSearch = text;
  FLastFlags = flags;
  if (text.isEmpty()) return false;
  return QTextEdit::find(text, flags);
}

bool TRichEdit::SearchAgain() { return !FLastSearch.isEmpty() && QTextEdit::find(FLastSearch, FLastFlags); }

int TRichEdit::ReplaceAll(const QString& text, const QString& with, QTextDocument::FindFlags flags) {
  if (text.isEmpty()) return 0;
  FLastSearch = text;
  FLastFlags = flags;
  int count = 0;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (QTextCursor found = document()->find(text, 0, flags & ~QTextDocument::FindBackward); !found.isNull();
       found = document()->find(text, found, flags & ~QTextDocument::FindBackward)) {
    found.insertText(with);
    ++count;
  }
  cursor.endEditBlock();
  return count;
}

namespace {

// The find dialog and the replace dialog share their look: what to find, the options,
// and the buttons down the right side.
class TFindDialog : public QDialog {
 public:
  TFindDialog(TRichEdit* editor, bool replace) : QDialog(editor), Editor(editor) {
    setObjectName(replace ? "ReplaceDialog" : "FindDialog");
    setWindowTitle(replace ? tr("Replace") : tr("Find"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    auto* whatLabel = new QLabel(tr("Fi&nd what:"), this);
    grid->addWidget(whatLabel, 0, 0);
    What = new QLineEdit(this);
    What->setObjectName("FindText");
    whatLabel->setBuddy(What);  // the letter goes to the box, and the label shows no ampersand
    grid->addWidget(What, 0, 1);
    if (replace) {
      auto* withLabel = new QLabel(tr("Re&place with:"), this);
      grid->addWidget(withLabel, 1, 0);
      With = new QLineEdit(this);
      With->setObjectName("ReplaceText");
      withLabel->setBuddy(With);
      grid->addWidget(With, 1, 1);
    }
    Case = new QCheckBox(tr("Match &case"), this);
    Whole = new QCheckBox(tr("Match &whole word only"), this);
    grid->addWidget(Whole, 2, 0, 1, 2);
    grid->addWidget(Case, 3, 0, 1, 2);
    if (!replace) {
      Up = new QCheckBox(tr("Search &up"), this);
      grid->addWidget(Up, 4, 0, 1, 2);
    }
    auto* buttons = new QVBoxLayout;
    auto* next = new QPushButton(tr("&Find Next"), this);
    next->setObjectName("FindNext");
    next->setDefault(true);
    buttons->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    if (replace) {
      auto* one = new QPushButton(tr("&Replace"), this);
      one->setObjectName("Replace");
      auto* all = new QPushButton(tr("Replace &All"), this);
      all->setObjectName("ReplaceAll");
      buttons->addWidget(one);
      buttons->addWidget(all);
      connect(one, &QPushButton::clicked, this, [this] {
        QTextCursor c = Editor->textCursor();
        if (c.hasSelection() && QString::compare(c.selectedText(), What->text(), CaseSensitivity()) == 0)
          c.insertText(With->text());
        FindNext();
      });
      connect(all, &QPushButton::clicked, this, [this] { Editor->ReplaceAll(What->text(), With->text(), Flags()); });
    }
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("Cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);
    // Says when nothing more is found, so that a silent Find Next is not taken for a fault.
    Status = new QLabel(this);
    Status->setObjectName("FindStatus");
    grid->addWidget(Status, 5, 0, 1, 3);
    connect(What, &QLineEdit::textChanged, Status, &QLabel::clear);
  }

  QLineEdit* What;
  QLineEdit* With = nullptr;

 private:
  void FindNext() {
    const bool found = Editor->Find(What->text(), Flags());
    Status->setText(found || What->text().isEmpty() ? QString()
                                                    : QString::fromUtf8(SearchNotFoundFormat).arg(What->text()));
  }
  Qt::CaseSensitivity CaseSensitivity() const { return Case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive; }
  QTextDocument::FindFlags Flags() const {
    QTextDocument::FindFlags f;
    if (Case->isChecked()) f |= QTextDocument::FindCaseSensitively;
    if (Whole->isChecked()) f |= QTextDocument::FindWholeWords;
    if (Up && Up->isChecked()) f |= QTextDocument::FindBackward;
    return f;
  }

  TRichEdit* Editor;
  QCheckBox* Case;
  QCheckBox* Whole;
  QCheckBox* Up = nullptr;
  QLabel* Status;
};

}  // namespace

void TRichEdit::ShowFindDialog() {
  auto* d = new TFindDialog(this, false);
  d->What->setText(InitialSearchText());
  // Beside the window, so that what it finds stays in sight.
  d->adjustSize();
  ShowBeside(d, this);
}

void TRichEdit::ShowReplaceDialog() {
  auto* d = new TFindDialog(this, true);
  d->What->setText(InitialSearchText());
  // Beside the window, so that what it finds stays in sight.
  d->adjustSize();
  ShowBeside(d, this);
}

void TRichEdit::Print() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) document()->print(&printer);
}

}  // namespace tudien
