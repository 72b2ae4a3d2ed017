#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <initializer_list>

namespace tudien {

namespace {

// The window's frame, or before the window has one, the frame of a window that shows.
QMargins FrameMargins(const QWidget* window) {
  if (const QWindow* handle = window->windowHandle(); handle && handle->isVisible()) return handle->frameMargins();
  for (const QWidget* other : std::initializer_list<const QWidget*>{QApplication::activeWindow(), window->parentWidget()}) {
    if (!other) continue;
    if (const QWindow* handle = other->window()->windowHandle(); handle && handle->isVisible())
      return handle->frameMargins();
  }
  return {};
}

QRect AvailableAreaFor(const QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Centred over the window it belongs to, or with none, on its screen; frames included.
void PlaceOverOwner(QWidget* window) {
  const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : AvailableAreaFor(window);
  QRect place(QPoint(), window->size().grownBy(FrameMargins(window)));
  place.moveCenter(over.center());
  window->move(place.topLeft());
}

class TScreenKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Paint) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = widget->windowType();
    if (!widget->isWindow() || kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::Desktop) return false;
    if (type == QEvent::Show) {
      // A dialog that nothing placed yet would place itself over its window as it
      // shows, after this filter; fitted first, from the screen's corner, it would seem
      // placed, and stay in the corner. It goes over its window here instead.
      if (qobject_cast<QDialog*>(widget) && !widget->testAttribute(Qt::WA_Moved)) PlaceOverOwner(widget);
      KeepOnScreen(widget);
      widget->setProperty(FitPending, true);
    } else if (widget->property(FitPending).toBool()) {
      // First painted, the window is on screen in its frame, whose size a window
      // manager tells only then: once more with the real frame.
      widget->setProperty(FitPending, false);
      QMetaObject::invokeMethod(widget, [widget] { KeepOnScreen(widget); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  static constexpr const char* FitPending = "tudienFitPending";
};

// A window of the program that shows and may hold the keyboard.
bool CanTakeKeys(const QWidget* window) {
  if (!window || !window->isWindow() || !window->isVisible() || window->isMinimized()) return false;
  const Qt::WindowType kind = window->windowType();
  return kind != Qt::Popup && kind != Qt::ToolTip && kind != Qt::SplashScreen && kind != Qt::Desktop &&
         !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// Under an X server the active window stays a closed one for a while after it closes.
bool KeyboardIsInAWindow() { return CanTakeKeys(QApplication::activeWindow()); }

QWidget* MainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(window) && CanTakeKeys(window)) return window;
  return nullptr;
}

void GiveKeys(QWidget* window) {
  window->raise();
  window->activateWindow();
}

class TKeyboardKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Shown or hidden by the window system (restored, minimized) is its own business.
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = widget->windowType();
    if (!widget->isWindow() || kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::Desktop) return false;
    // A window that shows without taking the keys (the look-up popup over another
    // program) leaves them where they are as it comes and goes.
    if (widget->testAttribute(Qt::WA_ShowWithoutActivating)) return false;
    // Checked once the window system has told what became of the keyboard.
    if (type == QEvent::Show) {
      if (QWidget* asking = AskingWindow(); asking != widget) FOpeners.insert(widget, asking);
      QPointer<QWidget> shown(widget);
      QMetaObject::invokeMethod(
          this, [shown] {
            if (!KeyboardIsInAWindow() && CanTakeKeys(shown) && shown->windowType() != Qt::Tool) GiveKeys(shown);
          },
          Qt::QueuedConnection);
    } else {
      const QPointer<QWidget> opener = FOpeners.take(widget);
      const QPointer<QWidget> owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
      QPointer<QWidget> hidden(widget);
      QMetaObject::invokeMethod(
          this, [opener, owner, hidden] {
            if (KeyboardIsInAWindow()) return;
            QWidget* modal = QApplication::activeModalWidget();
            for (QWidget* next : {modal, opener.data(), owner.data(), MainWindow()})
              if (next != hidden && CanTakeKeys(next)) {
                GiveKeys(next);
                return;
              }
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  // The window that was asking when each window showed.
  QHash<const QObject*, QPointer<QWidget>> FOpeners;
};

}  // namespace

QWidget* AskingWindow() {
  if (QWidget* active = QApplication::activeWindow(); CanTakeKeys(active)) return active;
  if (QWidget* modal = QApplication::activeModalWidget(); CanTakeKeys(modal)) return modal;
  return MainWindow();
}

void KeepKeyboardInWindows() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new TKeyboardKeeper(qApp));
}

QRect FittedInto(QRect rect, const QRect& area) {
  if (area.isEmpty()) return rect;
  rect.setSize(rect.size().boundedTo(area.size()));
  rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() + 1 - rect.width()));
  rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() + 1 - rect.height()));
  return rect;
}

QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area) {
  const std::array<QPoint, 4> sides = {QPoint(anchor.right() + 1, anchor.top()), QPoint(anchor.left() - size.width(), anchor.top()),
                                       QPoint(anchor.left(), anchor.bottom() + 1), QPoint(anchor.left(), anchor.top() - size.height())};
  for (const QPoint& side : sides) {
    // Along the side it may slide to stay on screen; away from the anchor it may not.
    const QRect fitted = FittedInto(QRect(side, size), area);
    if (!fitted.intersects(anchor) && fitted.size() == size) return fitted.topLeft();
  }
  const std::array<QPoint, 4> corners = {
      QPoint(area.right() + 1 - size.width(), area.top()), QPoint(area.right() + 1 - size.width(), area.bottom() + 1 - size.height()),
      QPoint(area.left(), area.bottom() + 1 - size.height()), area.topLeft()};
  QPoint best = corners[0];
  long long least = -1;
  for (const QPoint& corner : corners) {
    const QRect covered = FittedInto(QRect(corner, size), area).intersected(anchor);
    const long long amount = static_cast<long long>(covered.width()) * covered.height();
    if (least < 0 || amount < least) {
      least = amount;
      best = FittedInto(QRect(corner, size), area).topLeft();
    }
  }
  return best;
}

void KeepOnScreen(QWidget* window) {
  const QRect area = AvailableAreaFor(window);
  if (area.isEmpty()) return;
  const QMargins frame = FrameMargins(window);
  const QRect outer = window->geometry().marginsAdded(frame);
  const QRect fitted = FittedInto(outer, area);
  if (fitted == outer) return;
  const QSize inner = fitted.size().shrunkBy(frame).expandedTo(window->minimumSize());
  if (inner != window->size()) window->resize(inner);
  // A window's place is its frame's, which the window manager then keeps there.
  window->move(fitted.topLeft());
}

void KeepWindowsOnScreen() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new TScreenKeeper(qApp));
}

void ShowBeside(QWidget* window, const QWidget* anchor) {
  const QWidget* beside = anchor ? anchor->window() : nullptr;
  auto place = [window, beside] {
    const QMargins frame = FrameMargins(window);
    const QSize size = window->size().grownBy(frame);
    window->move(PlaceBeside(beside->frameGeometry(), size, AvailableAreaFor(beside)));
  };
  if (beside) place();  // before it shows, with the frame guessed
  window->show();
  if (beside) place();  // and with its own frame
}

}  // namespace tudien
