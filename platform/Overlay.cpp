#include "platform/Overlay.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "DesktopParts.h"
#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>

namespace {

using TRun = std::pair<int, int>;  // [first, last) columns

// Appends the runs of pixels of one row whose alpha is at least AMinAlpha (1 or more).
// Transparent stretches are skipped four pixels at a time: ink is sparse on an overlay.
void RowRuns(const uint32_t* ARow, int AWidth, uint32_t AMinAlpha, std::vector<TRun>& ARuns) {
  constexpr uint64_t kAlpha2 = 0xff000000ff000000ULL;
  int x = 0;
  while (x < AWidth) {
    while (x + 4 <= AWidth) {
      uint64_t pair[2];
      std::memcpy(pair, ARow + x, sizeof pair);
      if (((pair[0] | pair[1]) & kAlpha2) != 0) break;
      x += 4;
    }
    while (x < AWidth && (ARow[x] >> 24) < AMinAlpha) ++x;
    if (x >= AWidth) break;
    const int first = x;
    while (x < AWidth && (ARow[x] >> 24) >= AMinAlpha) ++x;
    ARuns.emplace_back(first, x);
  }
}

// XRectangle holds 16-bit fields; clamping keeps a large value from wrapping round, so 40000
// becomes 32767 and not a negative position.
short Coord(int AValue) {
  return static_cast<short>(std::clamp(AValue, -32768, 32767));
}

unsigned short Extent(int AValue) {
  return static_cast<unsigned short>(std::clamp(AValue, 0, 65535));
}

// AKind: ShapeInput or ShapeBounding.
void ShapeApply(WId AWindow, const TInputRects& ARects, int AKind) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0 || !YnkX11::XFixesReady(d)) return;
  const Window win = static_cast<Window>(AWindow);
  // Two words of header, two per rectangle.
  long maxWords = XExtendedMaxRequestSize(d);
  if (maxWords == 0) maxWords = XMaxRequestSize(d);
  if (static_cast<long>(ARects.size()) > (maxWords - 8) / 2) {
    XFixesSetWindowShapeRegion(d, win, AKind, 0, 0, 0);
    XFlush(d);
    return;
  }
  std::vector<XRectangle> rects;
  rects.reserve(ARects.size());
  for (const QRect& r : ARects) {
    if (r.isEmpty()) continue;
    rects.push_back({Coord(r.x()), Coord(r.y()), Extent(r.width()), Extent(r.height())});
  }
  // Never the Shape extension's rectangle list: above 32,765 rectangles it silently breaks
  // the connection. An XFixes region takes any number.
  XserverRegion region = XFixesCreateRegion(d, rects.data(), static_cast<int>(rects.size()));
  XFixesSetWindowShapeRegion(d, win, AKind, 0, 0, region);
  XFixesDestroyRegion(d, region);
  XFlush(d);
}

