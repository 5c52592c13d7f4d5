#include "platform/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

#include "DesktopParts.h"
#include "X11Connection.h"
#include "platform/YnkError.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

QString ConfigBaseDir() {
  QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.config");
}

namespace {

QImage ResourceRead(const QString& APath, const QString& AName) {
  if (!QFile::exists(APath))
    throw EYnkError(QStringLiteral("The picture resource \"%1\" is missing.").arg(AName));
  QImage img(APath);
  if (img.isNull())
    throw EYnkError(QStringLiteral("The picture resource \"%1\" cannot be decoded.").arg(AName));
  img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Qt reads a ratio out of some names ("@2x"); the caller sets the one it means.
  img.setDevicePixelRatio(1.0);
  return img;
}

}  // namespace

QImage LoadBitmapResource(const QString& AName) {
  return ResourceRead(QStringLiteral(":/pictures/") + AName + QStringLiteral(".png"), AName);
}

QImage LoadScaledResource(const QString& AFolder, const QString& AName, qreal ARatio) {
  const QString base = QStringLiteral(":/") + AFolder + QLatin1Char('/') + AName;
  QImage plain = ResourceRead(base + QStringLiteral(".png"), AName);
  if (!(ARatio > 1.0)) return plain;
  // Drawn at these ratios; a screen of another one gets the next above, reduced.
  const qreal drawn = ARatio <= 1.5 ? 1.5 : 2.0;
  QImage img = ResourceRead(base + QStringLiteral("@%1x.png").arg(drawn), AName);
  const QSize size = (QSizeF(plain.size()) * ARatio).toSize();
  if (img.size() != size) img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  img.setDevicePixelRatio(ARatio);
  return img;
}

QImage LoadBitmapResource(const QString& AName, qreal ARatio) {
  return LoadScaledResource(QStringLiteral("pictures"), AName, ARatio);
}

bool OpenUrl(const QString& AUrl) {
  const QUrl url(AUrl);
  // Text without a scheme, such as a bare host name, is refused here and not handed to the
  // desktop.
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

QString VersionText() {
  // The macro must expand to a string literal, because QStringLiteral works at compile time.
  return QStringLiteral(YNK_VERSION_TEXT);
}

namespace {

// The compositing manager's selection, followed by XFixes: the watch timer asks for it five
// times a second, and the answer changes only when a manager starts or stops.
struct TCompositorWatch {
  std::function<void()> Changed;
  int Handler = 0;
  int EventBase = 0;
  bool Pending = false;
  std::optional<bool> Running;  // known while the selection is followed
};

TCompositorWatch& CompositorState() {
  static TCompositorWatch w;
  return w;
}

Atom CompositorSelection(Display* ADisplay) {
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(ADisplay));
  return XInternAtom(ADisplay, name.constData(), False);
}

// Follows the selection on the private connection, once; false without XFixes.
bool CompositorFollow(Display* ADisplay) {
  TCompositorWatch& w = CompositorState();
  if (w.Handler != 0) return true;
  int errorBase = 0;
  if (!YnkX11::XFixesReady(ADisplay) || !XFixesQueryExtension(ADisplay, &w.EventBase, &errorBase))
    return false;
  // A manager that starts takes the selection; one that stops or dies gives it up.
  XFixesSelectSelectionInput(ADisplay, DefaultRootWindow(ADisplay), CompositorSelection(ADisplay),
                             XFixesSetSelectionOwnerNotifyMask |
                                 XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  w.Handler = YnkX11::EventHandlerAdd([](XEvent& AEvent) {
    TCompositorWatch& ww = CompositorState();
    if (AEvent.type != ww.EventBase + XFixesSelectionNotify) return;
    ww.Running.reset();
    if (ww.Pending || !ww.Changed) return;
    ww.Pending = true;
    QTimer::singleShot(0, qApp, [] {
      TCompositorWatch& w2 = CompositorState();
      w2.Pending = false;
      if (w2.Changed) w2.Changed();
    });
  });
  YnkX11::CloseHandlerAdd([] {
    CompositorState().Handler = 0;
    CompositorState().Running.reset();
  });
  return true;
}

}  // namespace

bool YnkX11::CompositorRunning() {
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  const bool followed = CompositorFollow(d);
  TCompositorWatch& w = CompositorState();
  // The news the server sent so far, read without a round trip.
  if (followed) YnkX11::DispatchPending();
  if (followed && w.Running.has_value()) return *w.Running;
  // Asked after the selection is followed: a change from now on is reported.
  const bool running = XGetSelectionOwner(d, CompositorSelection(d)) != 0;
  if (followed) w.Running = running;
  return running;
}

void YnkX11::CompositorWatch(std::function<void()> AChanged) {
  CompositorState().Changed = std::move(AChanged);
  Display* d = YnkX11::OwnDisplay();
  if (d != nullptr && CompositorState().Changed) CompositorFollow(d);
}

namespace {

bool WaylandServer(Display* d) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XQueryExtension(d, "XWAYLAND", &opcode, &eventBase, &errorBase)) return true;
  // Servers before the extension existed name their outputs after themselves.
  bool named = false;
  if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d))) {
    for (int i = 0; i < res->noutput && !named; ++i) {
      if (XRROutputInfo* info = XRRGetOutputInfo(d, res, res->outputs[i])) {
        named = QByteArray(info->name, info->nameLen).startsWith("XWAYLAND");
        XRRFreeOutputInfo(info);
      }
    }
    XRRFreeScreenResources(res);
  }
  return named;
}

}  // namespace

bool YnkX11::WaylandSession() {
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
  Display* d = YnkX11::OwnDisplay();
  if (d == nullptr) return false;
  // What the server is does not change while the program talks to it.
  static std::optional<bool> known;
  if (!known.has_value()) {
    known = WaylandServer(d);
    YnkX11::CloseHandlerAdd([] { known.reset(); });
  }
  return *known;
}
