// The commands of the main window (the handlers of CommandTable, app/CommandTable.h), apart
// from the window: they act on TCommandHost, the narrow view of the window they need, so they
// are read and changed without the window's widgets, its keyboard or its monitors in the way.
//
// Errors: a handler raises what it cannot handle (EYnkError, std::exception) to the caller;
// the steps that follow a dialog (watch timer restart, window and toolbar updates, shadow
// fade) run whatever happened before the error is raised. GUI thread only.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

#include "app/ModeController.h"
#include "app/PenRules.h"
#include "settings/Settings.h"

class TMainPopup;
class TYnkImage;

// What the commands ask of the window.
class TCommandHost {
 public:
  virtual ~TCommandHost() = default;

  // The drawing surface: history, view, head pen, saving.
  virtual TYnkImage& CommandSurface() = 0;
  virtual const TSetup& Setup() const = 0;
  virtual TStockPen CurrentPen() const = 0;
  // The pen becomes the surface's head; the pen buttons are left as they are.
  virtual void PenHeadSet(const TStockPen& APen) = 0;

  // ---- Modes ----
  virtual const TModeController& Modes() const = 0;
  virtual void ModeSet(TWindowMode AMode) = 0;
  // The picture file of picture mode ("" before one was chosen).
  virtual const QString& PictFileNameGet() const = 0;
  // AFile is the new picture: a new picture history, told to the journal; picture mode.
  virtual void PictureOpen(const QString& AFile) = 0;

  // ---- Popups ----
  // Fills the popup with the current pen and shows it beside the toolbar.
  using TPopupFill = std::function<void(TMainPopup&, const TStockPen&)>;
  virtual void PopupOpen(const TPopupFill& AFill) = 0;
  virtual void PopupClose() = 0;

  // ---- Dialogs ----
  virtual void ModalShadowShow() = 0;
  virtual void ModalShadowFade() = 0;
  // The watch timer, stopped while a dialog must not have the overlay raised above it.
  virtual void WatchStop() = 0;
  virtual void WatchStart() = 0;
  // The open and save dialogs: the file chosen, "" when cancelled.
  virtual QString OpenDialogRun() = 0;
  virtual QString SaveDialogRun() = 0;
  virtual void AboutDialogRun() = 0;
  // The setup dialog on the window's settings (raises when the new values cannot be saved; they
  // are in use all the same); then whether it changed the capture monitor and the toolbar.
  virtual void SetupDialogRun() = 0;
  virtual bool SetupMonitorChanged() const = 0;
  virtual bool SetupToolbarChanged() const = 0;
  // What follows a setup change: the window onto the capture monitor, the toolbar arranged
  // again, the global shortcut grabbed again.
  virtual void MonitorFollow() = 0;
  virtual void ToolbarArrange() = 0;
  virtual void ModeShortcutApply() = 0;

  // Ends the program.
  virtual void Quit() = 0;
};

class TMainCommands {
 public:
  explicit TMainCommands(TCommandHost& AHost) : FHost(AHost) {}

  void AcPenStockExecute();
  void AcColorExecute();
  void AcWidthExecute();
  void AcDashExecute();
  void AcKindExecute();
  void AcMenuExecute();
  void AcOpenExecute();
  void AcSaveExecute();
  void AcUNDOExecute();
  void AcREDOExecute();
  void AcEraseExecute();
  void AcZoom0Execute();
  void AcZoom1Execute();
  void AcMoveExecute();
  void AcWBrdExecute();
  void AcSelectExecute();
  void AcLassoExecute();
  void Ac2ndExecute();
  void AcAboutExecute();
  void AcSetupExecute();
  void AcCloseExecute();
  void AcEraseAllExecute();
  void AcCenterExecute();
  void AcPointer0Execute();
  void AcPointer1Execute();
  void AcPictExecute();

  // The pen the eraser and laser-pointer toggles return to.
  const TStockPen& RvEraseGet() const { return RvErase; }

 private:
  // The eraser and laser-pointer toggles: ARule gives the new pen and the one to return to.
  using TToolRule = std::function<TToggleResult(const TStockPen& ACur, const TStockPen& ASaved,
                                                const TSetup& ASetup)>;
  void ToolToggle(const TToolRule& ARule);

  TCommandHost& FHost;
  // The pen to return to when the eraser or a laser pointer is switched off again; a
  // historical name ("revert"), also for the pointers.
  TStockPen RvErase;
};

// Runs every step, also when an earlier one raised; then raises the first error. The steps
// after a dialog (timer, window and toolbar updates, shadow fade) and after a command (the
// cursor) must run whatever the work before them did.
void StepsRun(std::initializer_list<std::function<void()>> ASteps);