// The child of the root window that holds AWindow (its frame when a window manager framed
// it); 0 when AWindow does not exist.
Window TopLevelOf(Display* ADisplay, Window AWindow) {
  Window w = AWindow;
  // Each step is a round trip to the server; the depth limit ends the climb even if windows are
  // reparented meanwhile. Callers hold an error trap, since a vanished window raises an X error
  // that Xlib's default handler answers by ending the program.
  for (int depth = 0; depth < 64; ++depth) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(ADisplay, w, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
  return 0;
}

// A slave pointer Qt treats as a tablet: a pressure axis, or a pen's parts by name.
bool TabletLike(const XIDeviceInfo& ADevice, Atom APressure) {
  for (int c = 0; c < ADevice.num_classes; ++c) {
    if (ADevice.classes[c]->type != XIValuatorClass) continue;
    const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(ADevice.classes[c]);
    if (APressure != 0 && v->label == APressure) return true;
  }
  const QByteArray name = QByteArray(ADevice.name).toLower();
  return name.contains("stylus") || name.contains("eraser");
}

std::vector<int> TabletDevices(Display* ADisplay) {
  std::vector<int> out;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(ADisplay, XIAllDevices, &count);
  if (devices == nullptr) return out;
  const Atom pressure = XInternAtom(ADisplay, "Abs Pressure", True);
  for (int i = 0; i < count; ++i)
    if (devices[i].use == XISlavePointer && TabletLike(devices[i], pressure))
      out.push_back(devices[i].deviceid);
  XIFreeDeviceInfo(devices);
  return out;
}

struct TStackWatch {
  std::function<void()> OnChange;
  int Handler = 0;
  bool Pending = false;
  QElapsedTimer Last;
  // Answers of the stacking queries, good until the root's children change: the watch timer
  // asks them five times a second and each costs several round trips.
  uint64_t Generation = 1;
  std::map<std::pair<WId, WId>, std::pair<uint64_t, bool>> Answers;  // (window, other)
};

TStackWatch& Watch() {
  static TStackWatch w;
  return w;
}

void StackingChanged();

// Selects the root's child changes on the private connection, once; false without it.
bool StackingEventsOn(Display* ADisplay) {
  TStackWatch& w = Watch();
  if (w.Handler != 0) return true;
  if (ADisplay == nullptr) return false;
  // Synchronously: windows mapped after this call are reported.
  XSelectInput(ADisplay, DefaultRootWindow(ADisplay), SubstructureNotifyMask);
  XSync(ADisplay, False);
  w.Handler = YnkX11::EventHandlerAdd([](XEvent& AEvent) {
    if (AEvent.xany.window != DefaultRootWindow(AEvent.xany.display)) return;
    switch (AEvent.type) {
      case MapNotify:
      case ConfigureNotify:
      case CirculateNotify:
      case ReparentNotify:
        ++Watch().Generation;
        StackingChanged();
        break;
      case UnmapNotify:
      case DestroyNotify:
      case GravityNotify:
        ++Watch().Generation;
        break;
      default:
        break;
    }
  });
  YnkX11::CloseHandlerAdd([] {
    Watch().Handler = 0;
    Watch().Answers.clear();
  });
  return true;
}

// A stacking answer kept from before, when nothing changed since; reads the events the server
// has sent first, without a round trip.
std::optional<bool> StackingAnswer(Display* ADisplay, WId AWindow, WId AOther) {
  if (!StackingEventsOn(ADisplay)) return std::nullopt;
  YnkX11::DispatchPending();
  TStackWatch& w = Watch();
  auto it = w.Answers.find({AWindow, AOther});
  if (it == w.Answers.end() || it->second.first != w.Generation) return std::nullopt;
  return it->second.second;
}

bool StackingAnswerKeep(WId AWindow, WId AOther, bool AAnswer) {
  TStackWatch& w = Watch();
  if (w.Handler != 0) w.Answers[{AWindow, AOther}] = {w.Generation, AAnswer};
  return AAnswer;
}

void StackingChanged() {
  TStackWatch& w = Watch();
  if (w.Pending || !w.OnChange) return;
  w.Pending = true;
  // An event 30 ms after the last callback waits another 70 ms; the first event, or one after 100
  // ms of quiet, waits 0 ms and runs from the event loop.
  const qint64 since = w.Last.isValid() ? w.Last.elapsed() : 100;
  QTimer::singleShot(static_cast<int>(std::max<qint64>(0, 100 - since)), qApp, [] {
    TStackWatch& ww = Watch();
    ww.Pending = false;
    ww.Last.restart();
    // Tested again because the watch may have been cleared while the timer was waiting.
    if (ww.OnChange) ww.OnChange();
  });
}

bool WindowIsAboveNow(Display* d, WId AUpper, WId ALower) {
  YnkX11::TErrorTrap trap(d);
  const Window upper = TopLevelOf(d, static_cast<Window>(AUpper));
  const Window lower = TopLevelOf(d, static_cast<Window>(ALower));
  if (upper == 0 || lower == 0) return false;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  // Children come bottom first.
  int iu = -1;
  int il = -1;
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == upper) iu = static_cast<int>(i);
    if (children[i] == lower) il = static_cast<int>(i);
  }
  if (children != nullptr) XFree(children);
  return iu >= 0 && il >= 0 && iu > il;
}

