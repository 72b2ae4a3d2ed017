#include "dialogs/Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "dialogs/DialogTexts.h"
#include "dialogs/MyDialog.h"

namespace tudien {

namespace {

TUrlOpener& Opener() {
  static TUrlOpener opener;
  return opener;
}

QString HelpPagePath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QString(HelpFolder) + '/' + HelpPage);
}

bool OpenHelp(const QString& anchor) {
  QUrl url = HelpUrl(anchor);
  bool opened = QFileInfo::exists(HelpPagePath()) && (Opener() ? Opener()(url) : QDesktopServices::openUrl(url));
  if (!opened) ShowMessageDialog(HelpMissingText + QDir::toNativeSeparators(HelpPagePath()), dkWarning, DialogButtons({dbOK}));
  return opened;
}

}  // namespace

QUrl HelpUrl(const QString& anchor) {
  QUrl url = QUrl::fromLocalFile(HelpPagePath());
  if (!anchor.isEmpty()) url.setFragment(anchor);
  return url;
}

QUrl HelpUrl(int context) { return HelpUrl(context == 0 ? QString("contents") : QString("topic-%1").arg(context)); }

bool ShowHelpContents() { return OpenHelp("contents"); }
bool ShowHelpSearch() { return OpenHelp("index"); }
bool ShowHelpHowToUse() { return OpenHelp("how-to-use"); }
bool ShowHelpTopic(int context) { return OpenHelp(HelpUrl(context).fragment()); }

void SetUrlOpener(TUrlOpener opener) { Opener() = std::move(opener); }

}  // namespace tudien
