// The desktop back end's questions to an X display (window manager,
// compositor, visuals) and the premultiplied image of a layered window.
// Ours first: Xlib's headers define names such as KeyPress as macros.
#include "platform/window/backend_x11.h"

#include "platform/gdi/gdi_private.h"
#include "platform/window/test_input.h"
#include "platform/window/wm_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace pv::wm {

// The header repeats these two numbers without including Xlib. The build stops here if they ever
// differ from the c_class values that X11ScreenVisuals copies.
static_assert(kX11TrueColor == TrueColor && kX11DirectColor == DirectColor);

// Depth and masks are both needed: a depth-24 visual can carry the same masks but has no bits left
// for alpha, and one with red in the low byte would swap the colours LayeredArgbImage packs.
unsigned long ChooseArgbVisual(const std::vector<X11Visual>& visuals) {
  for (const X11Visual& v : visuals)
    if (v.visualClass == kX11TrueColor && v.depth == 32 && v.redMask == 0xFF0000 && v.greenMask == 0xFF00 &&
        v.blueMask == 0xFF)
      return v.id;
  return 0;
}

std::vector<X11Visual> X11ScreenVisuals(_XDisplay* display, int screen) {
  std::vector<X11Visual> out;
  XVisualInfo tmpl{};
  tmpl.screen = screen;
  int count = 0;
  // The mask makes the screen the only template field compared. Without a match the result is null
  // and count is 0, so the loop is skipped.
  XVisualInfo* infos = XGetVisualInfo(display, VisualScreenMask, &tmpl, &count);
  for (int i = 0; i < count; ++i)
    out.push_back(X11Visual{infos[i].visualid, infos[i].depth, infos[i].c_class, infos[i].red_mask, infos[i].green_mask,
                            infos[i].blue_mask});
  if (infos) XFree(infos);
  return out;
}

bool X11HasWindowManager(_XDisplay* display) {
  // True only looks the name up: None means no client has interned it, so no property of that name
  // can exist.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Success alone proves nothing: a missing property returns it too, with type None and no items,
  // and a property of another type returns that type without data.
  bool managed = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return managed;
}

std::vector<unsigned long> X11ListProperty(_XDisplay* display, unsigned long window, unsigned long property,
                                           unsigned long itemType) {
  std::vector<unsigned long> out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 items are read.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, itemType, &type, &format, &count, &after, &data) ==
          Success &&
      type == itemType && format == 32 && data) {
    // Xlib hands over format-32 items as C longs, 8 bytes each on 64-bit Linux; reading them as
    // uint32_t would split each item in two.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

bool X11HasTaskBar(_XDisplay* display) {
  Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", True);
  Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", True);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", True);
  if (clients == None || windowType == None || dock == None) return false;
  // A client may be destroyed between the two reads. With RecordX11Error installed, its types then
  // read as an empty list and the search goes on.
  for (unsigned long client : X11ListProperty(display, DefaultRootWindow(display), clients, XA_WINDOW))
    for (unsigned long type : X11ListProperty(display, client, windowType, XA_ATOM))
      if (type == dock) return true;
  return false;
}

std::vector<unsigned long> X11ClientWindows(_XDisplay* display) {
  Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", True);
  if (clients == None) return {};
  return X11ListProperty(display, DefaultRootWindow(display), clients, XA_WINDOW);
}

unsigned long X11ActiveClient(_XDisplay* display) {
  Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
  if (active == None) return 0;
  const std::vector<unsigned long> a = X11ListProperty(display, DefaultRootWindow(display), active, XA_WINDOW);
  return a.empty() ? 0 : a.front();
}

namespace {
// The first item of a 32-bit property, when there is one.
bool FirstCardinal(_XDisplay* display, unsigned long window, const char* name, unsigned long itemType,
                   unsigned long* value) {
  // On failure the caller's value stays untouched; X11ReadHiding relies on this to keep its
  // defaults.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return false;
  const std::vector<unsigned long> items = X11ListProperty(display, window, property, itemType);
  if (items.empty()) return false;
  *value = items.front();
  return true;
}

// Refusing None keeps a name that was never interned from matching a zero item in the list.
bool ListsAtom(const std::vector<unsigned long>& atoms, Atom atom) {
  return atom != None && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}
}  // namespace

// Each property is a request of its own, so the fields may come from slightly different moments.
// One that cannot be read keeps its default.
X11Hiding X11ReadHiding(_XDisplay* display, unsigned long window) {
  X11Hiding h;
  const Window root = DefaultRootWindow(display);
  const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", True);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom netState = XInternAtom(display, "_NET_WM_STATE", True);
  if (supported != None) h.hiddenSupported = ListsAtom(X11ListProperty(display, root, supported, XA_ATOM), hidden);
  if (netState != None) h.hidden = ListsAtom(X11ListProperty(display, window, netState, XA_ATOM), hidden);
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  unsigned long value = 0;
  // The WM_STATE property has the atom WM_STATE as its type too, and its first item is the state.
  if (wmState != None && FirstCardinal(display, window, "WM_STATE", wmState, &value)) {
    h.hasWmState = true;
    h.iconicState = value == IconicState;
  }
  if (FirstCardinal(display, window, "_NET_WM_DESKTOP", XA_CARDINAL, &value)) h.desktop = static_cast<long>(value);
  if (FirstCardinal(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, &value))
    h.currentDesktop = static_cast<long>(value);
  if (FirstCardinal(display, root, "_NET_SHOWING_DESKTOP", XA_CARDINAL, &value)) h.showingDesktop = value != 0;
  return h;
}

