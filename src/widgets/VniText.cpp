/*
 * Converts between Qt's Unicode strings and the one-byte and two-byte VNI codes through the
 * Unicode module, and guards line edits against text the one-byte code cannot hold. Text is
 * composed to NFC before encoding. TVniValidator uses QStringToVni or PasswordToVni, and on
 * refusal emits Refused, which Restrict shows as a tool tip below the edit. LookupWordOf and
 * ShownShort shorten text without splitting a surrogate pair.
 */
#include "widgets/VniText.h"

#include <QLineEdit>
#include <QToolTip>

#include "vietnamese/Unicode.h"

namespace tudien {

QString VniToQString(std::string_view oneByte) {
  std::u32string u = OneByteToUnicode(oneByte);
  return QString::fromUcs4(u.data(), static_cast<qsizetype>(u.size()));
}

QString TwoByteVniToQString(std::string_view twoByte) {
  std::u32string u = TwoByteToUnicode(twoByte);
  return QString::fromUcs4(u.data(), static_cast<qsizetype>(u.size()));
}

QString QuotedVni(std::string_view oneByte) { return "\"" + VniToQString(oneByte) + "\""; }

std::optional<std::string> QStringToVni(const QString& text, QString* unencodable) {
  TEncoded e = UnicodeToOneByte(text.normalized(QString::NormalizationForm_C).toStdU32String());
  if (e.Ok()) return std::move(e.Bytes);
  if (unencodable) *unencodable = QString::fromStdU32String(e.Unencodable);
  return std::nullopt;
}

std::optional<std::string> PasswordToVni(const QString& text, QString* unencodable) {
  std::string bytes;
  QString bad;
  for (char32_t c : text.normalized(QString::NormalizationForm_C).toStdU32String()) {
    // ASCII passes through byte for byte; any other character is encoded alone, so each
    // unencodable one is collected and the rest still encode.
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    TEncoded e = UnicodeToOneByte(std::u32string(1, c));
    if (e.Ok())
      bytes += e.Bytes;
    else
      bad += QString::fromStdU32String(e.Unencodable);
  }
  // A value comes back only when every character encoded.
  if (bad.isEmpty()) return bytes;
  if (unencodable) *unencodable = bad;
  return std::nullopt;
}

QString UnencodableMessage(const QString& characters) {
  return QObject::tr("\"%1\" cannot be written in the Vietnamese code of the dictionaries.").arg(characters);
}

QValidator::State TVniValidator::validate(QString& input, int&) const {
  QString bad;
  // Invalid makes the line edit refuse the change, so the edit keeps its previous text.
  if (FPassword ? PasswordToVni(input, &bad).has_value() : QStringToVni(input, &bad).has_value()) return Acceptable;
  emit Refused(bad);
  return Invalid;
}

namespace {

void Restrict(QLineEdit* edit, bool password) {
  // Parented to the edit, the validator goes when the edit does.
  auto* validator = new TVniValidator(edit, password);
  QObject::connect(validator, &TVniValidator::Refused, edit, [edit](const QString& bad) {
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), UnencodableMessage(bad), edit);
  });
  edit->setValidator(validator);
}

}  // namespace

void RestrictToVni(QLineEdit* edit) { Restrict(edit, false); }
void RestrictPasswordToVni(QLineEdit* edit) { Restrict(edit, true); }

QString LookupWordOf(const QString& text) {
  QString word = text;
  for (QChar& c : word)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QChar(' ');
  word = word.simplified();
  if (word.size() > LongestLookupWord) {
    word.truncate(LongestLookupWord);
    // At 129 code units with a high surrogate at index 127, the cut leaves half a pair; dropping
    // it gives 127 units.
    if (word.back().isHighSurrogate()) word.chop(1);
  }
  return word;
}

QString ShownShort(const QString& text, qsizetype longest) {
  if (text.size() <= longest) return text;
  QString shown = text.left(longest);
  if (shown.back().isHighSurrogate()) shown.chop(1);
  return shown + QChar(0x2026);
}

}  // namespace tudien