bool OtherWindowAboveNow(Display* d, WId AWindow) {
  YnkX11::TErrorTrap trap(d);
  const Window target = TopLevelOf(d, static_cast<Window>(AWindow));
  if (target == 0) return false;
  XWindowAttributes targetAttr;
  if (!XGetWindowAttributes(d, target, &targetAttr)) return false;
  const QRect targetRect(targetAttr.x, targetAttr.y, targetAttr.width + 2 * targetAttr.border_width,
                         targetAttr.height + 2 * targetAttr.border_width);
  std::set<Window> ours;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->handle() != nullptr && w->isVisible())
      ours.insert(TopLevelOf(d, static_cast<Window>(w->winId())));

  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool above = false;
  bool passed = false;  // children come bottom first
  for (unsigned int i = 0; i < count && !above; ++i) {
    const Window c = children[i];
    if (c == target) {
      passed = true;
      continue;
    }
    if (!passed || ours.count(c) != 0) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, c, &a)) continue;  // gone meanwhile
    if (a.map_state != IsViewable || a.c_class != InputOutput) continue;
    above = targetRect.intersects(
        QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width));
  }
  if (children != nullptr) XFree(children);
  return above;
}

// Qt takes the buttons from XInput's press and release, and asks XKB for every change of the
// keyboard's state, which holds the buttons too: each press and release came a second time.
// Those state events go; the keyboard's own changes stay. Once per connection.
void ButtonStateEventsOff(Display* ADisplay) {
  static Display* done = nullptr;
  if (done == ADisplay) return;
  done = ADisplay;
  // Asked with versions: Xlib would not use the extension otherwise on a display whose key
  // table it loaded.
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (!XkbLibraryVersion(&major, &minor)) return;
  if (!XkbUseExtension(ADisplay, &major, &minor)) return;
  XkbSelectEventDetails(ADisplay, XkbUseCoreKbd, XkbStateNotify, XkbPointerButtonMask, 0);
}

}  // namespace

TInputRects InputRectsFromImage(const QImage& AImage, const std::vector<QRect>& AExtra,
                                int AMinAlpha) {
  const auto minAlpha = static_cast<uint32_t>(std::clamp(AMinAlpha, 1, 255));
  TInputRects out;
  if (!AImage.isNull() && !AImage.hasAlphaChannel()) {
    out.push_back(AImage.rect());
  } else if (!AImage.isNull()) {
    QImage converted;
    const QImage* img = &AImage;
    if (AImage.format() != QImage::Format_ARGB32 &&
        AImage.format() != QImage::Format_ARGB32_Premultiplied) {
      converted = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      img = &converted;
    }
    std::vector<TRun> prev;
    std::vector<TRun> cur;
    size_t bandStart = 0;
    const int w = img->width();
    for (int y = 0; y < img->height(); ++y) {
      cur.clear();
      RowRuns(reinterpret_cast<const uint32_t*>(img->constScanLine(y)), w, minAlpha, cur);
      if (!cur.empty() && cur == prev) {
        for (size_t i = bandStart; i < out.size(); ++i) out[i].setBottom(y);
      } else {
        bandStart = out.size();
        for (const TRun& run : cur) out.emplace_back(run.first, y, run.second - run.first, 1);
      }
      std::swap(prev, cur);
    }
  }
  out.insert(out.end(), AExtra.begin(), AExtra.end());
  return out;
}

void YnkX11::WindowInputShapeSet(WId AWindow, const TInputRects& ARects) {
  ShapeApply(AWindow, ARects, ShapeInput);
}

void YnkX11::WindowInputShapeSet(WId AWindow, const QRegion& ARegion) {
  ShapeApply(AWindow, TInputRects(ARegion.begin(), ARegion.end()), ShapeInput);
}

