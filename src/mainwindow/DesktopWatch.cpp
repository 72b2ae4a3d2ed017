/*
 * Watches the X server on a thread of its own, over its own xcb connection. An XFixes notice that
 * PRIMARY has a new owner makes it ask that owner to convert the selection into a property on a
 * hidden window, first as UTF8_STRING and then as STRING. The text it reads back is told to the Qt
 * object. Raw XInput key and button presses on the root window become EscapePressed and
 * ButtonPressed. Each signal is emitted through a queued call, so it reaches the object on the
 * object's own thread. Start needs Connect to succeed before the thread runs, and the destructor
 * writes to a pipe to stop the thread and joins it before the connection is closed. The static
 * helpers open a short connection through TErrand instead.
 */
#include "mainwindow/DesktopWatch.h"

#include <QGuiApplication>

#ifdef TUDIEN_X11_WATCH
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#endif

namespace tudien {

#ifdef TUDIEN_X11_WATCH
namespace {

using TClock = std::chrono::steady_clock;
// Some programs (Tk's text widgets) keep owning the selection while the user selects
// other text in them, and the server tells nothing of that: their text is asked for again
// at this interval.
constexpr auto PollInterval = std::chrono::milliseconds(400);
// An owner that has not answered by then is silent: given up, and not asked again for a
// while unless it takes the selection anew.
constexpr auto AnswerWait = std::chrono::milliseconds(300);
// The "while" of the comment above: QuietUntil is set this far ahead after a silent owner or an
// overlong text. A fresh ask ignores it.
constexpr auto QuietPause = std::chrono::seconds(5);
// Longer selected text is a passage, not a word: only this much of it is read.
constexpr uint32_t LongestText = 4096;
// Connect matches this against every keysym column of every keycode, so each key that yields it at
// any level counts as Escape.
constexpr uint32_t EscapeKeysym = 0xff1b;

// xcb replies are malloc'd and belong to the caller, so they are freed with std::free. A failed
// request gives a null reply, which becomes an empty pointer.
template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
TReply<T> Reply(T* r) {
  return TReply<T>(r, &std::free);
}

// only_if_exists is 0, so a missing atom is created. The call blocks for its reply and gives NONE
// when the reply fails.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  auto r = Reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A connection of its own for one short errand, on the X server the program runs on,
// closed when the errand is done; false when there is none to be had.
struct TErrand {
  xcb_connection_t* Conn = nullptr;
  xcb_window_t Root = 0;
  // Root stays 0 when Qt is not on xcb, the connection failed, or DISPLAY names a screen past the
  // last one. Conn is still kept in those cases, so that the destructor disconnects it.
  TErrand() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    int screenNumber = 0;
    Conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(Conn)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(Conn));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) Root = it.data->root;
  }
  ~TErrand() {
    if (Conn) xcb_disconnect(Conn);
  }
  TErrand(const TErrand&) = delete;
  TErrand& operator=(const TErrand&) = delete;
  explicit operator bool() const { return Root != 0; }
};

}  // namespace

// Connect fills the connection fields before the thread starts. From then on only Run and the
// calls it makes touch them, except the destructor, which first joins the thread.
struct TDesktopWatch::TImpl {
  TDesktopWatch* Watch = nullptr;
  xcb_connection_t* Conn = nullptr;
  xcb_window_t Root = 0, Window = 0;
  xcb_atom_t Utf8 = 0, Property = 0, Incr = 0;
  uint8_t XFixesEvent = 0, XInputOpcode = 0;
  std::vector<xcb_keycode_t> EscapeKeys;
  // Run polls the read end, and ~TImpl writes one byte to the write end to make Run return.
  int Wake[2] = {-1, -1};
  std::thread Thread;

  // The thread's own state.
  bool Asking = false;       // a conversion is on its way
  bool AskFresh = false;     // it answers a new selection
  bool AskAgain = false;     // a new selection came while one was on its way
  bool TriedLatin1 = false;  // UTF-8 was refused; Latin-1 is asked for
  TClock::time_point AskedAt, NextPoll;
  // Owner is the window asked last; QuietOwner is the one left unasked until QuietUntil, unless a
  // fresh ask comes.
  xcb_window_t Owner = 0, QuietOwner = 0;
  TClock::time_point QuietUntil;
  std::optional<std::string> Last;  // the text last told, in UTF-8

  // The order matters: the thread reads Wake and Conn until it is joined, so they are closed only
  // after the join. When Connect failed, no thread was started and the pipe may still hold -1.
  ~TImpl() {
    if (Thread.joinable()) {
      const char stop = 1;
      [[maybe_unused]] ssize_t n = ::write(Wake[1], &stop, 1);
      Thread.join();
    }
    for (int fd : Wake)
      if (fd >= 0) ::close(fd);
    if (Conn) xcb_disconnect(Conn);
  }

