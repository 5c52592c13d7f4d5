// The window itself: creation, the first show, the modes, the watch timer, the modal shadow,
// the input shape that lets clicks through in cursor mode, and the keyboard.
#include "app/FrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/DialogStepOut.h"
#include "app/ErrorBox.h"
#include "app/KeySheet.h"
#include "app/KeyTable.h"
#include "app/KeyboardFollow.h"
#include "app/NativeOverlay.h"
#include "app/WaylandNotice.h"
#include "journal/DrawingJournal.h"
#include "platform/Desktop.h"
#include "platform/DesktopBinding.h"
#include "platform/Focus.h"
#include "platform/KeyGrab.h"
#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "platform/Overlay.h"
#include "platform/Portal.h"
#include "platform/Services.h"
#include "platform/WaylandOverlay.h"
#include "surface/YnkCursor.h"

namespace {

// Paints one colour over its area; hidden unless asked for. Used for the modal shadow.
class TColorLayer : public QWidget {
 public:
  TColorLayer(QWidget* AParent, const TAlphaColor* AColor) : QWidget(AParent), FColor(AColor) {
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(*FColor));
  }

 private:
  const TAlphaColor* FColor;
};

// The crimson frame of desktop pen mode: paints only its border, lets the pointer through.
class TFrameLayer : public QWidget {
 public:
  explicit TFrameLayer(QWidget* AParent) : QWidget(AParent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor c = QColor::fromRgba(RecRectColor);
    const int w = RecRectWidth;
    p.fillRect(0, 0, width(), w, c);
    p.fillRect(0, height() - w, width(), w, c);
    p.fillRect(0, w, w, height() - 2 * w, c);
    p.fillRect(width() - w, w, w, height() - 2 * w, c);
  }
};

// Between two ARGB colours, channel by channel, as the shadow fades.
TAlphaColor ColorBetween(TAlphaColor AFrom, TAlphaColor ATo, double AT) {
  TAlphaColor out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = (AFrom >> shift) & 0xFFu;
    const double b = (ATo >> shift) & 0xFFu;
    const auto c = static_cast<TAlphaColor>(std::lround(a + (b - a) * AT));
    out |= (c & 0xFFu) << shift;
  }
  return out;
}

}  // namespace

TFrmMain::TFrmMain(QWidget* AParent, TDrawingJournal* AJournal)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      FJournal(AJournal) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QStringLiteral("Ynkora Desktop"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  // Override-redirect: never the active window in cursor mode, yet its buttons have tooltips.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  // An override-redirect window never takes the keyboard by itself; SurfacePressed gives it.
  setFocusPolicy(Qt::StrongFocus);
  resize(1280, 720);

  LayoutImage = new QWidget(this);
  LayoutImage->setObjectName(QStringLiteral("LayoutImage"));
  LayoutImage->setAttribute(Qt::WA_NoSystemBackground);
  LayoutImage->setGeometry(rect());

  RectModalShadow = new TColorLayer(this, &FShadowColor);
  RectModalShadow->setObjectName(QStringLiteral("RectModalShadow"));
  // While the dialog runs the window takes no input anyway; as the shadow fades the drawing
  // beneath is usable at once.
  RectModalShadow->setAttribute(Qt::WA_TransparentForMouseEvents);
  RectModalShadow->hide();
  RectModalShadowAnimation = new QVariantAnimation(this);
  RectModalShadowAnimation->setDuration(ModalShadowFadeMs);
  RectModalShadowAnimation->setStartValue(0.0);
  RectModalShadowAnimation->setEndValue(1.0);
  connect(RectModalShadowAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& AValue) {
            FShadowColor = ColorBetween(ModalShadowColor, 0x00000000, AValue.toDouble());
            RectModalShadow->update();
          });
  connect(RectModalShadowAnimation, &QVariantAnimation::finished, this,
          &TFrmMain::RectModalShadowAnimationFinish);

  TimerDtp = new QTimer(this);
  TimerDtp->setObjectName(QStringLiteral("TimerDtp"));
  TimerDtp->setInterval(TimerDtpInterval);
  connect(TimerDtp, &QTimer::timeout, this, [this] { ErrorGuard([this] { TimerDtpTimer(); }); });

  FShapeTimer = new QTimer(this);
  FShapeTimer->setSingleShot(true);
  FShapeTimer->setInterval(0);
  connect(FShapeTimer, &QTimer::timeout, this, &TFrmMain::InputShapeUpdate);
  // A grab ends when a menu of ours or the window manager takes the pointer for a while.
  FHoldTimer = new QTimer(this);
  FHoldTimer->setInterval(500);
  connect(FHoldTimer, &QTimer::timeout, this, [this] {
    if (QApplication::activePopupWidget() == nullptr && (FHeldByPopup || !YnkImage->IsMouseDown()))
      FPointerHeld = PointerHoldTake();
  });
  FCompositor = !Desktop().HasDesktop() || CompositorRunning();
  Desktop().CompositorWatch([this] {
    FCompositor = CompositorRunning();
    Popup->SeeThroughSet(PopupSeeThroughWanted());
    InputShapeUpdate();
  });

  FKeyboard = new TKeyboardFollow(*this, [this] { return FModes.Mode() != ModeCursor; });
  // A mode key pressed in one of the program's windows (Escape closes most) was meant for
  // that window: it toggles nothing when released afterwards.
  connect(FKeyboard, &TKeyboardFollow::Released, this, [this] { ModeKeyResync(); });

  Popup = new TMainPopup(FSetup, this);
  connect(Popup, &TMainPopup::PenChosen, this,
          [this](TStockPen APen) { ErrorGuard([&] { PenApply(APen); }); });
  connect(Popup, &TMainPopup::StockChosen, this,
          [this](int AIndex) { ErrorGuard([&] { StockPenSelect(AIndex); }); });
  connect(Popup, &TMainPopup::MenuChosen, this, &TFrmMain::CommandExecute);
  Popup->SeeThroughSet(PopupSeeThroughWanted());
  // Cut to its panel, the popup holds the pointer while it is up: taken as PopupOpen shows
  // it, handed back to this window as it goes (VisibleShapeUpdate).
  Popup->installEventFilter(this);

  FormCreate();
  TimerDtp->start();
}