void YnkX11::WindowShapeSet(WId AWindow, const TInputRects& ARects) {
  ShapeApply(AWindow, ARects, ShapeBounding);
}

void YnkX11::WindowShapeCombine(WId AWindow, const TInputRects& ACut, const TInputRects& AAdd) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0) return;
  const Window win = static_cast<Window>(AWindow);
  // Sent in parts well below the request limit (see ShapeApply); a union or a cut taken in
  // parts is the same.
  long maxWords = XExtendedMaxRequestSize(d);
  if (maxWords == 0) maxWords = XMaxRequestSize(d);
  const size_t chunk = static_cast<size_t>(std::clamp<long>((maxWords - 8) / 2, 1, 16384));
  const auto send = [&](const TInputRects& ARects, int AOp) {
    std::vector<XRectangle> rects;
    rects.reserve(std::min(ARects.size(), chunk));
    for (size_t i = 0; i < ARects.size(); ++i) {
      const QRect& r = ARects[i];
      if (!r.isEmpty())
        rects.push_back({Coord(r.x()), Coord(r.y()), Extent(r.width()), Extent(r.height())});
      if (rects.size() == chunk || (i + 1 == ARects.size() && !rects.empty())) {
        XShapeCombineRectangles(d, win, ShapeBounding, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), AOp, Unsorted);
        rects.clear();
      }
    }
  };
  send(ACut, ShapeSubtract);
  send(AAdd, ShapeUnion);
  XFlush(d);
}

void YnkX11::WindowShapeReset(WId AWindow) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0 || !YnkX11::XFixesReady(d)) return;
  XFixesSetWindowShapeRegion(d, static_cast<Window>(AWindow), ShapeBounding, 0, 0, 0);
  XFlush(d);
}

namespace {

// An X cursor that looks like ACursor (the server's own shapes for Qt's standard ones); 0 where
// none can be made.
Cursor CursorMake(Display* ADisplay, const QCursor& ACursor) {
  if (ACursor.shape() != Qt::BitmapCursor) {
    unsigned int glyph = XC_left_ptr;
    switch (ACursor.shape()) {
      case Qt::CrossCursor:
        glyph = XC_crosshair;
        break;
      case Qt::IBeamCursor:
        glyph = XC_xterm;
        break;
      case Qt::PointingHandCursor:
        glyph = XC_hand2;
        break;
      case Qt::SizeAllCursor:
      case Qt::OpenHandCursor:
      case Qt::ClosedHandCursor:
        glyph = XC_fleur;
        break;
      default:
        break;
    }
    return XCreateFontCursor(ADisplay, glyph);
  }
  const QPixmap pm = ACursor.pixmap();
  XRenderPictFormat* format = XRenderFindStandardFormat(ADisplay, PictStandardARGB32);
  if (pm.isNull() || format == nullptr) return 0;
  QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Qt's hot spot is in device-independent pixels.
  const QPoint hot = (QPointF(ACursor.hotSpot()) * pm.devicePixelRatio()).toPoint();
  const Window root = DefaultRootWindow(ADisplay);
  const Pixmap pixmap = XCreatePixmap(ADisplay, root, static_cast<unsigned>(img.width()),
                                      static_cast<unsigned>(img.height()), 32);
  XImage* xi =
      XCreateImage(ADisplay, DefaultVisual(ADisplay, DefaultScreen(ADisplay)), 32, ZPixmap, 0,
                   reinterpret_cast<char*>(img.bits()), static_cast<unsigned>(img.width()),
                   static_cast<unsigned>(img.height()), 32, static_cast<int>(img.bytesPerLine()));
  if (xi == nullptr) {
    XFreePixmap(ADisplay, pixmap);
    return 0;
  }
  // QImage's words are in this machine's byte order.
  xi->byte_order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst;
  GC gc = XCreateGC(ADisplay, pixmap, 0, nullptr);
  XPutImage(ADisplay, pixmap, gc, xi, 0, 0, 0, 0, static_cast<unsigned>(img.width()),
            static_cast<unsigned>(img.height()));
  XFreeGC(ADisplay, gc);
  xi->data = nullptr;  // the QImage's
  XDestroyImage(xi);
  const Picture picture = XRenderCreatePicture(ADisplay, pixmap, format, 0, nullptr);
  const Cursor cursor = XRenderCreateCursor(ADisplay, picture, static_cast<unsigned>(hot.x()),
                                            static_cast<unsigned>(hot.y()));
  XRenderFreePicture(ADisplay, picture);
  XFreePixmap(ADisplay, pixmap);
  return cursor;
}

// The X cursor for ACursor, made once for as long as the same cursor is asked for (the hold is
// taken again every so often).
Cursor CursorFor(Display* ADisplay, const QCursor& ACursor) {
  struct TMade {
    Display* Dpy = nullptr;
    int Form = 0;  // Qt::CursorShape (X.h takes that name for a macro)
    qint64 PixmapKey = 0;
    QPoint Hot;
    Cursor Id = 0;
  };
  static TMade made;
  const qint64 key = ACursor.shape() == Qt::BitmapCursor ? ACursor.pixmap().cacheKey() : 0;
  if (made.Id != 0 && made.Dpy == ADisplay && made.Form == static_cast<int>(ACursor.shape()) &&
      made.PixmapKey == key && made.Hot == ACursor.hotSpot())
    return made.Id;
  if (made.Id != 0 && made.Dpy == ADisplay) XFreeCursor(ADisplay, made.Id);
  made = {ADisplay, static_cast<int>(ACursor.shape()), key, ACursor.hotSpot(),
          CursorMake(ADisplay, ACursor)};
  return made.Id;
}

}  // namespace

