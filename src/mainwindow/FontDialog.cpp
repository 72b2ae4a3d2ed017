/*
 * Builds the font dialog as three columns, family, style and size, each an edit above a list, plus
 * strikeout and underline boxes and a sample line. Signal lambdas keep each edit and its list in
 * step. FUpdating is raised while code moves a list's selection, so the list's own handler does
 * not write back into the edit. Each family change refills the styles through FillStyles, which
 * then redraws the sample from CurrentFont. SetCurrentFont sets family, size and effects first and
 * picks the style last, because the style list depends on the family.
 */
#include "mainwindow/FontDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/FontsFolder.h"

namespace tudien {
namespace {

// Rich text keeps sizes in half points up to this many points.
constexpr int LargestSize = 1638;
// The sample grows with the size up to this many points, so that it stays readable.
constexpr int LargestSampleSize = 36;

// The styles of a family; a family that is not installed has those of the face that
// draws it.
QStringList StylesOf(const QString& family) {
  // Falls back to the styles of VietnameseFace(family), then to "Normal", so the result is never
  // empty.
  QStringList styles = QFontDatabase::styles(family);
  if (styles.isEmpty()) styles = QFontDatabase::styles(VietnameseFace(family));
  if (styles.isEmpty()) styles << QStringLiteral("Normal");
  return styles;
}

// Matches without regard to case, and oblique counts as italic: "Bold Oblique" gives true.
bool StyleIsItalic(const QString& style) {
  return style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
         style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
}

}  // namespace

TFontDialog::TFontDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FontDialog");
  setWindowTitle(tr("Font"));
  auto* grid = new QGridLayout;
  FamilyEdit = new QLineEdit(this);
  FamilyEdit->setObjectName("FamilyEdit");
  StyleEdit = new QLineEdit(this);
  StyleEdit->setObjectName("StyleEdit");
  StyleEdit->setReadOnly(true);
  SizeEdit = new QLineEdit(this);
  SizeEdit->setObjectName("SizeEdit");
  // Typed sizes run from 1 to LargestSize. The list offers only the standard sizes, but any whole
  // number in range can be typed.
  SizeEdit->setValidator(new QIntValidator(1, LargestSize, SizeEdit));
  FamilyList = new QListWidget(this);
  FamilyList->setObjectName("FamilyList");
  StyleList = new QListWidget(this);
  StyleList->setObjectName("StyleList");
  SizeList = new QListWidget(this);
  SizeList->setObjectName("SizeList");
  // The buddy takes the focus on the label's mnemonic. The style label points at StyleList because
  // StyleEdit is read-only.
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label(tr("&Font:"), FamilyEdit), 0, 0);
  grid->addWidget(label(tr("Font st&yle:"), StyleList), 0, 1);
  grid->addWidget(label(tr("&Size:"), SizeEdit), 0, 2);
  grid->addWidget(FamilyEdit, 1, 0);
  grid->addWidget(StyleEdit, 1, 1);
  grid->addWidget(SizeEdit, 1, 2);
  grid->addWidget(FamilyList, 2, 0);
  grid->addWidget(StyleList, 2, 1);
  grid->addWidget(SizeList, 2, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 1);

  // The families by the names that entries use, each once.
  FamilyList->addItems(InstalledFamilies());
  for (int size : QFontDatabase::standardSizes()) SizeList->addItem(QString::number(size));

  auto* effects = new QGroupBox(tr("Effects"), this);
  auto* effectsLayout = new QVBoxLayout(effects);
  Strikeout = new QCheckBox(tr("Stri&keout"), effects);
  Strikeout->setObjectName("Strikeout");
  Underline = new QCheckBox(tr("&Underline"), effects);
  Underline->setObjectName("Underline");
  effectsLayout->addWidget(Strikeout);
  effectsLayout->addWidget(Underline);
  effectsLayout->addStretch();
  auto* sampleBox = new QGroupBox(tr("Sample"), this);
  auto* sampleLayout = new QVBoxLayout(sampleBox);
  Sample = new QLineEdit(QString::fromUtf8("AaBbYyZz Ăă Ââ Êê Ôô Ơơ Ưư Đđ"), sampleBox);
  Sample->setObjectName("Sample");
  Sample->setReadOnly(true);
  Sample->setAlignment(Qt::AlignCenter);
  // A fixed height keeps the dialog's layout steady as the sample font grows up to
  // LargestSampleSize.
  Sample->setFixedHeight(QFontMetrics(font()).height() * 4);
  sampleLayout->addWidget(Sample);
  auto* lower = new QHBoxLayout;
  lower->addWidget(effects, 1);
  lower->addWidget(sampleBox, 3);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(lower);
  layout->addWidget(buttons);

  connect(FamilyList, &QListWidget::currentTextChanged, this, [this](const QString& family) {
    // An empty family comes from a cleared selection and is ignored. The current style name is
    // kept as the one wanted in the new family.
    if (FUpdating || family.isEmpty()) return;
    FamilyEdit->setText(family);
    FillStyles(StyleEdit->text());
  });
  // Typing shows the first family that begins so; the one typed whole is taken by its
  // own name.
  connect(FamilyEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString typed = text.trimmed();
    // Without FUpdating, selecting the match would replace the partly typed text with the full
    // name. For example, "ari" selects the first listed family beginning "Ari", and the edit keeps
    // "ari".
    FUpdating = true;
    QListWidgetItem* found = nullptr;
    for (int i = 0; i < FamilyList->count() && !typed.isEmpty() && !found; ++i)
      if (FamilyList->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) found = FamilyList->item(i);
    // With no match, nullptr clears the selection, so Family() returns the text as typed.
    FamilyList->setCurrentItem(found);
    if (found) FamilyList->scrollToItem(found);
    FUpdating = false;
    FillStyles(StyleEdit->text());
  });
  connect(StyleList, &QListWidget::currentTextChanged, this, [this](const QString& style) {
    if (FUpdating) return;
    StyleEdit->setText(style);
    UpdateSample();
  });
  connect(SizeList, &QListWidget::currentTextChanged, this, [this](const QString& size) {
    if (FUpdating || size.isEmpty()) return;
    SizeEdit->setText(size);
    UpdateSample();
  });
  connect(SizeEdit, &QLineEdit::textEdited, this, [this](const QString& size) {
    FUpdating = true;
    // The match must be exact. "12" selects the listed 12, while "13" clears the selection and
    // still goes to the sample.
    const auto found = SizeList->findItems(size, Qt::MatchExactly);
    SizeList->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    FUpdating = false;
    UpdateSample();
  });
  connect(Strikeout, &QCheckBox::toggled, this, &TFontDialog::UpdateSample);
  connect(Underline, &QCheckBox::toggled, this, &TFontDialog::UpdateSample);
  SetCurrentFont(font());
}

