// Monitor capture: the root window's pixels of one monitor, with the program's own overlay
// stepped out of the picture first.

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/Monitors.h"
#include "platform/X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

std::vector<QPointer<QWidget>> gExcluded;

// How long the compositor and the windows beneath get to show the desktop once the overlay
// stepped out: about two frames at 60 Hz, with a margin for a software compositor.
constexpr unsigned long kSettleMs = 35;

// Takes the registered windows over the monitor out of the picture for its lifetime.
class TStepOut {
 public:
  explicit TStepOut(const QRect& AMonitor) {
    FDisplay = YnkX11::QtDisplay();
    if (FDisplay == nullptr || !YnkX11::XFixesReady(FDisplay)) return;
    gExcluded.erase(std::remove(gExcluded.begin(), gExcluded.end(), nullptr), gExcluded.end());
    for (const QPointer<QWidget>& entry : gExcluded) {
      const QWidget* w = entry.data();
      if (w == nullptr || !w->isWindow() || !w->isVisible() || w->internalWinId() == 0 ||
          !w->frameGeometry().intersects(AMonitor))
        continue;
      TSaved saved;
      saved.Win = static_cast<Window>(w->internalWinId());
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
      XShapeQueryExtents(FDisplay, saved.Win, &shaped, &x, &y, &width, &height, &clipShaped, &cx,
                         &cy, &cw, &ch);
      if (shaped) saved.Region = XFixesCreateRegionFromWindow(FDisplay, saved.Win, ShapeBounding);
      XserverRegion empty = XFixesCreateRegion(FDisplay, nullptr, 0);
      XFixesSetWindowShapeRegion(FDisplay, saved.Win, ShapeBounding, 0, 0, empty);
      XFixesDestroyRegion(FDisplay, empty);
      FSaved.push_back(saved);
    }
    if (FSaved.empty()) return;
    XSync(FDisplay, False);
    // The compositor repaints in its own time; there is no portable signal for "done".
    QThread::msleep(kSettleMs);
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
  if (addr == reinterpret_cast<void*>(-1)) {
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
void RootRead(Display* ADisplay, const QRect& ADevice, QImage& ADst) {
  const Window root = DefaultRootWindow(ADisplay);
  Window rootRet = 0;
  int x = 0;
  int y = 0;
  unsigned int rootW = 0;
  unsigned int rootH = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (!XGetGeometry(ADisplay, root, &rootRet, &x, &y, &rootW, &rootH, &border, &depth)) return;
  const QRect area = ADevice & QRect(0, 0, static_cast<int>(rootW), static_cast<int>(rootH));
  if (area.isEmpty()) return;
  const QPoint at = area.topLeft() - ADevice.topLeft();
  if (XImage* shm = ShmImage(ADisplay, area.width(), area.height())) {
    YnkX11::TErrorTrap trap(ADisplay);
    if (XShmGetImage(ADisplay, root, shm, area.x(), area.y(), AllPlanes) && !trap.Failed()) {
      PixelsCopy(shm, ADst, at);
      return;
    }
  }
  YnkX11::TErrorTrap trap(ADisplay);
  XImage* img = XGetImage(ADisplay, root, area.x(), area.y(), static_cast<unsigned>(area.width()),
                          static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  if (img == nullptr) return;
  PixelsCopy(img, ADst, at);
  XDestroyImage(img);
}

}  // namespace

void MonitorCapture(int AIndex, QImage& ABitmap) {
  if (MonitorCount() == 0) MonitorsEnum();
  if (AIndex < 0 || AIndex >= MonitorCount()) AIndex = 0;
  QRect device(0, 0, 1, 1);
  QRect logical(0, 0, 1, 1);
  if (MonitorCount() > 0) {
    device = MonitorDeviceRects()[static_cast<size_t>(AIndex)];
    logical = MonitorRects()[static_cast<size_t>(AIndex)];
  }
  QImage img(device.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(0xff000000U);
  if (Display* d = YnkX11::OwnDisplay()) {
    TStepOut out(logical);
    RootRead(d, device, img);
  }
  ABitmap = std::move(img);
}

void CaptureExcludeAdd(QWidget* AWindow) {
  if (AWindow == nullptr) return;
  for (const QPointer<QWidget>& w : gExcluded)
    if (w == AWindow) return;
  gExcluded.emplace_back(AWindow);
}

void CaptureExcludeRemove(QWidget* AWindow) {
  gExcluded.erase(std::remove(gExcluded.begin(), gExcluded.end(), AWindow), gExcluded.end());
}
