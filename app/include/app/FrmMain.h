// TFrmMain: the program's window. A borderless, per-pixel transparent, override-redirect
// window laid exactly over the capture monitor and kept above other programs' windows. The
// drawing surface fills it; the toolbar sits in one corner of the surface.
//
// Window modes (YnkMode, app/ModeController.h): cursor mode lets pointer input through where
// nothing is drawn (the input shape follows the ink); desktop pen, whiteboard and picture mode
// take all of it. Each background keeps its own history (THistory), held by the mode controller.
//
// Commands arrive from the toolbar, the popup and the keyboard and run one at a time on the
// GUI thread; their handlers are TMainCommands' (app/MainCommands.h), which reach the window
// through TCommandHost, and the modes and histories are the TModeController's. Errors a command
// cannot handle (EYnkError, std::exception) are shown in the error box (app/ErrorBox.h) by
// CommandExecute; the steps that follow a dialog (timer restart, window and toolbar updates, shadow
// fade) run whatever happens.
//
// Ownership: the window owns the current settings (loaded at creation, replaced only by the
// setup dialog), the button registry, the surface, the toolbar, the popup, the histories and
// the file dialogs; the surface, toolbar and popup read the window's settings. The setup
// dialog and the about box are given by the caller after the window, made or to be made at
// their first use (FrmSetup, FrmAbout; may stay null, the commands then do nothing). The drawing
// journal, when the caller gives one, outlives the window: the histories come from it at creation
// and every change of them is recorded in it (app/FrmMainJournal.cpp).
#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/MainCommands.h"
#include "app/MainPopup.h"
#include "app/MainToolbar.h"
#include "app/ModeController.h"
#include "app/PenRules.h"
#include "app/WatchTimer.h"
#include "controls/FlatBtnCommon.h"
#include "controls/FlatBtnMng.h"
#include "platform/Keys.h"
#include "render/YnkRender.h"
#include "settings/Settings.h"
#include "surface/YnkImage.h"

class QFileDialog;
class QMessageBox;
class QTimer;
class QVariantAnimation;
class TDialogStepOut;
class TDrawingJournal;
class TFrmSetup;
class TFrmAbout;
class TKeySheet;
class TKeyboardFollow;
class TNativeOverlay;
struct TKeyRow;
struct TKeyStroke;

// Fill of the window: transparent in cursor mode, black at alpha 1/255 in the others.
inline constexpr TAlphaColor FillCursorMode = 0x00000000;
inline constexpr TAlphaColor FillDrawingMode = 0x01000000;
// The grey behind modal dialogs and how long it takes to fade out.
inline constexpr TAlphaColor ModalShadowColor = 0x88888888;
inline constexpr int ModalShadowFadeMs = 500;
// The frame that marks desktop pen mode (setting RecRect).
inline constexpr TAlphaColor RecRectColor = 0xFFDC143C;
inline constexpr int RecRectWidth = 2;
// Without a compositor a pixel of ink shows when its alpha is at least this: markers (half
// opaque) show, the faint fringe of anti-aliasing does not.
inline constexpr int ShapeMinAlpha = 96;

// The filters of the file dialogs, in the form "Name|pattern;pattern|Name|pattern".
inline constexpr const char* OpenDialogFilter =
    "All File|*.jpg;*.jpeg;*.png;*.bmp|JPEG File|*.jpg|PNG File|*.png|Bitmap File|*.bmp";
inline constexpr const char* SaveDialogFilter = "JPEG File|*.jpg|PNG File|*.png|Bitmap File|*.bmp";
inline constexpr const char* SaveDialogTitle = "Save Image File";
// "Name|*.a;*.b|..." as Qt's name filters: "Name (*.a *.b)", one per entry.
QStringList FileDialogFilters(const QString& AFilter);

class TFrmMain : public QWidget, private TCommandHost {
  Q_OBJECT

