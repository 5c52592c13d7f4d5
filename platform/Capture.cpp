// Monitor capture: the root window's pixels of one monitor, with the program's own overlay
// stepped out of the picture first.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "DesktopParts.h"
#include "X11Connection.h"
#include "platform/Monitors.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

std::vector<QPointer<QWidget>> gExcluded;

// After the overlay stepped out, the compositor (or, without one, the windows beneath)
// repaints in its own time. Screen damage tells when: once damage over the overlay's area
// arrived and the screen then stayed quiet for a frame, the picture is the desktop's.
constexpr qint64 kQuietMs = 16;
constexpr qint64 kMaxWaitMs = 250;
// Without the DAMAGE extension: about two frames, measured on a software compositor.
constexpr unsigned long kBlindWaitMs = 35;

// Watches the root window's damage from its creation on, on the private connection.
class TRepaintWatch {
 public:
  explicit TRepaintWatch(Display* ADisplay) : FDisplay(ADisplay) {
    int errorBase = 0;
    if (FDisplay == nullptr || !XDamageQueryExtension(FDisplay, &FEventBase, &errorBase)) return;
    int major = 1;
    int minor = 1;
    XDamageQueryVersion(FDisplay, &major, &minor);
    FDamage = XDamageCreate(FDisplay, DefaultRootWindow(FDisplay), XDamageReportRawRectangles);
    // Damage from before this point is not the repaint we wait for.
    XSync(FDisplay, False);
    Read(QRect(), nullptr);
  }

  ~TRepaintWatch() {
    if (FDamage != 0) {
      XDamageDestroy(FDisplay, FDamage);
      XSync(FDisplay, False);
      Read(QRect(), nullptr);
    }
    // The rest of the platform layer's events were left queued: their handlers get them now.
    YnkX11::DispatchPending();
  }

  TRepaintWatch(const TRepaintWatch&) = delete;
  TRepaintWatch& operator=(const TRepaintWatch&) = delete;

  // Returns once AArea (root coordinates) was repainted and the screen went quiet.
  void Wait(const QRect& AArea) {
    if (FDamage == 0) {
      QThread::msleep(kBlindWaitMs);
      return;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    for (;;) {
      Read(AArea, [&] { last = clock.elapsed(); });
      const qint64 now = clock.elapsed();
      if ((last >= 0 && now - last >= kQuietMs) || now >= kMaxWaitMs) return;
      const qint64 until = last >= 0 ? last + kQuietMs : kMaxWaitMs;
      pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::max<qint64>(1, until - now)));
    }
  }

 private:
  static Bool IsDamage(Display*, XEvent* AEvent, XPointer AWatch) {
    const auto* watch = reinterpret_cast<const TRepaintWatch*>(AWatch);
    return AEvent->type == watch->FEventBase + XDamageNotify ? True : False;
  }

  // Takes the damage that arrived, leaving every other event queued: a generic event's data
  // (a raw key's) lasts only until the next event is taken, so one taken and kept for later
  // would reach its handler empty. Calls AOnHit for damage that touches AArea.
  void Read(const QRect& AArea, const std::function<void()>& AOnHit) {
    XEvent ev;
    while (XCheckIfEvent(FDisplay, &ev, IsDamage, reinterpret_cast<XPointer>(this)) != 0) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(ev);
      const QRect r(damage.area.x, damage.area.y, damage.area.width, damage.area.height);
      if (AOnHit && r.intersects(AArea)) AOnHit();
    }
  }

  Display* FDisplay;
  int FEventBase = 0;
  Damage FDamage = 0;
};