bool YnkX11::PointerHold(WId AWindow, TPointerHold AHold, const QCursor& ACursor) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0) return false;
  int device = 0;
  if (!XIGetClientPointer(d, None, &device)) return false;
  if (AHold == TPointerHold::Released) {
    XIUngrabDevice(d, device, CurrentTime);
    XFlush(d);
    return true;
  }
  // Beside: events over our own windows go to them as usual; the rest (the desktop showing
  // through the shape) comes to AWindow.
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  for (const int type : {XI_ButtonPress, XI_ButtonRelease, XI_Motion, XI_Enter, XI_Leave})
    XISetMask(bits.data(), type);
  XIEventMask mask{device, static_cast<int>(bits.size()), bits.data()};
  // Without a cursor of its own the grab would show the one of the window beneath.
  const Cursor cursor = CursorFor(d, ACursor);
  const int status =
      XIGrabDevice(d, device, static_cast<Window>(AWindow), CurrentTime, cursor, XIGrabModeAsync,
                   XIGrabModeAsync, AHold == TPointerHold::Beside ? True : False, &mask);
  return status == GrabSuccess;
}

void YnkX11::WindowInputShapeReset(WId AWindow) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0 || !YnkX11::XFixesReady(d)) return;
  XFixesSetWindowShapeRegion(d, static_cast<Window>(AWindow), ShapeInput, 0, 0, 0);
  XFlush(d);
}

bool YnkX11::PlainPointer(Display* ADisplay, int ADevice) {
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(ADisplay, ADevice, &count);
  if (devices == nullptr) return false;
  bool plain = count == 1 && devices[0].use == XISlavePointer &&
               !TabletLike(devices[0], XInternAtom(ADisplay, "Abs Pressure", True));
  // A touchscreen's touches become mouse events only by emulation.
  for (int c = 0; plain && c < devices[0].num_classes; ++c) {
    const XIAnyClassInfo* k = devices[0].classes[c];
    plain = k->type != XITouchClass ||
            reinterpret_cast<const XITouchClassInfo*>(k)->mode != XIDirectTouch;
  }
  XIFreeDeviceInfo(devices);
  return plain;
}