 public:
  // FormCreate: histories (those AJournal kept, when given), settings, size of the capture
  // monitor, surface, the first stocked pen, cursor mode (captures the monitor) and the
  // toolbar. Raises EYnkError when a toolbar picture is missing.
  explicit TFrmMain(QWidget* AParent = nullptr, TDrawingJournal* AJournal = nullptr);
  // FormDestroy: the histories go after the surface has let go of them.
  ~TFrmMain() override;

  // ---- Modes ----
  void ModeSet(TWindowMode AMode) override;
  void ModeToggle();
  // Grabs the setup's global shortcut (Desktop/ModeShortcut) when it changed; a shortcut that
  // cannot be held is said in a notice, and the mode key then goes on switching the modes.
  void ModeShortcutApply() override;
  bool ModeShortcutHeld() const { return FShortcutHeld; }
  // Begins counting the taps of every key that may be the mode key (platform/Keys.h), before
  // the window and its settings exist: a tap made meanwhile toggles once the window is up. A
  // key held already then is not tapped by its release.
  static void ModeKeysWatch();
  TWindowMode YnkModeGet() const { return FModes.Mode(); }
  TWindowMode PreYnkModeGet() const { return FModes.PreMode(); }
  // The history AHistory (desktop, whiteboard, picture); null once the window is going.
  TYnkManager* History(THistory AHistory) const { return FModes.History(AHistory); }
  // True while ModeSet runs: it lets queued events through, so work that arrives from
  // outside (D-Bus calls) must wait until it has finished.
  bool ModeSetting() const { return FModeSetting > 0 || FModePending; }

  // ---- Commands ----
  // Runs the command's handler from CommandTable (app/CommandTable.h), then updates the
  // cursor; a command without a handler only updates the cursor. An error goes to the error
  // box.
  void CommandExecute(TTagCommand ACmd);
  // The same, raising the error to the caller (the desktop actions, app/DesktopActions.h).
  void CommandRun(TTagCommand ACmd);
  void StockPenSelect(int AIndex);
  void PenButtonsUpdate();
  // The keyboard: the first row of KeyTable (app/KeyTable.h) that the key event matches acts
  // (Ctrl combinations first, then digits 1..9, 0 of the main keyboard for stocked pens 0..9
  // and keypad + - * / as zoom in, out, fit, erase all, then the rest). The digit and keypad
  // rows count a key held now as well as the event's own, so with several held the table's
  // order decides, and a tap released before the event is handled still acts. Nothing while
  // a mouse button is held now or was held when the key came (AEventButtons). A tap row (E,
  // W) only remembers the key here; FormKeyUp runs it at the key's release unless another
  // key or a pointer press came in between.
  void FormKeyDown(const TKeyStroke& AStroke, uint32_t AEventButtons);
  void FormKeyUp(const TKeyStroke& AStroke, uint32_t AEventButtons);