TFrmMain::~TFrmMain() {
#ifdef YNK_HAVE_WAYLAND
  // The windows the native overlay hosts are hidden while this one goes: their news must not
  // reach a half-destroyed window.
  if (FNative != nullptr) disconnect(FNative, nullptr, this, nullptr);
#endif
  ShortcutRelease();
  StackingWatchSet({});
  MonitorsWatch({});
  TimerDtp->stop();
  CaptureExcludeRemove(this);
  ManagersFree();
}

void TFrmMain::FormCreate() {
  PictFileName.clear();
  // Before the first mode shows a drawing.
  JournalRestore();
  const QString setupFile = SetupFileName();
  FSetup = TSetup{};
  FSetupNotice = LoadSetup(FSetup, setupFile).Message(setupFile);
  // Without a known monitor the window keeps its design size.
  const QRect monitor = MonitorRect(FSetup.CaptureMonitor);
  if (!monitor.isEmpty()) resize(monitor.size());
  LayoutImage->setGeometry(rect());
  RectModalShadow->setGeometry(rect());

  YnkImage = new TYnkImage(LayoutImage);
  YnkImage->setObjectName(QStringLiteral("YnkImage"));
  YnkImage->SetupSet(FSetup);
  // The toolbar lies in the surface, above the drawing.
  GridLayoutMenu = new TMainToolbar(YnkImage, FSetup);
  RecRectFrame = new TFrameLayer(LayoutImage);
  RecRectFrame->setObjectName(QStringLiteral("RecRect"));
  RecRectFrame->setGeometry(LayoutImage->rect());
  RecRectFrame->hide();
  RecRectFrame->raise();
  KeySheet = new TKeySheet(this);
  // A mode change (the mode key, from another program) takes the sheet away with the keyboard.
  connect(this, &TFrmMain::ModeChanged, KeySheet, &TKeySheet::SheetClose);
  FKeyboard->PanelAdd(KeySheet);
  RectModalShadow->raise();
  LayoutImage->installEventFilter(this);
  YnkImage->installEventFilter(this);
#ifdef YNK_HAVE_WAYLAND
  if (TWaylandOverlay* native = Desktop().NativeOverlay()) {
    FNative = new TNativeOverlay(this, YnkImage, *native,
                                 [this](const QWidget* AWindow) { return OverOverlay(AWindow); });
    connect(FNative, &TNativeOverlay::HostedChanged, this, &TFrmMain::InputShapeSchedule);
    FKeyboard->HostedHoldsSet([this] { return FNative->HostedHasKeys(); });
    // A dialog of ours shows beneath the overlay layer and never gets the keys there: the
    // surface goes to the bottom layer without input until the last one has gone.
    new TDialogStepOut(
        this, [this](const QWidget* AWindow) { return NotDialog(AWindow); },
        [native] { native->Lowered(true); },
        [this, native] {
          native->Lowered(false);
          if (!FModePending && FModes.Mode() != ModeCursor) KeyboardRegain();
        });
    // No paint events reach a window Qt does not show: the view's repaints drive the region.
    connect(YnkImage, &TYnkImage::Repainted, this, [this] {
      if (FModes.Mode() == ModeCursor) InputShapeSchedule();
    });
    // The drawing modes take the keys (digits, tool keys) once the overlay is clicked; cursor
    // mode leaves them to the program beneath.
    FNative->DrawingKeysSet(FModes.Mode() != ModeCursor);
    connect(this, &TFrmMain::ModeChanged, this,
            [this](TWindowMode AMode) { FNative->DrawingKeysSet(AMode != ModeCursor); });
  }
#endif
  GridLayoutMenu->installEventFilter(this);
  // Without a compositor the shape follows the ink by the parts that were repainted.
  connect(YnkImage, &TYnkImage::Repainted, this, [this](const QRect& ADeviceRect) {
    if (!FShaped) return;
    FShapeDirty += ADeviceRect;
    if (FShapeDirty.rectCount() > 64) FShapeDirty = FShapeDirty.boundingRect();
  });
  connect(YnkImage, &TYnkImage::Pressed, this, &TFrmMain::SurfacePressed);
  connect(GridLayoutMenu, &TMainToolbar::ModeClicked, this,
          [this] { ErrorGuard([this] { ModeToggle(); }); });
  connect(GridLayoutMenu, &TMainToolbar::CommandClicked, this, &TFrmMain::CommandExecute);

  // Over the surface only the tool cursors show; everything else shows the arrow.
  CursorFormSetup(this, YnkImage);
  // The overlay and its toolbar are never in a capture of the desktop.
  CaptureExcludeAdd(this);
  if (Desktop().HasDesktop() && !Desktop().ClickThrough())
    FStepOut = new TDialogStepOut(
        this, [this](const QWidget* AWindow) { return NotDialog(AWindow); },
        [this] {
          // A compositor that keeps XWayland's override-redirect windows above every managed
          // one would show the dialog or notice beneath the overlay, where it would not get
          // the keys: the overlay steps off the screen until the last one has gone.
          if (!isVisible()) return;
          FAwayForDialog = true;
          QGuiApplication::setQuitOnLastWindowClosed(false);
          hide();
        },
        [this] {
          const bool away = std::exchange(FAwayForDialog, false);
          // A switch under way (Setup switches again) takes the keyboard when it completes.
          if (FModePending) {
            FRegainWanted = true;
            FRemapWanted = FRemapWanted || away;
          } else if (FModes.Mode() != ModeCursor) {
            if (away)
              OverlayMap();
            else
              KeyboardRegain();
          } else if (away) {
            FAwayForCursor = true;
          }
        });

  StockPenSelect(0);
  ModeSet(ModeCursor);
  FSetup.EraserPen.YnkWidth = FSetup.EraserThickness;
  GridLayoutMenu->ToolbarSetup(CurrentPen(), FlatBtnMng);
  isFirst = true;

  StackingWatchSet([this] { StayOnTop(); });
  ModeShortcutApply();
  // Taps of the mode key count from the program's start (ModeKeysWatch), not from the first
  // tick: a tap during the splash toggles once the window is up.
  ModeKeyResync(true);
  MonitorsFollow();
}