// The desktop tests come before the marks, because a window hidden along with its desktop may
// carry the same marks. With desktop 2 and currentDesktop 0 the answer is false even if hidden is
// set.
bool MinimisedByTheUser(const X11Hiding& h) {
  if (h.showingDesktop) return false;
  // An unknown desktop on either side counts as shown, which leaves the decision to the marks
  // below.
  const bool desktopShown = h.desktop == X11Hiding::kNoDesktop || h.currentDesktop == X11Hiding::kNoDesktop ||
                            h.desktop == X11Hiding::kAllDesktops || h.desktop == h.currentDesktop;
  if (!desktopShown) return false;
  // Where the hidden mark is supported it decides alone: an iconic window without it is not taken
  // for minimised.
  if (h.hiddenSupported) return h.hidden;
  // With neither mark to go by, the unmap is taken for a minimise.
  return !h.hasWmState || h.iconicState;
}

namespace {
// Guards g_xErrors, since the handler runs on whichever thread reads the error.
std::mutex g_xErrorsMutex;
X11ErrorRecord g_xErrors;

// Xlib calls this while handling the connection, so it must make no X requests. Returning at all
// is what lets the program go on; the value is ignored.
int RecordX11Error(Display*, XErrorEvent* e) {
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(g_xErrorsMutex);
    first = g_xErrors.count++ == 0;
    g_xErrors.lastCode = e->error_code;
    g_xErrors.lastRequest = e->request_code;
    g_xErrors.lastResource = e->resourceid;
  }
  // Printed outside the lock, from the event itself, as another thread may already have
  // overwritten the shared record.
  if (first)
    std::fprintf(stderr, "pravenor: the display refused a request (error %d, request %d, resource 0x%lx); going on\n",
                 e->error_code, e->request_code, e->resourceid);
  return 0;
}
}  // namespace

void InstallX11ErrorHandler() { XSetErrorHandler(RecordX11Error); }

// Copied under the lock, so the code, request and resource belong to the same error.
X11ErrorRecord X11ErrorsSurvived() {
  std::lock_guard<std::mutex> lock(g_xErrorsMutex);
  return g_xErrors;
}

unsigned long X11OwnColormap(_XDisplay* display, unsigned long window) {
  XWindowAttributes a{};
  // A failed request returns 0 here, provided the installed handler let the program survive the
  // error.
  if (!XGetWindowAttributes(display, window, &a) || a.colormap == None || !a.screen) return 0;
  return a.colormap == DefaultColormapOfScreen(a.screen) ? 0 : a.colormap;
}

bool X11HasCompositor(_XDisplay* display, int screen) {
  std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  // Screen 0 asks for _NET_WM_CM_S0. False creates a missing atom, so the answer rests on whether
  // the selection has an owner.
  Atom selection = XInternAtom(display, name.c_str(), False);
  return selection != None && XGetSelectionOwner(display, selection) != None;
}

std::vector<uint32_t> LayeredArgbImage(const Wnd* top, int* width, int* height) {
  uint32_t* bits = nullptr;
  int bw = 0, bh = 0, stride = 0;
  // This return leaves width and height unwritten.
  if (!top->backing || !GdiGetDibPixels(top->backing, &bits, &bw, &bh, &stride)) return {};
  const bool layered = (top->exStyle & WS_EX_LAYERED) != 0;
  const bool perPixel = layered && top->layeredByUpdate && (top->layeredFlags & ULW_ALPHA);
  // Starts fully transparent, so the pixels skipped below stay 0. The rows are packed without the
  // bitmap's stride.
  std::vector<uint32_t> out(static_cast<size_t>(bw) * bh, 0);
  for (int y = 0; y < bh; ++y) {
    const auto* row = GdiDibRow(bits, stride, y);
    uint32_t* dst = out.data() + static_cast<size_t>(y) * bw;
    for (int x = 0; x < bw; ++x) {
      uint32_t px = row[x];
      if ((layered && !LayeredPixelValueShown(top, px)) || (top->windowRgn && !PtInRegion(top->windowRgn, x, y)))
        continue;
      if (!perPixel) {
        // The stored top byte is ignored here: 0x00123456 becomes 0xFF123456.
        dst[x] = 0xFF000000u | (px & 0xFFFFFFu);
        continue;
      }
      // A colour above its alpha is no premultiplied colour: the compositor
      // would add light to what lies below instead of covering it.
      uint32_t a = px >> 24;
      // For example, 0x80FF4020 has alpha 0x80, so red drops from 0xFF to 0x80 and the result is
      // 0x80804020.
      uint32_t r = std::min<uint32_t>((px >> 16) & 0xFF, a), g = std::min<uint32_t>((px >> 8) & 0xFF, a),
               b = std::min<uint32_t>(px & 0xFF, a);
      dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  *width = bw;
  *height = bh;
  return out;
}

}  // namespace pv::wm

namespace pv::test {

std::vector<uint32_t> LayeredArgbImage(HWND hwnd, int* width, int* height) {
  pv::wm::Wnd* w = pv::wm::FromHandleQuiet(hwnd);
  return w ? pv::wm::LayeredArgbImage(w, width, height) : std::vector<uint32_t>{};
}

}  // namespace pv::test
