// What the user does in other programs on an X server, as any client may see it: the
// primary selection's text, and the keys and clicks that go to other windows.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <chrono>
#include <memory>

namespace tudien {

// A thread with a connection of its own: a selection owner that answers slowly, or never,
// holds neither the window nor the requests of other starts. Keys and clicks are seen as
// the server's raw events, which leave them to the program they were meant for.
class TDesktopWatch : public QObject {
  Q_OBJECT
 public:
  // Nullptr when the program does not run on an X server or the server lacks what the
  // watch needs (XFixes, XInput 2.2).
  static std::unique_ptr<TDesktopWatch> Start();
  ~TDesktopWatch() override;

  // Whether the program that holds a selection (the primary one, else the clipboard)
  // answers at all, asked once on a connection of its own and waited for at most `wait`:
  // the toolkit would wait for a silent one for seconds per format. Unknown off X.
  enum class TOwner { Unknown, None, Answers, Silent };
  static TOwner SelectionOwner(bool clipboard, std::chrono::milliseconds wait);
  // Gives the keyboard to the window when no window manager runs, which would otherwise
  // do it on the window's request: the toolkit's request names the time of the last
  // event it saw, which a word from another start is not, and the server ignores it.
  static void FocusWithoutWindowManager(unsigned long window);

 signals:
  // A new selection, or new text in the one the same program holds (some programs keep
  // ownership while their selection changes). Fresh is true when another selection was
  // made, so that the same word selected again counts again. Long text is cut at the
  // bound: it is no word to look up.
  void SelectionChanged(const QString& text, bool tooLong, bool fresh);
  void EscapePressed();
  // The pointer's place on the screen when a mouse button went down.
  void ButtonPressed(QPoint at);

 private:
  TDesktopWatch();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace tudien