  bool Connect() {
    int screenNumber = 0;
    Conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(Conn)) return false;
    const xcb_setup_t* setup = xcb_get_setup(Conn);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    Root = it.data->root;

    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(Conn, &xcb_xfixes_id);
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(Conn, &xcb_input_id);
    // Both extensions must be present on the server; otherwise Start gives nullptr.
    if (!fixes || !fixes->present || !input || !input->present) return false;
    // Besides giving the version, these queries tell the server which version the client speaks,
    // which XFixes and XInput 2 expect before their other requests.
    auto fixesVersion = Reply(xcb_xfixes_query_version_reply(Conn, xcb_xfixes_query_version(Conn, 5, 0), nullptr));
    // Raw events reach the root window whatever grab is active from XInput 2.1 on.
    auto inputVersion = Reply(xcb_input_xi_query_version_reply(Conn, xcb_input_xi_query_version(Conn, 2, 2), nullptr));
    if (!fixesVersion || !inputVersion || inputVersion->major_version < 2 ||
        (inputVersion->major_version == 2 && inputVersion->minor_version < 1))
      return false;
    // Handle recognises XFixes events by this base number and XInput generic events by this
    // opcode.
    XFixesEvent = fixes->first_event;
    XInputOpcode = input->major_opcode;

    Utf8 = InternAtom(Conn, "UTF8_STRING");
    Property = InternAtom(Conn, "TUDIEN_SELECTION");
    Incr = InternAtom(Conn, "INCR");
    // A 1×1 input-only window that is never mapped; it exists only to be the requestor and to hold
    // Property.
    Window = xcb_generate_id(Conn);
    xcb_create_window(Conn, XCB_COPY_FROM_PARENT, Window, Root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Handle asks again only on a set-owner event that names a real owner. A destroyed owner
    // window or a closed owner client only forgets Last.
    xcb_xfixes_select_selection_input(Conn, Window, XCB_ATOM_PRIMARY,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // The request expects each mask header to be followed at once by mask_len (here 1) 32-bit
    // words, hence this struct.
    struct {
      xcb_input_event_mask_t Head;
      uint32_t Mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    xcb_input_xi_select_events(Conn, Root, 1, &mask.Head);

    // The mapping lists keysyms_per_keycode symbols for each keycode, starting at min_keycode.
    // With 7 per keycode, index 65 belongs to keycode first + 9.
    const xcb_keycode_t first = setup->min_keycode, last = setup->max_keycode;
    auto map = Reply(xcb_get_keyboard_mapping_reply(
        Conn, xcb_get_keyboard_mapping(Conn, first, static_cast<uint8_t>(last - first + 1)), nullptr));
    if (map && map->keysyms_per_keycode) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
      const int count = xcb_get_keyboard_mapping_keysyms_length(map.get());
      for (int i = 0; i < count; ++i)
        if (syms[i] == EscapeKeysym) EscapeKeys.push_back(static_cast<xcb_keycode_t>(first + i / map->keysyms_per_keycode));
    }
    xcb_flush(Conn);
    // The pipe is made last, and its failure fails the whole start.
    return !xcb_connection_has_error(Conn) && ::pipe(Wake) == 0;
  }

  // Each turn drains every queued event, gives up a conversion that is past its wait, starts the
  // periodic ask when it is due, flushes, and then sleeps until the earlier of the two deadlines.
  void Run() {
    NextPoll = TClock::now() + PollInterval;
    const int fd = xcb_get_file_descriptor(Conn);
    while (!xcb_connection_has_error(Conn)) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(Conn)) {
        Handle(e);
        std::free(e);
      }
      const TClock::time_point now = TClock::now();
      if (Asking && now - AskedAt >= AnswerWait) {
        // A silent owner: nothing is told, and it is left alone for a while.
        Asking = false;
        AskFresh = false;
        QuietOwner = Owner;
        QuietUntil = now + QuietPause;
        if (AskAgain) Ask(true);
      }
      // A periodic ask is not fresh, so text that equals Last is not told again, and a quiet owner
      // is skipped.
      if (!Asking && now >= NextPoll) {
        Ask(false);
        NextPoll = now + PollInterval;
      }
      xcb_flush(Conn);
      const TClock::time_point due = Asking ? std::min(NextPoll, AskedAt + AnswerWait) : NextPoll;
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - TClock::now()).count();
      pollfd fds[2] = {{fd, POLLIN, 0}, {Wake[0], POLLIN, 0}};
      // duration_cast truncates, so 399.6 ms becomes 399; the added millisecond keeps the loop
      // from waking just before the deadline. A poll error other than EINTR ends the thread.
      if (::poll(fds, 2, static_cast<int>(std::max<long long>(wait, 0) + 1)) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
    }
  }

  // While a conversion is pending, this only notes that another is wanted, and freshness is kept
  // by the OR. Otherwise it asks the server for the current owner each time.
  void Ask(bool fresh) {
    if (Asking) {
      AskAgain = AskAgain || fresh;
      return;
    }
    AskAgain = false;
    auto owner = Reply(xcb_get_selection_owner_reply(Conn, xcb_get_selection_owner(Conn, XCB_ATOM_PRIMARY), nullptr));
    Owner = owner ? owner->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    if (Owner == XCB_WINDOW_NONE) {
      // Without an owner the last text is forgotten, so the same word selected later counts as
      // new.
      Last.reset();
      return;
    }
    if (!fresh && Owner == QuietOwner && TClock::now() < QuietUntil) return;
    xcb_convert_selection(Conn, Window, XCB_ATOM_PRIMARY, Utf8, Property, XCB_CURRENT_TIME);
    xcb_flush(Conn);
    Asking = true;
    AskFresh = fresh;
    TriedLatin1 = false;
    AskedAt = TClock::now();
  }

  void Handle(xcb_generic_event_t* e) {
    // The high bit only marks an event sent by another client.
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_SELECTION_NOTIFY) {
      auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
      // Only answers to this watch's own requests on PRIMARY are taken.
      if (n->requestor == Window && n->selection == XCB_ATOM_PRIMARY) Answered(*n);
    } else if (type == XFixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
      auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
      if (n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && n->owner != XCB_WINDOW_NONE) {
        Ask(true);
      } else {
        Last.reset();
      }
    } else if (type == XCB_GE_GENERIC) {
      auto* g = reinterpret_cast<xcb_ge_generic_event_t*>(e);
      if (g->extension != XInputOpcode) return;
      if (g->event_type == XCB_INPUT_RAW_KEY_PRESS) {
        auto* k = reinterpret_cast<xcb_input_raw_key_press_event_t*>(e);
        // Queued onto Watch's thread: the signal is emitted there, not on this one.
        if (std::find(EscapeKeys.begin(), EscapeKeys.end(), k->detail) != EscapeKeys.end())
          QMetaObject::invokeMethod(Watch, [w = Watch] { emit w->EscapePressed(); }, Qt::QueuedConnection);
      } else if (g->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
        auto* b = reinterpret_cast<xcb_input_raw_button_press_event_t*>(e);
        // The wheel's steps are no click.
        if (b->detail < 1 || b->detail > 3) return;
        // Raw events carry no screen position, so the pointer is asked for here, at handling time.
        auto at = Reply(xcb_query_pointer_reply(Conn, xcb_query_pointer(Conn, Root), nullptr));
        if (!at) return;
        const QPoint point(at->root_x, at->root_y);
        QMetaObject::invokeMethod(Watch, [w = Watch, point] { emit w->ButtonPressed(point); }, Qt::QueuedConnection);
      }
    }
  }

  // A late answer, after AnswerWait gave the ask up, is ignored. The Latin-1 retry does not reset
  // AskedAt, so both tries share one wait.
  void Answered(const xcb_selection_notify_event_t& n) {
    if (!Asking) return;
    if (n.property == XCB_ATOM_NONE) {
      if (!TriedLatin1) {
        TriedLatin1 = true;
        xcb_convert_selection(Conn, Window, XCB_ATOM_PRIMARY, XCB_ATOM_STRING, Property, XCB_CURRENT_TIME);
        xcb_flush(Conn);
        return;
      }
      Tell(std::string(), false);
      return;
    }
    // Delete is 1, so the property is removed once read. The length is in 32-bit units: 4096 / 4 +
    // 1 = 1025 units, or 4100 bytes. So a text of 4098 bytes reads whole but is over the bound,
    // and one of 5000 bytes leaves 900 in bytes_after.
    auto value = Reply(xcb_get_property_reply(
        Conn, xcb_get_property(Conn, 1, Window, Property, XCB_GET_PROPERTY_TYPE_ANY, 0, LongestText / 4 + 1), nullptr));
    if (!value) {
      Tell(std::string(), false);
      return;
    }
    // INCR means the owner would send the text in pieces, which is not followed. An overlong text,
    // or one whose format is not 8, is told as empty.
    const bool tooLong = value->type == Incr || value->bytes_after > 0 ||
                         static_cast<uint32_t>(xcb_get_property_value_length(value.get())) > LongestText;
    std::string text;
    if (!tooLong && value->format == 8) {
      const char* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
      text.assign(bytes, static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
      // STRING is Latin-1, and it is turned into the UTF-8 that Last and Tell expect.
      if (value->type == XCB_ATOM_STRING) text = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toStdString();
    }
    if (tooLong) {
      // Its owner would be asked for all of it again and again.
      QuietOwner = Owner;
      QuietUntil = TClock::now() + QuietPause;
    }
    Tell(text, tooLong);
  }

  // An empty text is told as well. The same text from a periodic ask is silent, because it is
  // neither fresh nor different from Last; either way Last is updated. An ask that came in
  // meanwhile is made last.
  void Tell(const std::string& text, bool tooLong) {
    const bool fresh = AskFresh;
    Asking = false;
    AskFresh = false;
    if (fresh || !Last || *Last != text) {
      const QString shown = QString::fromStdString(text);
      QMetaObject::invokeMethod(
          Watch, [w = Watch, shown, tooLong, fresh] { emit w->SelectionChanged(shown, tooLong, fresh); },
          Qt::QueuedConnection);
    }
    Last = text;
    if (AskAgain) Ask(true);
  }
};

