/*
 * Finds the help page under a settable base folder and shows it in a modeless THelpForm belonging
 * to the window that asked, with a find box that searches the shown page. Every ShowHelp function
 * goes through OpenHelp. OpenHelp checks that the page can be read, reuses or creates the owner's
 * form, moves to the anchor and brings the form to the front. Number contexts become anchor names
 * through HelpUrl, and ShowHelpTopic takes the fragment back out of that URL.
 */
#include "dialogs/Help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextCursor>
#include <QVBoxLayout>

#include "dialogs/DialogTexts.h"
#include "dialogs/MyDialog.h"

namespace tudien {

namespace {

QString& HelpBase() {
  // Empty until SetHelpFolder gives a folder; empty means beside the executable.
  static QString base;
  return base;
}

QString HelpPagePath() {
  // With no folder set, the page is help/index.html in the executable's folder.
  const QString base = HelpBase().isEmpty() ? QCoreApplication::applicationDirPath() : HelpBase();
  return QDir(base).filePath(QString(HelpFolder) + '/' + HelpPage);
}

// The window that shows help for the owner: a modal dialog in front blocks every other
// window, so its help must belong to it.
THelpForm* HelpFormFor(QWidget* owner) {
  // A modal widget takes the place of the given owner; with neither, the active window is used.
  if (QWidget* modal = QApplication::activeModalWidget()) owner = modal;
  if (!owner) owner = QApplication::activeWindow();
  // The owner may itself be a help form, which is then reused as it is.
  if (auto* form = qobject_cast<THelpForm*>(owner)) return form;
  if (owner) owner = owner->window();
  if (owner)
    if (auto* form = owner->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly)) return form;
  // A null owner gives a form without a parent; WA_DeleteOnClose frees it when it is closed.
  return new THelpForm(owner);
}

bool OpenHelp(const QString& anchor, QWidget* owner, bool find = false) {
  if (!QFileInfo(HelpPagePath()).isReadable()) {
    // The message names the path that was looked for, with the platform's separators.
    ShowMessageDialog(HelpMissingText + QDir::toNativeSeparators(HelpPagePath()), dkWarning, DialogButtons({dbOK}));
    return false;
  }
  THelpForm* form = HelpFormFor(owner);
  form->ShowAnchor(anchor);
  form->show();
  form->raise();
  form->activateWindow();
  if (find) {
    // The search entry focuses the find box with its text selected, so typing replaces it.
    form->FindEdit->setFocus();
    form->FindEdit->selectAll();
  }
  return true;
}

}  // namespace

void SetHelpFolder(const QString& folder) { HelpBase() = folder; }

QUrl HelpUrl(const QString& anchor) {
  QUrl url = QUrl::fromLocalFile(HelpPagePath());
  // An empty anchor leaves the URL without a fragment, at the top of the page.
  if (!anchor.isEmpty()) url.setFragment(anchor);
  return url;
}

// Example: context 12 becomes the anchor topic-12, and context 0 becomes contents.
QUrl HelpUrl(int context) { return HelpUrl(context == 0 ? QString("contents") : QString("topic-%1").arg(context)); }

THelpForm::THelpForm(QWidget* owner) : QDialog(owner) {
  setObjectName("HelpForm");
  // Freed when closed, so the next help request for the owner creates a new form.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);
  resize(560, 440);

  FindLabel = new QLabel(HelpFindLabel, this);
  FindLabel->setObjectName("FindLabel");
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  FindLabel->setBuddy(FindEdit);
  connect(FindEdit, &QLineEdit::returnPressed, this, &THelpForm::FindEditKeyPress);
  FindStatus = new QLabel(this);
  FindStatus->setObjectName("FindStatus");
  FindStatus->setTextFormat(Qt::PlainText);
  // Editing the find text clears any not-found note.
  connect(FindEdit, &QLineEdit::textChanged, FindStatus, &QLabel::clear);

  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  // Links to other sites go to the desktop's browser, where there is one.
  Browser->setOpenExternalLinks(true);
  // The window title follows the title of the page shown.
  connect(Browser, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(Browser->documentTitle()); });

  auto* findRow = new QHBoxLayout;
  findRow->addWidget(FindLabel);
  findRow->addWidget(FindEdit, 1);
  findRow->addWidget(FindStatus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(findRow);
  layout->addWidget(Browser, 1);
  Browser->setFocus();
}

bool THelpForm::ShowAnchor(const QString& anchor) {
  // The same page again only scrolls.
  Browser->setSource(HelpUrl(anchor));
  // An empty document after setSource is taken to mean that the page could not be loaded.
  return !Browser->document()->isEmpty();
}

void THelpForm::FindEditKeyPress() {
  const QString text = FindEdit->text();
  FindStatus->clear();
  if (text.isEmpty()) return;
  // find searches forward from the current cursor, so pressing Enter again moves to the next
  // place.
  if (Browser->find(text)) return;
  // Round from the top once.
  const QTextCursor kept = Browser->textCursor();
  Browser->moveCursor(QTextCursor::Start);
  if (!Browser->find(text)) {
    // When the text is nowhere on the page, the cursor goes back to where it was and the status
    // names the text.
    Browser->setTextCursor(kept);
    FindStatus->setText(QString::fromUtf8(HelpNotFoundFormat).arg(text));
    QApplication::beep();
  }
}

bool ShowHelpContents(QWidget* owner) { return OpenHelp("contents", owner); }
bool ShowHelpSearch(QWidget* owner) { return OpenHelp("index", owner, true); }
bool ShowHelpHowToUse(QWidget* owner) { return OpenHelp("how-to-use", owner); }
// The context goes through its URL, so the anchor name is the one HelpUrl builds.
bool ShowHelpTopic(int context, QWidget* owner) { return OpenHelp(HelpUrl(context).fragment(), owner); }
bool ShowHelpAnchor(const QString& anchor, QWidget* owner) { return OpenHelp(anchor, owner); }

}  // namespace tudien