  // The handlers of CommandTable (app/MainCommands.h).
  void AcPenStockExecute() { FCommands.AcPenStockExecute(); }
  void AcColorExecute() { FCommands.AcColorExecute(); }
  void AcWidthExecute() { FCommands.AcWidthExecute(); }
  void AcDashExecute() { FCommands.AcDashExecute(); }
  void AcKindExecute() { FCommands.AcKindExecute(); }
  void AcMenuExecute() { FCommands.AcMenuExecute(); }
  void AcOpenExecute() { FCommands.AcOpenExecute(); }
  void AcSaveExecute() { FCommands.AcSaveExecute(); }
  void AcUNDOExecute() { FCommands.AcUNDOExecute(); }
  void AcREDOExecute() { FCommands.AcREDOExecute(); }
  void AcEraseExecute() { FCommands.AcEraseExecute(); }
  void AcZoom0Execute() { FCommands.AcZoom0Execute(); }
  void AcZoom1Execute() { FCommands.AcZoom1Execute(); }
  void AcMoveExecute() { FCommands.AcMoveExecute(); }
  void AcWBrdExecute() { FCommands.AcWBrdExecute(); }
  void AcSelectExecute() { FCommands.AcSelectExecute(); }
  void AcLassoExecute() { FCommands.AcLassoExecute(); }
  void Ac2ndExecute() { FCommands.Ac2ndExecute(); }
  void AcAboutExecute() { FCommands.AcAboutExecute(); }
  void AcSetupExecute() { FCommands.AcSetupExecute(); }
  void AcCloseExecute() { FCommands.AcCloseExecute(); }
  void AcEraseAllExecute() { FCommands.AcEraseAllExecute(); }
  void AcCenterExecute() { FCommands.AcCenterExecute(); }
  void AcPointer0Execute() { FCommands.AcPointer0Execute(); }
  void AcPointer1Execute() { FCommands.AcPointer1Execute(); }
  void AcPictExecute() { FCommands.AcPictExecute(); }
  // Puts the image the save command writes on the clipboard, as image/png (app/Clipboard.cpp).
  // The program keeps offering it until something else is copied or the program ends.
  // Raises EYnkError when the image cannot be made.
  void CopyToClipboard();

  // ---- Modal shadow ----
  // Shows the grey shadow (from its full grey, also when a fade was still running).
  void ModalShadowShow() override;
  // Fades it out in ModalShadowFadeMs, then hides it.
  void ModalShadowFade() override;
  bool ModalShadowVisible() const;
  TAlphaColor ModalShadowColorGet() const { return FShadowColor; }

  // The global key and button state the keyboard commands read; the defaults are
  // platform/Keys.h's KeyPressed and MouseButtons. Tests put their own in.
  struct TInputState {
    std::function<bool(uint16_t)> Held;
    std::function<uint32_t()> Buttons;
  };
  void InputStateSet(TInputState AState) { FInput = std::move(AState); }

  // ---- State, for the program and its tests ----
  const TSetup& Setup() const override { return FSetup; }
  const TFlatBtnMng& FlatBtnMngGet() const { return FlatBtnMng; }
  TStockPen CurrentPen() const override;
  // The window's parts, for the program and its tests: the surface, the toolbar, the popup
  // and the list of keys.
  TYnkImage& Surface() const { return *YnkImage; }
  TMainToolbar& Toolbar() const { return *GridLayoutMenu; }
  TMainPopup& PopupGet() const { return *Popup; }
  TKeySheet& KeySheetGet() const { return *KeySheet; }
  // The setup dialog and the about box, made by the caller as children of the window; null
  // (the default) leaves their commands without effect.
  void SetupDialogSet(TFrmSetup* ADialog) { FrmSetup = ADialog; }
  void AboutDialogSet(TFrmAbout* ADialog) { FrmAbout = ADialog; }
  // Or made by these at their first use, as children of the window, and kept from then on:
  // a session that never opens them does not hold them.
  void SetupDialogMakerSet(std::function<TFrmSetup*(QWidget*)> AMake) {
    FSetupMake = std::move(AMake);
  }
  void AboutDialogMakerSet(std::function<TFrmAbout*(QWidget*)> AMake) {
    FAboutMake = std::move(AMake);
  }
  TFrmSetup* SetupDialog() const { return FrmSetup; }
  TFrmAbout* AboutDialog() const { return FrmAbout; }
  // The picture file picture mode opens ("" before one was chosen).
  const QString& PictFileNameGet() const override { return PictFileName; }
  void PictFileNameSet(const QString& AFile) { PictFileName = AFile; }
  // The watch timer runs (it stops while a file dialog is open), and its period.
  bool WatchRunning() const;
  int WatchPeriod() const;
  // The crimson frame of desktop pen mode is shown (setting RecRect).
  bool RecRectShown() const;
  TAlphaColor FillColor() const { return FFillColor; }