// Watch must be set before Start runs Connect and the thread, since every queued signal targets
// it.
TDesktopWatch::TDesktopWatch() : FImpl(std::make_unique<TImpl>()) { FImpl->Watch = this; }

// The thread is stopped while the object it tells is still whole.
TDesktopWatch::~TDesktopWatch() { FImpl.reset(); }

// It asks once for TARGETS, on a throwaway window that the server removes when the errand's
// connection closes. None means the selection has no owner. Unknown covers connection failure, a
// failed reply, or a poll error.
TDesktopWatch::TOwner TDesktopWatch::SelectionOwner(bool clipboard, std::chrono::milliseconds wait) {
  const TErrand errand;
  if (!errand) return TOwner::Unknown;
  xcb_connection_t* conn = errand.Conn;
  const xcb_atom_t selection = clipboard ? InternAtom(conn, "CLIPBOARD") : static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY);
  const xcb_atom_t targets = InternAtom(conn, "TARGETS");
  const xcb_atom_t property = InternAtom(conn, "TUDIEN_TARGETS");
  auto owner = Reply(xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, selection), nullptr));
  if (!owner) return TOwner::Unknown;
  if (owner->owner == XCB_WINDOW_NONE) return TOwner::None;
  const xcb_window_t window = xcb_generate_id(conn);
  xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, errand.Root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_convert_selection(conn, window, selection, targets, property, XCB_CURRENT_TIME);
  xcb_flush(conn);
  const TClock::time_point until = TClock::now() + wait;
  const int fd = xcb_get_file_descriptor(conn);
  while (!xcb_connection_has_error(conn)) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
      const bool answered = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                            reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == window;
      std::free(e);
      // Refused or given: either way its owner is alive.
      if (answered) return TOwner::Answers;
    }
    // It is measured after draining the events, so an answer that arrives just before the deadline
    // still counts.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TClock::now()).count();
    if (left <= 0) return TOwner::Silent;
    pollfd fds{fd, POLLIN, 0};
    if (::poll(&fds, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  return TOwner::Unknown;
}

// The focus is set only when the root window's _NET_SUPPORTING_WM_CHECK reads as empty. A failed
// read, or a present check window, leaves the focus to the window manager.
void TDesktopWatch::FocusWithoutWindowManager(unsigned long window) {
  const TErrand errand;
  if (!errand) return;
  xcb_connection_t* conn = errand.Conn;
  const xcb_atom_t check = InternAtom(conn, "_NET_SUPPORTING_WM_CHECK");
  auto managed = Reply(xcb_get_property_reply(
      conn, xcb_get_property(conn, 0, errand.Root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (!managed || xcb_get_property_value_length(managed.get()) > 0) return;
  // Waited for: a connection closed at once may leave the request unheard.
  std::free(xcb_request_check(conn, xcb_set_input_focus_checked(conn, XCB_INPUT_FOCUS_PARENT,
                                                                 static_cast<xcb_window_t>(window), XCB_CURRENT_TIME)));
}

// If Connect fails, the unique_ptr destroys the watch before any thread exists. The thread holds a
// reference to impl, which lives until ~TDesktopWatch resets FImpl.
std::unique_ptr<TDesktopWatch> TDesktopWatch::Start() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  std::unique_ptr<TDesktopWatch> watch(new TDesktopWatch());
  TImpl& impl = *watch->FImpl;
  if (!impl.Connect()) return nullptr;
  impl.Thread = std::thread([&impl] { impl.Run(); });
  return watch;
}

#else

// Without X watching, Start gives no watch, SelectionOwner answers Unknown, and
// FocusWithoutWindowManager does nothing.
struct TDesktopWatch::TImpl {};
TDesktopWatch::TDesktopWatch() = default;
TDesktopWatch::~TDesktopWatch() = default;
std::unique_ptr<TDesktopWatch> TDesktopWatch::Start() { return nullptr; }
TDesktopWatch::TOwner TDesktopWatch::SelectionOwner(bool, std::chrono::milliseconds) { return TOwner::Unknown; }
void TDesktopWatch::FocusWithoutWindowManager(unsigned long) {}

#endif

}  // namespace tudien