// Takes the registered windows over the monitor out of the picture for its lifetime.
class TStepOut {
 public:
  // AWait: returns once the screen beneath was repainted (for a read of the X server).
  explicit TStepOut(const QRect& AMonitor, bool AWait = true) {
    FDisplay = YnkX11::QtDisplay();
    Display* own = YnkX11::OwnDisplay();
    if (FDisplay == nullptr || own == nullptr || !YnkX11::XFixesReady(FDisplay)) return;
    gExcluded.erase(std::remove(gExcluded.begin(), gExcluded.end(), nullptr), gExcluded.end());
    std::vector<Window> windows;
    for (const QPointer<QWidget>& entry : gExcluded) {
      const QWidget* w = entry.data();
      if (w != nullptr && w->isWindow() && w->isVisible() && w->internalWinId() != 0 &&
          w->frameGeometry().intersects(AMonitor))
        windows.push_back(static_cast<Window>(w->internalWinId()));
    }
    if (windows.empty()) return;
    // Where the windows are on the screen, in device pixels: the damage to wait for.
    QRect area;
    for (Window win : windows) {
      Window root = 0;
      Window child = 0;
      int x = 0;
      int y = 0;
      unsigned int width = 0;
      unsigned int height = 0;
      unsigned int border = 0;
      unsigned int depth = 0;
      if (XGetGeometry(own, win, &root, &x, &y, &width, &height, &border, &depth) &&
          XTranslateCoordinates(own, win, root, 0, 0, &x, &y, &child))
        area |= QRect(x, y, static_cast<int>(width), static_cast<int>(height));
    }
    TRepaintWatch watch(own);
    for (Window win : windows) {
      TSaved saved;
      saved.Win = win;
      int shaped = 0;
      int clipShaped = 0;
      int x = 0;
      int y = 0;
      int cx = 0;
      int cy = 0;
      unsigned int width = 0;
      unsigned int height = 0;
      unsigned int cw = 0;
      unsigned int ch = 0;
      XShapeQueryExtents(FDisplay, win, &shaped, &x, &y, &width, &height, &clipShaped, &cx, &cy,
                         &cw, &ch);
      if (shaped) saved.Region = XFixesCreateRegionFromWindow(FDisplay, win, ShapeBounding);
      XserverRegion empty = XFixesCreateRegion(FDisplay, nullptr, 0);
      XFixesSetWindowShapeRegion(FDisplay, win, ShapeBounding, 0, 0, empty);
      XFixesDestroyRegion(FDisplay, empty);
      FSaved.push_back(saved);
    }
    XSync(FDisplay, False);
    if (AWait) watch.Wait(area);
  }

  ~TStepOut() {
    if (FSaved.empty()) return;
    for (const TSaved& s : FSaved) {
      XFixesSetWindowShapeRegion(FDisplay, s.Win, ShapeBounding, 0, 0, s.Region);
      if (s.Region != 0) XFixesDestroyRegion(FDisplay, s.Region);
    }
    XFlush(FDisplay);
  }

  TStepOut(const TStepOut&) = delete;
  TStepOut& operator=(const TStepOut&) = delete;

 private:
  struct TSaved {
    Window Win = 0;
    XserverRegion Region = 0;  // 0: the window had no bounding shape
  };
  Display* FDisplay = nullptr;
  std::vector<TSaved> FSaved;
};

// One shared-memory image kept between captures of the same size (a new segment costs a
// round trip and page faults on first touch).
struct TShmImage {
  XShmSegmentInfo Info{};
  XImage* Image = nullptr;
  bool Unusable = false;  // no MIT-SHM, or the server cannot attach (remote display)
};

// The private connection has closed: segments still handed out need no detach from it.
bool gShmDisplayClosed = false;

TShmImage& Shm() {
  static TShmImage s;
  return s;
}

void ShmRelease(Display* ADisplay) {
  TShmImage& s = Shm();
  if (s.Image == nullptr) return;
  XShmDetach(ADisplay, &s.Info);
  XSync(ADisplay, False);
  shmdt(s.Info.shmaddr);
  s.Image->data = nullptr;  // not malloc'ed: XDestroyImage must not free it
  XDestroyImage(s.Image);
  s.Image = nullptr;
  s.Info = XShmSegmentInfo{};
}