void TFontDialog::SetCurrentFont(const QFont& font) {
  // The first of families() wins, with family() as the fallback when that list is empty.
  const QString family = font.families().value(0, font.family());
  FUpdating = true;
  // MatchFixedString compares whole names without regard to case, so a found family shows in the
  // list's spelling.
  const auto found = FamilyList->findItems(family, Qt::MatchFixedString);
  FamilyList->setCurrentItem(found.isEmpty() ? nullptr : found.front());
  if (!found.isEmpty()) FamilyList->scrollToItem(found.front());
  FamilyEdit->setText(found.isEmpty() ? family : found.front()->text());
  int size = font.pointSize();
  // pointSize() is -1 for a font sized in pixels, so the point size is taken from the font as
  // resolved.
  if (size <= 0) size = QFontInfo(font).pointSize();
  // 2000 becomes 1638, and 0 becomes 1.
  SizeEdit->setText(QString::number(std::clamp(size, 1, LargestSize)));
  const auto sizes = SizeList->findItems(SizeEdit->text(), Qt::MatchExactly);
  SizeList->setCurrentItem(sizes.isEmpty() ? nullptr : sizes.front());
  Strikeout->setChecked(font.strikeOut());
  Underline->setChecked(font.underline());
  FUpdating = false;
  // styleString gives a name such as "Bold Italic", which FillStyles looks for in the new family's
  // styles.
  FillStyles(QFontDatabase::styleString(font));
}