  // The input region last given to the X server, in the window's device pixels (empty when the
  // whole window takes input).
  const std::vector<QRect>& InputRects() const { return FInputRects; }
  bool InputWholeWindow() const { return FInputWhole; }
  bool PointerHeld() const { return FPointerHeld; }
  // Recomputes the input region now (it is otherwise recomputed after each repaint).
  void InputShapeUpdate();
  // Where clicks cannot pass through the overlay (XWayland under most compositors), cursor
  // mode takes the overlay off the screen and a drawing mode brings it back.
  void CursorModePresenceApply();
  // Shows the overlay and, once it is on the screen, gives it the keyboard in a drawing mode.
  void OverlayMap();
  // After the program's own dialogs (where the desktop holds the keyboard by grab).
  void KeyboardRegain();
  void VisibleShapeUpdate();
  bool VisibleShapeWanted() const;
  // Without a compositor the popup is cut to its panel.
  bool PopupSeeThroughWanted() const;
  // Holds the pointer for this window or, while it is cut to its panel, for the popup.
  bool PointerHoldTake();

 Q_SIGNALS:
  // After a mode change has completed (also after a fall-back to the whiteboard).
  void ModeChanged(TWindowMode AMode);

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  void FormCreate();
  void FormShow();
  // The part of ModeSet after the new background is in place.
  void ModeSetComplete(TWindowMode AMode);
  void ManagersFree();
  // The histories and picture file name the journal kept; its messages for the user.
  void JournalRestore();
  void JournalPictureOpened();
  void JournalNoticesCheck();
  // Following the monitors while the program runs (app/FrmMainMonitors.cpp).
  void MonitorsFollow();
  void MonitorsApply();
  // The non-modal notice box, or more text in the one already shown.
  void NoticeShow(const QStringList& AParts, const QString& ADismissName = QString());
  struct TWaylandFacts WaylandFactsRead() const;
  void ToolbarArrange() override;
  void TimerDtpTimer();
  // The mode key's taps count from now on, or (AFromStart) from where their counting began;
  // a key down then is not a tap.
  void ModeKeyResync(bool AFromStart = false);
  void ModeShortcutPressed();
  void StayOnTop();
  QWidget* FrontWindow() const;
  void DesktopNoticesCheck();
  void RectModalShadowAnimationFinish();
  void InputShapeSchedule();
  // The windows that lie over the overlay (its popup, Qt's popups and tooltips; on the native
  // overlay also notices), and those that are no dialog of ours (those and the splash).
  bool OverOverlay(const QWidget* AWindow) const;
  // The overlay is on the screen (mapped by the X server, or the native layer surface shown).
  bool OverlayExposed() const;
  bool NotDialog(const QWidget* AWindow) const;
  void SurfacePressed();
  void KeyRowRun(const TKeyRow& ARow);
  void PenApply(const TStockPen& APen);
  // What the commands ask of the window (TCommandHost, app/FrmMainCommands.cpp).
  TYnkImage& CommandSurface() override;
  void PenHeadSet(const TStockPen& APen) override;
  const TModeController& Modes() const override { return FModes; }
  void PictureOpen(const QString& AFile) override;
  // Over the capture monitor, beside the toolbar.
  void PopupOpen(const TPopupFill& AFill) override;
  void PopupClose() override;
  void WatchStop() override;
  void WatchStart() override;
  QString OpenDialogRun() override;
  QString SaveDialogRun() override;
  void AboutDialogRun() override;
  void SetupDialogRun() override;
  bool SetupMonitorChanged() const override;
  bool SetupToolbarChanged() const override;
  void MonitorFollow() override;
  void Quit() override;