bool YnkX11::WindowPointerEventsOnce(WId AWindow) {
  Display* d = YnkX11::QtDisplay();
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (d == nullptr || AWindow == 0 ||
      !XQueryExtension(d, "XInputExtension", &opcode, &event, &error))
    return false;
  ButtonStateEventsOff(d);
  const Window win = static_cast<Window>(AWindow);
  YnkX11::TErrorTrap trap(d);
  // Qt's selection, whatever it holds (touch and gestures too), as it asked for it.
  int count = 0;
  XIEventMask* masks = XIGetSelectedEvents(d, win, &count);
  std::vector<unsigned char> all;
  std::vector<unsigned char> master;
  for (int i = 0; i < count; ++i) {
    std::vector<unsigned char>* into = masks[i].deviceid == XIAllDevices         ? &all
                                       : masks[i].deviceid == XIAllMasterDevices ? &master
                                                                                 : nullptr;
    if (into != nullptr) into->assign(masks[i].mask, masks[i].mask + masks[i].mask_len);
  }
  if (masks != nullptr) XFree(masks);
  if (trap.Failed() || all.empty()) return !trap.Failed() && !master.empty();
  if (master.size() < all.size()) master.resize(all.size(), 0);
  for (size_t i = 0; i < all.size(); ++i) master[i] |= all[i];

  std::vector<XIEventMask> select;
  // An empty mask takes the selection for all devices away.
  select.push_back({XIAllDevices, 0, nullptr});
  select.push_back({XIAllMasterDevices, static_cast<int>(master.size()), master.data()});
  for (int id : TabletDevices(d))
    select.push_back({id, static_cast<int>(master.size()), master.data()});
  XISelectEvents(d, win, select.data(), static_cast<int>(select.size()));
  XFlush(d);
  return !trap.Failed();
}

void YnkX11::WindowRaise(WId AWindow) {
  Display* d = YnkX11::QtDisplay();
  if (d == nullptr || AWindow == 0) return;
  XRaiseWindow(d, static_cast<Window>(AWindow));
  XFlush(d);
}

void YnkX11::WindowStackUnder(WId AWindow, WId ASibling) {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr || AWindow == 0 || ASibling == 0) return;
  YnkX11::TErrorTrap trap(d);
  const Window win = TopLevelOf(d, static_cast<Window>(AWindow));
  const Window sibling = TopLevelOf(d, static_cast<Window>(ASibling));
  if (win == 0 || sibling == 0 || win == sibling) return;
  XWindowChanges changes{};
  changes.sibling = sibling;
  changes.stack_mode = Below;
  XConfigureWindow(d, win, CWSibling | CWStackMode, &changes);
}

bool YnkX11::WindowIsAbove(WId AUpper, WId ALower) {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr || AUpper == 0 || ALower == 0) return false;
  if (const std::optional<bool> known = StackingAnswer(d, AUpper, ALower)) return *known;
  return StackingAnswerKeep(AUpper, ALower, WindowIsAboveNow(d, AUpper, ALower));
}

QRect YnkX11::WindowFrameRect(WId AWindow) {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr || AWindow == 0) return {};
  YnkX11::TErrorTrap trap(d);
  const Window top = TopLevelOf(d, static_cast<Window>(AWindow));
  XWindowAttributes a;
  if (top == 0 || !XGetWindowAttributes(d, top, &a) || a.map_state != IsViewable) return {};
  return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

bool YnkX11::OtherWindowAbove(WId AWindow) {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr || AWindow == 0) return false;
  if (const std::optional<bool> known = StackingAnswer(d, AWindow, 0)) return *known;
  return StackingAnswerKeep(AWindow, 0, OtherWindowAboveNow(d, AWindow));
}

void YnkX11::StackingWatchSet(std::function<void()> AOnChange) {
  Watch().OnChange = std::move(AOnChange);
  // The root's events stay selected without a watcher: the kept answers follow them.
  if (Watch().OnChange) StackingEventsOn(YnkX11::OwnDisplay());
}