QString TFontDialog::Family() const {
  // A family typed in part is the listed one it begins; any other as typed.
  const QString typed = FamilyEdit->text().trimmed();
  // With "ari" typed and "Arial" current, this returns "Arial". With "Foo" typed and no item
  // current, it returns "Foo".
  if (const QListWidgetItem* item = FamilyList->currentItem())
    if (!typed.isEmpty() && item->text().startsWith(typed, Qt::CaseInsensitive)) return item->text();
  return typed;
}

QFont TFontDialog::CurrentFont() const {
  const QString family = Family();
  // The same face StylesOf lists styles from, so the style name is looked up where it came from.
  const QString face = QFontDatabase::families().contains(family) ? family : VietnameseFace(family);
  const QString style = StyleEdit->text();
  // A style the face lacks gives no positive weight, so the font falls back to Normal.
  const int weight = QFontDatabase::weight(face, style);
  QFont f(family);
  f.setFamilies({family});
  f.setWeight(weight > 0 ? static_cast<QFont::Weight>(weight) : QFont::Normal);
  f.setItalic(StyleIsItalic(style));
  // An empty or unparsable size reads as 0 and becomes 1.
  f.setPointSize(std::clamp(SizeEdit->text().toInt(), 1, LargestSize));
  f.setStrikeOut(Strikeout->isChecked());
  f.setUnderline(Underline->isChecked());
  return f;
}

void TFontDialog::FillStyles(const QString& wanted) {
  const QString family = Family();
  const QStringList styles = StylesOf(family);
  // Clearing and refilling the list emits currentTextChanged. FUpdating stops those signals from
  // overwriting StyleEdit.
  FUpdating = true;
  StyleList->clear();
  StyleList->addItems(styles);
  // The style asked for, else the plainest one of its weight and slant (the shortest
  // name: "Book" rather than "Condensed"), else the first.
  const bool bold = wanted.contains(QLatin1String("Bold"), Qt::CaseInsensitive);
  const bool italic = StyleIsItalic(wanted);
  // The loop runs only when the wanted name is absent. For wanted "Bold Italic" among "Regular",
  // "Bold Oblique" and "Italic", only "Bold Oblique" is both bold and slanted, so it is picked.
  int row = styles.indexOf(wanted);
  for (int i = 0; i < styles.size() && styles.indexOf(wanted) < 0; ++i)
    if (styles[i].contains(QLatin1String("Bold"), Qt::CaseInsensitive) == bold && StyleIsItalic(styles[i]) == italic &&
        (row < 0 || styles[i].size() < styles[row].size()))
      row = i;
  // With no match, row stays -1 and becomes 0, the first style.
  StyleList->setCurrentRow(std::max(row, 0));
  // Set directly, because the guarded StyleList handler did not copy the name.
  StyleEdit->setText(StyleList->currentItem() ? StyleList->currentItem()->text() : QString());
  FUpdating = false;
  UpdateSample();
}

void TFontDialog::UpdateSample() {
  QFont f = CurrentFont();
  // As the editor draws it: in a face that covers Vietnamese.
  f.setFamilies({VietnameseFace(f.families().value(0))});
  // A 72-point choice shows at 36, while CurrentFont still reports 72.
  f.setPointSize(std::min(f.pointSize(), LargestSampleSize));
  Sample->setFont(f);
}

}  // namespace tudien