  // The widgets (children of the window) and the picture file.
  TYnkImage* YnkImage = nullptr;
  TMainToolbar* GridLayoutMenu = nullptr;  // the toolbar (a historical name: not a menu)
  TMainPopup* Popup = nullptr;
  QWidget* LayoutImage = nullptr;
  QWidget* RecRectFrame = nullptr;  // the RecRect frame (the setting has the plain name)
  QWidget* RectModalShadow = nullptr;
  QTimer* TimerDtp = nullptr;          // the watch timer (app/WatchTimer.h); "Dtp" is historical
  QFileDialog* OpenDialog1 = nullptr;  // made by FileDialog
  QFileDialog* SaveDialog1 = nullptr;
  QFileDialog* FileDialog(bool ASave);
  TFrmSetup* FrmSetup = nullptr;  // children of the window
  TFrmAbout* FrmAbout = nullptr;
  std::function<TFrmSetup*(QWidget*)> FSetupMake;
  std::function<TFrmAbout*(QWidget*)> FAboutMake;
  TKeySheet* KeySheet = nullptr;  // the list of keys, '?' shows it
  QString PictFileName;

  // Made before the constructor's body creates the widgets that keep a pointer to it.
  TSetup FSetup;
  TFlatBtnMng FlatBtnMng;
  bool isFirst = true;
  // The modes, their histories and the mode key's rules.
  TModeController FModes;
  TMainCommands FCommands{*this};
  TAlphaColor FFillColor = FillCursorMode;
  TAlphaColor FShadowColor = ModalShadowColor;
  bool FShadowFading = false;
  QVariantAnimation* RectModalShadowAnimation = nullptr;
  QTimer* FShapeTimer = nullptr;
  std::vector<QRect> FInputRects;
  // Without a compositor in the desktop modes the window is shaped to what it shows.
  bool FCompositor = true;
  bool FShaped = false;
  // What the shape was last made from: a change of any of these reshapes it whole, else only
  // the view's pixels repainted since (device pixels of the view) are looked at again.
  std::vector<QRect> FShapeExtras;
  QRegion FShapeDirty;
  TWindowMode FShapeMode = ModeCursor;
  QPoint FShapeAt;
  QSize FShapeSize;
  qint64 FShapeSerial = 0;
  bool FPointerHeld = false;
  // The popup holds it, not this window.
  bool FHeldByPopup = false;
  QTimer* FHoldTimer = nullptr;
  bool FInputWhole = true;
  int FModeSetting = 0;
  // The switch last begun, and whether its background has yet to come.
  uint64_t FModeSeq = 0;
  bool FModePending = false;
  bool FCompositorNoticeShown = false;
  bool FWaylandNoticeShown = false;
  // Off the screen for cursor mode (CursorModePresenceApply), not closed.
  bool FAwayForCursor = false;
  bool FRegainWanted = false;
  // Off the screen while a dialog of ours shows (see TDialogStepOut), to be mapped again.
  bool FAwayForDialog = false;
  TDialogStepOut* FStepOut = nullptr;  // XWayland without click-through
  TNativeOverlay* FNative = nullptr;   // the native overlay's, when it draws the window
  bool FRemapWanted = false;
  QPointer<QMessageBox> FNotice;
  // What the settings load has to tell the user, shown once at the first show.
  QString FSetupNotice;
  // The monitors changed and the window has not followed yet.
  bool FMonitorsPending = false;
  TDrawingJournal* FJournal = nullptr;
  TInputState FInput{KeyPressed, MouseButtons};
  // The keyboard follows the mode as the program's windows open and close: a drawing mode
  // takes it from whichever program has it (so no key meant for the overlay reaches the
  // program beneath), cursor mode hands it back (app/KeyboardFollow.h).
  TKeyboardFollow* FKeyboard = nullptr;
  int FShortcutApplied = 0;  // the shortcut last grabbed or tried
  bool FShortcutHeld = false;
  QString FShortcutNotice;  // shown with the next desktop notices
  // The tap key waiting for its release, and whether a pointer press came meanwhile.
  const TKeyRow* FTapRow = nullptr;
  bool FTapSpoiled = false;
};