XImage* ShmImage(Display* ADisplay, int AWidth, int AHeight) {
  TShmImage& s = Shm();
  if (s.Unusable) return nullptr;
  if (s.Image != nullptr && s.Image->width == AWidth && s.Image->height == AHeight) return s.Image;
  ShmRelease(ADisplay);
  static bool registered = false;
  if (!registered) {
    if (!XShmQueryExtension(ADisplay)) {
      s.Unusable = true;
      return nullptr;
    }
    YnkX11::CloseHandlerAdd([] {
      if (Display* d = YnkX11::OwnDisplay()) ShmRelease(d);
      gShmDisplayClosed = true;
    });
    registered = true;
  }
  const int screen = DefaultScreen(ADisplay);
  XImage* img =
      XShmCreateImage(ADisplay, DefaultVisual(ADisplay, screen), DefaultDepth(ADisplay, screen),
                      ZPixmap, nullptr, &s.Info, AWidth, AHeight);
  if (img == nullptr) {
    s.Unusable = true;
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(img->bytes_per_line) * AHeight;
  s.Info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s.Info.shmid < 0) {
    XDestroyImage(img);
    s.Unusable = true;
    return nullptr;
  }
  void* addr = shmat(s.Info.shmid, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr): shmat's error
    shmctl(s.Info.shmid, IPC_RMID, nullptr);
    XDestroyImage(img);
    s.Unusable = true;
    return nullptr;
  }
  s.Info.shmaddr = img->data = static_cast<char*>(addr);
  s.Info.readOnly = False;
  bool attached = false;
  {
    YnkX11::TErrorTrap trap(ADisplay);
    attached = XShmAttach(ADisplay, &s.Info) && !trap.Failed();
  }
  // Both sides are attached (or the server never will be): the segment goes with the last
  // detach, also when the program dies.
  shmctl(s.Info.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(s.Info.shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
    s.Info = XShmSegmentInfo{};
    s.Unusable = true;
    return nullptr;
  }
  s.Image = img;
  return img;
}

// The segments handed over as pictures; their detach waits for the picture to go.
struct TShmPicture {
  XShmSegmentInfo Info;
  XImage* Image;
};

// Makes the shared image's pixels the picture itself, opaque, when they have the picture's
// format: no copy, and no second image of the monitor's size kept for the next capture. The
// next capture takes a fresh segment. A null image when the pixels need converting.
QImage ShmTake() {
  TShmImage& s = Shm();
  XImage* img = s.Image;
  const bool native =
      Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? img->byte_order == LSBFirst : img->byte_order == MSBFirst;
  if (img->bits_per_pixel != 32 || !native || img->red_mask != 0xff0000 ||
      img->green_mask != 0xff00 || img->blue_mask != 0xff)
    return QImage();
  for (int y = 0; y < img->height; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line);
    for (int x = 0; x < img->width; ++x) row[x] |= 0xff000000U;
  }
  auto* picture = new TShmPicture{s.Info, img};
  const auto release = [](void* AInfo) {
    auto* p = static_cast<TShmPicture*>(AInfo);
    // A closed connection has taken the server's side with it.
    if (Display* d = gShmDisplayClosed ? nullptr : YnkX11::OwnDisplay()) {
      XShmDetach(d, &p->Info);
      XFlush(d);
    }
    shmdt(p->Info.shmaddr);
    p->Image->data = nullptr;  // not malloc'ed: XDestroyImage must not free it
    XDestroyImage(p->Image);
    delete p;
  };
  QImage out(reinterpret_cast<uchar*>(img->data), img->width, img->height, img->bytes_per_line,
             QImage::Format_ARGB32_Premultiplied, release, picture);
  if (out.isNull()) {
    delete picture;
    return QImage();
  }
  s.Image = nullptr;
  s.Info = XShmSegmentInfo{};
  return out;
}

int MaskShift(unsigned long AMask) {
  int shift = 0;
  while (AMask != 0 && (AMask & 1UL) == 0) {
    AMask >>= 1;
    ++shift;
  }
  return shift;
}

int MaskBits(unsigned long AMask) {
  int bits = 0;
  for (; AMask != 0; AMask >>= 1) bits += static_cast<int>(AMask & 1UL);
  return bits;
}