bool TFrmMain::OverlayExposed() const {
#ifdef YNK_HAVE_WAYLAND
  // Qt never maps the window the native overlay draws: the layer surface is what is seen.
  if (FNative != nullptr) return isVisible() && Desktop().NativeOverlay()->IsShown();
#endif
  return windowHandle() != nullptr && windowHandle()->isExposed();
}

bool TFrmMain::OverOverlay(const QWidget* AWindow) const {
  const Qt::WindowType type = AWindow->windowType();
  if (AWindow == Popup || type == Qt::Popup || type == Qt::ToolTip) return true;
  // A notice: open while one draws, so on the native overlay it lies in it.
  return FNative != nullptr && AWindow->windowModality() == Qt::NonModal &&
         type != Qt::SplashScreen && AWindow->isWindow();
}

bool TFrmMain::NotDialog(const QWidget* AWindow) const {
  // Dialogs and notices (non-modal dialogs), which take the keyboard while they show.
  return OverOverlay(AWindow) || AWindow->windowType() == Qt::SplashScreen ||
         (AWindow->windowModality() == Qt::NonModal && AWindow->windowType() != Qt::Dialog);
}

bool TFrmMain::WatchRunning() const {
  return TimerDtp->isActive();
}

int TFrmMain::WatchPeriod() const {
  return TimerDtp->interval();
}

bool TFrmMain::RecRectShown() const {
  return RecRectFrame->isVisibleTo(this);
}

void TFrmMain::FormShow() {
  ToolbarArrange();
  // Without a known monitor: the origin (an empty rectangle's corner).
  if (isFirst) move(MonitorRect(FSetup.CaptureMonitor).topLeft());
  isFirst = false;
}

void TFrmMain::ManagersFree() {
  if (YnkImage != nullptr) YnkImage->SetYnkManager(nullptr);
  FModes.HistoriesFree();
}

void TFrmMain::ToolbarArrange() {
  GridLayoutMenu->ToolbarArrange(LayoutImage->size());
  InputShapeSchedule();
}

// ---- Modes ----

void TFrmMain::ModeSet(TWindowMode AMode) {
  // Events run inside (processEvents below, a capture that comes later): a shortcut press or
  // a D-Bus call waits until the switch is done.
  struct TDepth {
    int& Depth;
    explicit TDepth(int& ADepth) : Depth(++ADepth) {}
    ~TDepth() { --Depth; }
  } depth(FModeSetting);
  const uint64_t seq = ++FModeSeq;
  FModePending = true;
  YnkImage->SetYnkManager(nullptr);
  // The toolbar leaves the screen before a desktop capture. Input events wait: a command
  // must not start in the middle of this one.
  GridLayoutMenu->hide();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  RecRectFrame->setVisible(FSetup.RecRect && AMode == ModeDesktopPen);

  // A picture that cannot be shown leaves the surface on the whiteboard and raises; the
  // window still completes the switch (whiteboard history, toolbar back) before reporting.
  const auto opened = [this, AMode, seq] {
    // A later switch began before this one's background came: that one completes.
    if (seq == FModeSeq) ModeSetComplete(AMode);
  };
  try {
    switch (AMode) {
      case ModeCursor:
      case ModeDesktopPen:
        YnkImage->Open(ymDesktop, QString(), opened);
        break;
      case ModeWhiteboard:
        YnkImage->Open(ymWbrd, QString(), opened);
        break;
      default:
        YnkImage->Open(ymPict, PictFileName, opened);
        break;
    }
  } catch (...) {
    // Refused before any background was set: the window still gets its toolbar and history.
    if (FModePending && seq == FModeSeq) ModeSetComplete(AMode);
    throw;
  }
}

