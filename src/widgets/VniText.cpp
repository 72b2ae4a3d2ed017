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

std::optional<std::string> QStringToVni(const QString& text, QString* unencodable) {
  TEncoded e = UnicodeToOneByte(text.normalized(QString::NormalizationForm_C).toStdU32String());
  if (e.Ok()) return std::move(e.Bytes);
  if (unencodable) *unencodable = QString::fromStdU32String(e.Unencodable);
  return std::nullopt;
}

QString UnencodableMessage(const QString& characters) {
  return QObject::tr("\"%1\" cannot be written in the Vietnamese code of the dictionaries.").arg(characters);
}

QValidator::State TVniValidator::validate(QString& input, int&) const {
  QString bad;
  if (QStringToVni(input, &bad)) return Acceptable;
  emit Refused(bad);
  return Invalid;
}

void RestrictToVni(QLineEdit* edit) {
  auto* validator = new TVniValidator(edit);
  QObject::connect(validator, &TVniValidator::Refused, edit, [edit](const QString& bad) {
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), UnencodableMessage(bad), edit);
  });
  edit->setValidator(validator);
}

}  // namespace tudien
