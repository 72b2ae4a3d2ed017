// Unicode on screen, one-byte VNI inside: the conversions every widget uses at its edge.
#pragma once

#include <QString>
#include <QValidator>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;

namespace tudien {

QString VniToQString(std::string_view oneByte);
QString TwoByteVniToQString(std::string_view twoByte);
// A word or a name in straight double quotation marks, as messages show them.
QString QuotedVni(std::string_view oneByte);
// nullopt when a character cannot be held by the one-byte code; those characters go to
// *unencodable. Decomposed letters are composed first.
std::optional<std::string> QStringToVni(const QString& text, QString* unencodable = nullptr);

// Refuses input that the one-byte code cannot hold, and says so beside the edit.
class TVniValidator : public QValidator {
  Q_OBJECT
 public:
  explicit TVniValidator(QObject* parent, bool password = false) : QValidator(parent), FPassword(password) {}
  State validate(QString& input, int& pos) const override;

 signals:
  void Refused(const QString& characters) const;

 private:
  bool FPassword = false;
};

// Puts a TVniValidator on the edit, with the refusal shown as a tool tip at the edit.
void RestrictToVni(QLineEdit* edit);

// Passwords keep every ASCII character as the byte it is, '@' and '^' too, as keyboards
// have always given them: a password typed with one still opens its dictionary.
std::optional<std::string> PasswordToVni(const QString& text, QString* unencodable = nullptr);
void RestrictPasswordToVni(QLineEdit* edit);

// The message shown for characters the code cannot hold.
QString UnencodableMessage(const QString& characters);

// Text from another program (a selection, a command line) as a word to look up: control
// characters as spaces, runs of spaces as one, and no longer than any word can be.
QString LookupWordOf(const QString& text);
inline constexpr qsizetype LongestLookupWord = 128;

// A user's text as a message or a menu item names it: cut short with an ellipsis.
QString ShownShort(const QString& text, qsizetype longest = 60);

}  // namespace tudien