void TFrmMain::ModeSetComplete(TWindowMode AMode) {
  FModePending = false;
  const TModeChoice choice = FModes.Switched(AMode, YnkImage->YnkMode());
  YnkImage->SetYnkManager(FModes.History(choice.History));
  GridLayoutMenu->show();
  const TWindowMode mode = FModes.Mode();
  FFillColor = mode == ModeCursor ? FillCursorMode : FillDrawingMode;
  update();
  GridLayoutMenu->ModeButtonUpdate(mode);
  InputShapeUpdate();
  CursorModePresenceApply();
  const bool remap = std::exchange(FRemapWanted, false);
  const bool regain = std::exchange(FRegainWanted, false);
  if (remap && mode != ModeCursor) {
    OverlayMap();
  } else {
    // Back from a dialog into cursor mode: the overlay stays off the screen.
    if (remap) FAwayForCursor = true;
    if (regain && mode != ModeCursor)
      KeyboardRegain();
    else
      FKeyboard->ModeFollow();
  }
  Q_EMIT ModeChanged(mode);
}

void TFrmMain::CursorModePresenceApply() {
  if (Desktop().ClickThrough() || !Desktop().HasDesktop()) return;
  if (FModes.Mode() == ModeCursor && isVisible()) {
    FAwayForCursor = true;
    // Closing a notice meanwhile closes no last window: the program runs on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    hide();
  } else if (FModes.Mode() != ModeCursor && FAwayForCursor) {
    FAwayForCursor = false;
    if (FStepOut == nullptr || !FStepOut->AnyShown()) {
      OverlayMap();
      return;
    }
    // A notice left open in cursor mode would lie beneath the drawing: the drawing maps once
    // it has gone. Mapped anew, the notice gets the compositor's keyboard (Return closes it).
    FAwayForDialog = true;
    if (QWidget* notice = FNotice.data(); notice != nullptr && notice->isVisible()) {
      const QPoint at = notice->pos();
      notice->hide();
      notice->show();
      notice->move(at);
    }
  }
}

void TFrmMain::KeyboardRegain() {
  if (!isVisible()) return;
  // The compositor gave its keyboard back to the window that had it before our dialog, and
  // gives it to an overlay of XWayland only when that maps.
  if (Desktop().ClickThrough()) {
    FKeyboard->ModeFollow();
    return;
  }
  hide();
  OverlayMap();
}

void TFrmMain::OverlayMap() {
  show();
  raise();
  // Mapped anew, the overlay gets the compositor's keyboard; the X focus, which XWayland
  // sends the keys to, can be set only once the window is viewable.
  auto* wait = new QTimer(this);
  wait->setInterval(10);
  connect(wait, &QTimer::timeout, this, [this, wait, tries = 0]() mutable {
    const bool exposed = OverlayExposed();
    if (!exposed && ++tries < 200) return;
    wait->deleteLater();
    if (exposed) FKeyboard->ModeFollow();
  });
  wait->start();
}
void TFrmMain::ModeToggle() {
  ModeSet(FModes.Toggled());
}

// ---- The global shortcut ----

void TFrmMain::ModeShortcutApply() {
  if (FShortcutApplied == FSetup.ModeShortcut) return;
  FShortcutApplied = FSetup.ModeShortcut;
  FShortcutHeld = false;
  if (FSetup.ModeShortcut == 0) {
    ShortcutRelease();
    FKeyboard->ShortcutSet(0, {});
    return;
  }
  const TShortcutGrab result = ShortcutGrab(FSetup.ModeShortcut, [this] {
    // Away from wherever the X connection happens to be read.
    QMetaObject::invokeMethod(
        this, [this] { ErrorGuard([this] { ModeShortcutPressed(); }); }, Qt::QueuedConnection);
  });
  FShortcutHeld = result == TShortcutGrab::Held;
  // A menu of ours grabs the keyboard while it is open, which keeps the grab above from firing.
  FKeyboard->ShortcutSet(FShortcutHeld ? FSetup.ModeShortcut : 0,
                         [this] { ErrorGuard([this] { ModeShortcutPressed(); }); });
  if (result == TShortcutGrab::Held || !Desktop().HasDesktop()) return;
  const QString name = QKeySequence(QKeyCombination::fromCombined(FSetup.ModeShortcut))
                           .toString(QKeySequence::NativeText);
  QString text =
      result == TShortcutGrab::Taken
          ? tr("The shortcut %1 cannot switch modes: another program already holds it.").arg(name)
          : tr("The shortcut %1 cannot switch modes: no key of this keyboard gives it.").arg(name);
  text += QLatin1Char(' ');
  if (FSetup.ModeKey > 0 && FSetup.ModeKey < ModeKeyCount)
    text += tr("Choose another one in Setup; until then the mode key %1 switches modes.")
                .arg(QString::fromLatin1(ModeKeyCaptions[static_cast<size_t>(FSetup.ModeKey)]));
  else
    text += tr("Choose another one in Setup; until then the toolbar's mode button switches modes.");
  FShortcutNotice = text;
  DesktopNoticesCheck();
}

void TFrmMain::ModeShortcutPressed() {
  // A dialog in front owns the moment; the key is not saved for later.
  if (QApplication::activeModalWidget() != nullptr) return;
  if (ModeSetting()) {
    QTimer::singleShot(TimerDtpInterval / 10, this,
                       [this] { ErrorGuard([this] { ModeShortcutPressed(); }); });
    return;
  }
  // A popup or menu open goes first, as a click beside it would take it away.
  if (FKeyboard->PopupsClose()) {
    // The toggle comes once the popup has gone and the overlay has been repainted beneath it.
    QTimer::singleShot(0, this, [this] { ErrorGuard([this] { ModeShortcutPressed(); }); });
    return;
  }
  ModeToggle();
}

// ---- Watch timer ----