// Copies AImage into ADst at AAt, made opaque (a root window has no alpha to keep).
void PixelsCopy(XImage* AImage, QImage& ADst, QPoint AAt) {
  const bool native = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AImage->byte_order == LSBFirst
                                                      : AImage->byte_order == MSBFirst;
  const int w = std::min(AImage->width, ADst.width() - AAt.x());
  const int h = std::min(AImage->height, ADst.height() - AAt.y());
  if (AImage->bits_per_pixel == 32 && native && AImage->red_mask == 0xff0000 &&
      AImage->green_mask == 0xff00 && AImage->blue_mask == 0xff) {
    for (int y = 0; y < h; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(ADst.scanLine(AAt.y() + y)) + AAt.x();
      std::memcpy(dst, AImage->data + static_cast<ptrdiff_t>(y) * AImage->bytes_per_line,
                  static_cast<size_t>(w) * 4);
      for (int x = 0; x < w; ++x) dst[x] |= 0xff000000U;
    }
    return;
  }
  // Any other visual (16-bit, odd masks): slow but exact.
  const unsigned long masks[3] = {AImage->red_mask, AImage->green_mask, AImage->blue_mask};
  int shifts[3];
  int bits[3];
  for (int c = 0; c < 3; ++c) {
    shifts[c] = MaskShift(masks[c]);
    bits[c] = MaskBits(masks[c]);
  }
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(ADst.scanLine(AAt.y() + y)) + AAt.x();
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(AImage, x, y);
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const unsigned long v = (p & masks[c]) >> shifts[c];
        const unsigned long maxV = bits[c] > 0 ? (1UL << bits[c]) - 1 : 1;
        rgb = (rgb << 8) | static_cast<uint32_t>(v * 255 / maxV);
      }
      dst[x] = 0xff000000U | rgb;
    }
  }
}

// Reads ADevice (root coordinates) into ADst; parts off the root window stay as they are.
// ADst null: made here, of ADevice's size, black where the root window does not reach.
void RootRead(Display* ADisplay, const QRect& ADevice, QImage& ADst) {
  const auto made = [&] {
    if (!ADst.isNull()) return;
    ADst = QImage(ADevice.size(), QImage::Format_ARGB32_Premultiplied);
    ADst.fill(0xff000000U);
  };
  const Window root = DefaultRootWindow(ADisplay);
  Window rootRet = 0;
  int x = 0;
  int y = 0;
  unsigned int rootW = 0;
  unsigned int rootH = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (!XGetGeometry(ADisplay, root, &rootRet, &x, &y, &rootW, &rootH, &border, &depth)) {
    made();
    return;
  }
  const QRect area = ADevice & QRect(0, 0, static_cast<int>(rootW), static_cast<int>(rootH));
  if (area.isEmpty()) {
    made();
    return;
  }
  const QPoint at = area.topLeft() - ADevice.topLeft();
  if (XImage* shm = ShmImage(ADisplay, area.width(), area.height())) {
    YnkX11::TErrorTrap trap(ADisplay);
    if (XShmGetImage(ADisplay, root, shm, area.x(), area.y(), AllPlanes) && !trap.Failed()) {
      if (ADst.isNull() && area == ADevice) {
        ADst = ShmTake();
        if (!ADst.isNull()) return;
      }
      made();
      PixelsCopy(shm, ADst, at);
      return;
    }
  }
  made();
  YnkX11::TErrorTrap trap(ADisplay);
  XImage* img = XGetImage(ADisplay, root, area.x(), area.y(), static_cast<unsigned>(area.width()),
                          static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  if (img == nullptr) return;
  PixelsCopy(img, ADst, at);
  XDestroyImage(img);
}

}  // namespace

void YnkX11::MonitorCaptureNow(const QRect& ADevice, const QRect& ALogical, QImage& ABitmap) {
  QImage img;
  if (Display* d = YnkX11::OwnDisplay()) {
    TStepOut out(ALogical);
    RootRead(d, ADevice, img);
  }
  if (img.isNull()) {
    img = QImage(ADevice.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(0xff000000U);
  }
  ABitmap = std::move(img);
}

std::shared_ptr<void> YnkX11::CaptureStepOut(const QRect& ALogical) {
  return std::make_shared<TStepOut>(ALogical, false);
}

void YnkX11::CaptureExcludeAdd(QWidget* AWindow) {
  if (AWindow == nullptr) return;
  for (const QPointer<QWidget>& w : gExcluded)
    if (w == AWindow) return;
  gExcluded.emplace_back(AWindow);
}

void YnkX11::CaptureExcludeRemove(QWidget* AWindow) {
  gExcluded.erase(std::remove(gExcluded.begin(), gExcluded.end(), AWindow), gExcluded.end());
}
