// An X client that owns the primary selection as programs do that keep ownership while
// their selected text changes (Tk's text widgets), or as one that never answers.
// Commands on standard input, one per line; each is acknowledged with "ok" on standard
// output once done:
//   text WORDS   serve WORDS from now on (the first one takes the selection)
//   own          take the selection again
//   silent       stop answering requests for the text
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

}  // namespace

int main() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING"), targets = Atom(c, "TARGETS");
  std::string text;
  bool silent = false, owned = false;
  std::string line, pending;
  pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
  for (;;) {
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST && !silent) {
        auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r->time;
        n.requestor = r->requestor;
        n.selection = r->selection;
        n.target = r->target;
        n.property = r->property == XCB_ATOM_NONE ? r->target : r->property;
        if (r->target == targets) {
          const xcb_atom_t list[] = {targets, utf8, XCB_ATOM_STRING};
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, n.property, XCB_ATOM_ATOM, 32, 3, list);
        } else if (r->target == utf8 || r->target == XCB_ATOM_STRING) {
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, n.property, r->target, 8,
                              static_cast<uint32_t>(text.size()), text.data());
        } else {
          n.property = XCB_ATOM_NONE;
        }
        xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
      }
      std::free(e);
    }
    xcb_flush(c);
    if (xcb_connection_has_error(c)) return 1;
    if (::poll(fds, 2, -1) < 0) return 1;
    if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
    char buffer[4096];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return 0;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind("text ", 0) == 0) {
        text = line.substr(5);
        if (!owned) line = "own";
      }
      if (line == "own") {
        xcb_set_selection_owner(c, window, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        owned = true;
      }
      if (line == "silent") silent = true;
      // Done once the server has seen it all.
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      std::cout << "ok" << std::endl;
    }
  }
}