void TFrmMain::TimerDtpTimer() {
  StayOnTop();
  DesktopNoticesCheck();
  MonitorsApply();
  // While a picture decodes the key is read later: a toggle now would rebuild the surface
  // under the decode, and a release seen after it still toggles.
  if (YnkImage->IsOpening()) return;
  // Likewise while a switch waits for its capture.
  if (FModePending) return;
  // A shortcut held by the program replaces the mode key.
  if (FShortcutHeld || FSetup.ModeKey <= 0 || FSetup.ModeKey >= ModeKeyCount) return;
  // A tap made before the window was mapped waits for it: a drawing mode takes the keyboard,
  // which an unmapped window cannot have.
  if (!OverlayExposed()) return;
  // While one of the program's windows holds the keyboard the mode key is that window's
  // (Escape closes it); a press made there toggles nothing when released later.
  if (FKeyboard->OwnWindowHolds()) {
    ModeKeyResync();
    return;
  }
  const uint16_t key = ModeKeyCodes[static_cast<size_t>(FSetup.ModeKey)];
  const std::optional<TKeyTransitions> now = KeyTransitions(key);
  // The key's state is asked of the server only where its transitions cannot be seen.
  if (FModes.ModeKey.Tick(now, !now.has_value() && KeyPressed(key))) ModeToggle();
}

void TFrmMain::ModeKeyResync(bool AFromStart) {
  std::optional<TKeyTransitions> state;
  bool held = false;
  if (FSetup.ModeKey > 0 && FSetup.ModeKey < ModeKeyCount) {
    const uint16_t key = ModeKeyCodes[static_cast<size_t>(FSetup.ModeKey)];
    state = AFromStart ? KeyTransitionsBegin(key) : KeyTransitions(key);
    // Polled: a press held now was made in one of our windows.
    held = !state.has_value() && !AFromStart && KeyPressed(key);
  }
  FModes.ModeKey.Resync(state, held);
}

void TFrmMain::ModeKeysWatch() {
  for (const uint16_t key : ModeKeyCodes)
    if (key != KeyNone) KeyTransitionsBegin(key);
}

QWidget* TFrmMain::FrontWindow() const {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal->isVisible() && modal->window() != this) return modal->window();
  if (QWidget* notice = FNotice.data(); notice != nullptr && notice->isVisible()) return notice;
  return nullptr;
}

void TFrmMain::StayOnTop() {
  if (!isVisible() || windowHandle() == nullptr) return;
  // Our dialogs and boxes are managed windows, which a window manager may keep beneath
  // override-redirect windows: the overlay steps just beneath the one in front.
  if (QWidget* front = FrontWindow()) {
    if (front->windowHandle() != nullptr && !WindowIsAbove(front->winId(), winId()))
      WindowStackUnder(winId(), front->winId());
    return;
  }
  if (!OtherWindowAbove(winId())) return;
  WindowRaise(winId());
  // The popup belongs above the overlay.
  if (Popup->isVisible()) WindowRaise(Popup->winId());
}

void TFrmMain::DesktopNoticesCheck() {
  if (!Desktop().HasDesktop() || (!isVisible() && !FAwayForCursor && !FAwayForDialog)) return;
  QStringList parts;
  if (!FShortcutNotice.isEmpty()) parts << std::exchange(FShortcutNotice, QString());
  parts << Desktop().ProblemsTake();
  if (!FCompositorNoticeShown && !CompositorRunning()) {
    FCompositorNoticeShown = true;
    parts << tr(
        "No compositing manager is running on this display, so the drawing window cannot be "
        "transparent. It is cut to the shape of the ink and the toolbar instead: the desktop "
        "shows everywhere else, but ink has hard edges, and markers show as an opaque tint "
        "(their colour over white) that hides what lies beneath them.\n\n"
        "Turn on your desktop's compositing (window effects), or start a compositing "
        "manager such as picom, for smooth and see-through ink. The window switches as "
        "soon as one runs; nothing needs to be restarted.");
  }
  QString dismissable;
  if (!FWaylandNoticeShown && WaylandSession()) {
    FWaylandNoticeShown = true;
    const QString folder = TDrawingJournal::DefaultFolder();
    if (!NoticeDismissed(folder, QString::fromLatin1(WaylandNoticeName))) {
      parts << WaylandNoticeText(WaylandFactsRead());
      dismissable = QString::fromLatin1(WaylandNoticeName);
    }
  }
  NoticeShow(parts, dismissable);
}

TWaylandFacts TFrmMain::WaylandFactsRead() const {
  TWaylandFacts facts;
  facts.Kind = DesktopKindGet();
  facts.DesktopName = DesktopKindName(facts.Kind);
  facts.ClickThrough = Desktop().ClickThrough();
#ifdef YNK_HAVE_WAYLAND
  if (const TWaylandOverlay* native = Desktop().NativeOverlay()) {
    facts.NativeOverlay = true;
    facts.ScreenCopy = native->CaptureOffered();
  }
#endif
  facts.ScreenshotPortal = PortalScreenshotOffered();
  facts.ShortcutPortal = FSetup.ModeShortcut != 0 && PortalShortcutsOffered();
  if (FSetup.ModeShortcut != 0) {
    facts.ModeShortcut = FSetup.ModeShortcut;
    facts.ModeKeyName = QKeySequence(QKeyCombination::fromCombined(FSetup.ModeShortcut))
                            .toString(QKeySequence::NativeText);
  } else if (FSetup.ModeKey > 0 && FSetup.ModeKey < ModeKeyCount) {
    facts.ModeKeyName = QString::fromLatin1(ModeKeyCaptions[static_cast<size_t>(FSetup.ModeKey)]);
  }
  facts.ToggleCommand = ToggleCommand();
  return facts;
}

