// The help page shipped in help/ with the program's data, shown in a window of the
// program: no web browser is needed.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace tudien {

// Where the folder help/ is looked for: beside the executable, or the folder given
// here (the installed layout's data folder, tests); an empty folder restores the default.
void SetHelpFolder(const QString& folder);

// The page for a help context: context 0 is the contents, others have their anchor.
QUrl HelpUrl(int context);
QUrl HelpUrl(const QString& anchor);

// The help window, modeless: the page, and a box that finds a text in it.
class THelpForm : public QDialog {
  Q_OBJECT
 public:
  explicit THelpForm(QWidget* owner);

  QLabel* FindLabel;
  QLineEdit* FindEdit;
  QLabel* FindStatus;  // says when the text is nowhere on the page
  QTextBrowser* Browser;

  // Shows the page at the anchor; false when the page cannot be read.
  bool ShowAnchor(const QString& anchor);
  // The next place of the find box's text after the selection, from the top again at
  // the end.
  void FindEditKeyPress();
};

// Each shows the page in the help window of the owner, or of the modal dialog in front
// of it, and brings the window to the front. When the page is missing a message says so
// and the result is false.
bool ShowHelpContents(QWidget* owner = nullptr);
bool ShowHelpSearch(QWidget* owner = nullptr);
bool ShowHelpHowToUse(QWidget* owner = nullptr);
bool ShowHelpTopic(int context, QWidget* owner = nullptr);
bool ShowHelpAnchor(const QString& anchor, QWidget* owner = nullptr);

}  // namespace tudien
