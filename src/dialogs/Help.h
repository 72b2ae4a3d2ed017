// The help page shipped in help/ beside the executable, opened in the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tudien {

// The page for a help context: context 0 is the contents, others have their anchor.
QUrl HelpUrl(int context);
QUrl HelpUrl(const QString& anchor);

// Each opens the page; when it is missing or no browser takes it, a message says so
// and the result is false.
bool ShowHelpContents();
bool ShowHelpSearch();
bool ShowHelpHowToUse();
bool ShowHelpTopic(int context);

// Opens a URL in the desktop's browser; tests put their own in place. An empty
// function restores QDesktopServices::openUrl.
using TUrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(TUrlOpener opener);

}  // namespace tudien