void TFrmMain::NoticeShow(const QStringList& AParts, const QString& ADismissName) {
  if (AParts.isEmpty()) return;
  const QString text = AParts.join(QStringLiteral("\n\n"));
  // A notice that may be turned off gets a box to tick; ticked, its name goes to the state
  // file when the notice closes.
  const auto dismissable = [ADismissName](QMessageBox* ABox) {
    if (ADismissName.isEmpty() || ABox->checkBox() != nullptr) return;
    auto* check = new QCheckBox(tr("Do not show this again"), ABox);
    check->setObjectName(QStringLiteral("NoticeDismiss"));
    ABox->setCheckBox(check);
    connect(ABox, &QMessageBox::finished, ABox, [check, ADismissName] {
      if (check->isChecked()) NoticeDismiss(TDrawingJournal::DefaultFolder(), ADismissName);
    });
  };
  if (QMessageBox* notice = FNotice.data(); notice != nullptr) {
    notice->setText(notice->text() + QStringLiteral("\n\n") + text);
    dismissable(notice);
    return;
  }
  // Not modal: the program goes on, and nothing waits for the user.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Ynkora Desktop"), text,
                              QMessageBox::Ok, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  box->setObjectName(QStringLiteral("DesktopNotice"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  FNotice = box;
  dismissable(box);
  box->show();
  // Its size is known once shown.
  const QRect monitor = MonitorRect(FSetup.CaptureMonitor);
  const QRect on = monitor.isEmpty() ? geometry() : monitor;
  // A notice taller or wider than a small monitor keeps its top left, where it is moved from,
  // on the monitor.
  const QPoint at = on.center() - box->rect().center();
  box->move(std::max(at.x(), on.left()), std::max(at.y(), on.top()));
}

// ---- Modal shadow ----

void TFrmMain::ModalShadowShow() {
  RectModalShadowAnimation->stop();
  FShadowFading = false;
  FShadowColor = ModalShadowColor;
  RectModalShadow->setGeometry(rect());
  RectModalShadow->raise();
  RectModalShadow->show();
  RectModalShadow->update();
  InputShapeUpdate();
}

void TFrmMain::ModalShadowFade() {
  // A dialog has closed; the keyboard and the mode key followed it (TKeyboardFollow).
  RectModalShadowAnimation->stop();
  FShadowFading = true;
  RectModalShadowAnimation->start();
  InputShapeUpdate();
}

bool TFrmMain::ModalShadowVisible() const {
  return !RectModalShadow->isHidden();
}

void TFrmMain::RectModalShadowAnimationFinish() {
  FShadowFading = false;
  RectModalShadow->hide();
  InputShapeUpdate();
}

// ---- Input shape ----

void TFrmMain::InputShapeSchedule() {
  if (FShapeTimer->isActive()) return;
  // A shape that follows the ink changes at most once a display frame.
  const qreal hz = screen() != nullptr ? screen()->refreshRate() : 60.0;
  FShapeTimer->setInterval(FShaped ? static_cast<int>(1000.0 / std::max(hz, 1.0)) : 0);
  FShapeTimer->start();
}

bool TFrmMain::PopupSeeThroughWanted() const {
  // Nothing can be translucent: a grey shadow would hide the whole monitor.
  return !FCompositor && Desktop().HasDesktop() && Desktop().NativeOverlay() == nullptr;
}

bool TFrmMain::PointerHoldTake() {
  // The popup takes every press while it is up, also those over the ink and the toolbar of
  // the overlay showing beside its panel: with a compositor its shadow covers them.
  if (FHeldByPopup)
    return Desktop().PointerHold(Popup->winId(), TPointerHold::All, Popup->cursor());
  return Desktop().PointerHold(winId(), TPointerHold::Beside, YnkImage->cursor());
}

bool TFrmMain::VisibleShapeWanted() const {
  // Whiteboard and picture are opaque anyway; a native overlay has no X window to shape.
  const TWindowMode mode = FModes.Mode();
  return !FCompositor && Desktop().HasDesktop() && Desktop().NativeOverlay() == nullptr &&
         (mode == ModeCursor || mode == ModeDesktopPen);
}

void TFrmMain::VisibleShapeUpdate() {
  if (windowHandle() == nullptr || !testAttribute(Qt::WA_WState_Created)) return;
  const WId w = winId();
  const bool shaped = VisibleShapeWanted();
  if (shaped) {
    const qreal dpr = devicePixelRatioF();
    const auto device = [this, dpr](const QWidget* AWidget) {
      const QRect r(AWidget->mapTo(this, QPoint(0, 0)), AWidget->size());
      return QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
    };
    // The parts that show whole besides the ink.
    TInputRects extras;
    if (GridLayoutMenu->isVisible()) extras.push_back(device(GridLayoutMenu));
    if (KeySheet->isVisible()) extras.push_back(device(KeySheet));
    if (RecRectFrame->isVisible()) {
      const QRect f = device(RecRectFrame);
      const int e = static_cast<int>(std::ceil(RecRectWidth * dpr));
      extras.insert(extras.end(), {QRect(f.left(), f.top(), f.width(), e),
                                   QRect(f.left(), f.bottom() - e + 1, f.width(), e),
                                   QRect(f.left(), f.top(), e, f.height()),
                                   QRect(f.right() - e + 1, f.top(), e, f.height())});
    }
    // An empty region would show the whole window: one pixel outside it stands for nothing.
    extras.emplace_back(-1, -1, 1, 1);
    // Without blending a pixel shows whole or not at all: ink at ShapeMinAlpha or more.
    const QPoint at = (QPointF(YnkImage->mapTo(this, QPoint(0, 0))) * dpr).toPoint();
    const QImage& shown = YnkImage->DisplayedBitmap();
    const QRect bitmap = shown.rect();
    // A new bitmap (its serial, the upper half of the key) was not reported piece by piece.
    const qint64 serial = shown.cacheKey() >> 32;
    const TWindowMode mode = FModes.Mode();
    const QRegion dirty = FShapeDirty & bitmap;
    const bool whole = !FShaped || mode != FShapeMode || at != FShapeAt ||
                       bitmap.size() != FShapeSize || serial != FShapeSerial ||
                       extras != FShapeExtras || dirty.boundingRect() == bitmap;
    if (whole) {
      TInputRects rects = InputRectsFromImage(shown, {}, ShapeMinAlpha);
      for (QRect& r : rects) r.translate(at);
      rects.insert(rects.end(), extras.begin(), extras.end());
      Desktop().WindowShapeSet(w, rects);
    } else if (!dirty.isEmpty()) {
      // Only the rows that changed: each part loses what it showed and gains what it shows
      // now, the ink's spans there and the parts beside the ink that reach into it.
      TInputRects cut;
      TInputRects add;
      const QRegion parts = dirty.rectCount() > 32 ? QRegion(dirty.boundingRect()) : dirty;
      for (const QRect& r : parts) {
        const QImage piece =
            shown.depth() == 32
                ? QImage(shown.constScanLine(r.top()) + static_cast<qsizetype>(r.left()) * 4,
                         r.width(), r.height(), shown.bytesPerLine(), shown.format())
                : shown.copy(r);
        const QRect placed = r.translated(at);
        cut.push_back(placed);
        for (QRect& span : InputRectsFromImage(piece, {}, ShapeMinAlpha))
          add.push_back(span.translated(placed.topLeft()));
        for (const QRect& e : extras)
          if (e.intersects(placed)) add.push_back(e & placed);
      }
      Desktop().WindowShapeCombine(w, cut, add);
    }
    FShapeDirty = QRegion();
    FShapeMode = mode;
    FShapeAt = at;
    FShapeSize = bitmap.size();
    FShapeSerial = serial;
    FShapeExtras = std::move(extras);
    FShaped = true;
    YnkImage->OpaqueTintSet(true);
  } else if (FShaped) {
    YnkImage->OpaqueTintSet(false);
    Desktop().WindowShapeReset(w);
    FShapeExtras.clear();
    FShaped = false;
  }
  // Presses over the desktop that shows through still belong to the pen, and to the shadow
  // that keeps the desktop from clicks while one of our dialogs is open.
  // A popup cut to its panel takes the presses beside it, as its shadow would.
  const bool byPopup = Popup->isVisible() && Popup->SeeThrough();
  const bool hold =
      byPopup ||
      (shaped && (FModes.Mode() != ModeCursor || (!RectModalShadow->isHidden() && !FShadowFading)));
  const bool menu = QApplication::activePopupWidget() != nullptr;
  if (hold && (!FPointerHeld || FHeldByPopup != byPopup) && !menu) {
    FHeldByPopup = byPopup;
    FPointerHeld = PointerHoldTake();
  } else if (!hold && FPointerHeld) {
    // An open menu holds the pointer itself already.
    if (!menu) Desktop().PointerHold(w, TPointerHold::Released, {});
    FPointerHeld = false;
  }
  if (!hold) FHeldByPopup = false;
  if (hold) {
    FHoldTimer->start();
  } else {
    FHoldTimer->stop();
  }
}

void TFrmMain::InputShapeUpdate() {
  FShapeTimer->stop();
  if (YnkImage == nullptr) return;
  VisibleShapeUpdate();
  // While a button is held the server sends the pointer to us anyway; the release repaints.
  if (YnkImage->IsMouseDown()) return;
  // The shadow over the desktop catches the pointer until it starts to fade.
  const bool whole =
      FModes.Mode() != ModeCursor || (!RectModalShadow->isHidden() && !FShadowFading);
  // The X server takes the shape in device pixels, which the surface shows its ink in (at the
  // view's ratio: the screen's, or the native overlay's output's).
  const qreal dpr = YnkImage->PixelRatio();
  const auto device = [dpr](const QRect& ALogical) {
    return QRectF(QPointF(ALogical.topLeft()) * dpr, QSizeF(ALogical.size()) * dpr).toAlignedRect();
  };
  if (whole) {
    FInputRects.clear();
  } else {
    const QRect bar(GridLayoutMenu->mapTo(this, QPoint(0, 0)), GridLayoutMenu->size());
    // The ink as shown; the surface lies at the window's origin.
    const QPoint at = (QPointF(YnkImage->mapTo(this, QPoint(0, 0))) * dpr).toPoint();
    FInputRects = InputRectsFromImage(YnkImage->DisplayedBitmap());
    for (QRect& r : FInputRects) r.translate(at);
    if (GridLayoutMenu->isVisible() && !bar.isEmpty()) FInputRects.push_back(device(bar));
#ifdef YNK_HAVE_WAYLAND
    // The windows drawn into the native overlay above it (the popup, a notice).
    if (FNative != nullptr) {
      for (const QRect& r : FNative->HostedInputRegion()) FInputRects.push_back(device(r));
    }
#endif
  }
  FInputWhole = whole;
  if (windowHandle() == nullptr || !testAttribute(Qt::WA_WState_Created)) return;
  const WId w = winId();
  if (whole)
    WindowInputShapeReset(w);
  else
    WindowInputShapeSet(w, FInputRects);
}

// ---- Events ----

void TFrmMain::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  FormShow();
  // After the map: the native window may be new, and it must carry the shape from the start.
  InputShapeSchedule();
  // Each pointer motion once, not also from the device beneath the master pointer.
  WindowPointerEventsOnce(winId());
  QTimer::singleShot(0, this, [this] {
    ErrorGuard([this] {
      CursorModePresenceApply();
      DesktopNoticesCheck();
      JournalNoticesCheck();
      if (!FSetupNotice.isEmpty()) NoticeShow({std::exchange(FSetupNotice, QString())});
    });
  });
}

void TFrmMain::paintEvent(QPaintEvent* AEvent) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(AEvent->rect(), QColor::fromRgba(FFillColor));
}

void TFrmMain::keyPressEvent(QKeyEvent* AEvent) {
  AEvent->accept();
  const TKeyStroke stroke = KeyEventStroke(*AEvent);
  const uint32_t buttons = KeyEventButtons(*AEvent);
  // A repeat of a held key is no new tap, nor the end of one.
  if (AEvent->isAutoRepeat() && FTapRow != nullptr) return;
  ErrorGuard([this, &stroke, buttons] { FormKeyDown(stroke, buttons); });
}

void TFrmMain::keyReleaseEvent(QKeyEvent* AEvent) {
  AEvent->accept();
  if (AEvent->isAutoRepeat()) return;
  const TKeyStroke stroke = KeyEventStroke(*AEvent);
  const uint32_t buttons = KeyEventButtons(*AEvent);
  ErrorGuard([this, &stroke, buttons] { FormKeyUp(stroke, buttons); });
}

bool TFrmMain::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::WinIdChange) {
    InputShapeSchedule();
    if (internalWinId() != 0) WindowPointerEventsOnce(internalWinId());
  }
  return QWidget::event(AEvent);
}

bool TFrmMain::eventFilter(QObject* AWatched, QEvent* AEvent) {
  const QEvent::Type t = AEvent->type();
  if (AWatched == LayoutImage && t == QEvent::Resize) {
    RecRectFrame->setGeometry(LayoutImage->rect());
  } else if ((AWatched == YnkImage && t == QEvent::Paint) ||
             (AWatched == GridLayoutMenu && (t == QEvent::Move || t == QEvent::Resize ||
                                             t == QEvent::Show || t == QEvent::Hide))) {
    // New ink is let into the shape before this paint reaches the screen: cut to the old
    // shape it would show only after the next reshape and the exposure that follows it.
    if (FShaped && t == QEvent::Paint && !FShapeDirty.isEmpty()) VisibleShapeUpdate();
    // The ink shown or the toolbar changed: the click-through region follows them.
    if (FModes.Mode() == ModeCursor || FShaped) InputShapeSchedule();
  } else if (AWatched == YnkImage && t == QEvent::CursorChange && FPointerHeld && !FHeldByPopup &&
             QApplication::activePopupWidget() == nullptr) {
    // The held pointer shows the tool's cursor over the desktop too.
    Desktop().PointerHold(winId(), TPointerHold::Beside, YnkImage->cursor());
  } else if (AWatched == Popup && t == QEvent::Hide) {
    // At once: the popup's hold ended as it went, and a press now must not reach the desktop.
    InputShapeUpdate();
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

void TFrmMain::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  LayoutImage->setGeometry(rect());
  RectModalShadow->setGeometry(rect());
}

void TFrmMain::SurfacePressed() {
  // A letter held for this stroke's tool is no tap.
  FTapSpoiled = true;
  if (FModes.Mode() == ModeCursor) return;
  // Override-redirect windows are never focused by the window manager: take the keyboard
  // so that the digit and keypad keys reach FormKeyDown. Held already, nothing is asked of
  // the server for the stroke.
  if (!isActiveWindow())
    FKeyboard->Take();
  else if (!hasFocus())
    setFocus(Qt::MouseFocusReason);
}

void TFrmMain::FormKeyDown(const TKeyStroke& AStroke, uint32_t AEventButtons) {
  FTapRow = nullptr;
  // No key command acts during a stroke. The event's own key and buttons count as held: by the
  // time a busy loop gets to the event, its key and the stroke's button may be up again.
  if ((FInput.Buttons() | AEventButtons) != 0) return;
  const TKeyRow* row = KeyRowMatch(AStroke, FInput.Held);
  if (row == nullptr) return;
  if (row->Tap) {
    FTapRow = row;
    FTapSpoiled = false;
    return;
  }
  KeyRowRun(*row);
}

void TFrmMain::FormKeyUp(const TKeyStroke& AStroke, uint32_t AEventButtons) {
  // The release of another key (a modifier let go first) leaves the tap waiting.
  if (FTapRow == nullptr || !AStroke.Keys.test(FTapRow->Key)) return;
  const TKeyRow* row = std::exchange(FTapRow, nullptr);
  if (FTapSpoiled || (FInput.Buttons() | AEventButtons) != 0) return;
  KeyRowRun(*row);
}

void TFrmMain::KeyRowRun(const TKeyRow& ARow) {
  switch (ARow.Action) {
    case TKeyAction::Command:
      CommandRun(ARow.Command);
      break;
    case TKeyAction::Stock:
      StockPenSelect(ARow.StockIndex);
      break;
    case TKeyAction::Copy:
      CopyToClipboard();
      break;
    case TKeyAction::Sheet:
      KeySheet->SheetShow(FSetup);
      break;
  }
}
