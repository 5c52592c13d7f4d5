// The command handlers: popups, history and view, tools, modes and the dialogs, on the
// window's TCommandHost.
#include "app/MainCommands.h"

#include <exception>
#include <initializer_list>

#include "app/MainPopup.h"
#include "surface/YnkImage.h"

namespace {

// The toggle rule of laser pointer APointerKind.
auto PointerRule(TYnkType APointerKind) {
  return [APointerKind](const TStockPen& ACur, const TStockPen& ASaved, const TSetup& ASetup) {
    return PointerToggle(ACur, ASaved, APointerKind, ASetup);
  };
}

}  // namespace

void StepsRun(std::initializer_list<std::function<void()>> ASteps) {
  std::exception_ptr first;
  for (const auto& step : ASteps) {
    try {
      step();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

// ---- Popups ----

void TMainCommands::AcPenStockExecute() {
  FHost.PopupOpen(&TMainPopup::StockPopupFill);
}

void TMainCommands::AcColorExecute() {
  FHost.PopupOpen(&TMainPopup::ColorPopupFill);
}

void TMainCommands::AcWidthExecute() {
  FHost.PopupOpen(&TMainPopup::WidthPopupFill);
}

void TMainCommands::AcDashExecute() {
  FHost.PopupOpen(&TMainPopup::DashPopupFill);
}

void TMainCommands::AcKindExecute() {
  FHost.PopupOpen(&TMainPopup::KindPopupFill);
}

void TMainCommands::AcMenuExecute() {
  // The picture command can act once a picture was chosen.
  FHost.PopupOpen(
      [pict = !FHost.PictFileNameGet().isEmpty()](TMainPopup& APopup, const TStockPen& ACur) {
        APopup.MenuPopupFill(ACur, pict);
      });
}

// ---- History and view ----

void TMainCommands::AcUNDOExecute() {
  TYnkImage& surface = FHost.CommandSurface();
  if (surface.CanUndo()) surface.Undo();
}

void TMainCommands::AcREDOExecute() {
  TYnkImage& surface = FHost.CommandSurface();
  if (surface.CanRedo()) surface.Redo();
}

void TMainCommands::AcEraseAllExecute() {
  FHost.CommandSurface().EraseAll();
}

void TMainCommands::AcZoom0Execute() {
  FHost.CommandSurface().ViewZoom0();
}

void TMainCommands::AcZoom1Execute() {
  FHost.CommandSurface().ViewZoom1();
}

void TMainCommands::AcCenterExecute() {
  FHost.CommandSurface().BitmapCenter();
  FHost.CommandSurface().BitmapUpdate();
}

// ---- Tools: they change only the surface's head, so the pen buttons keep showing the pen
// the toggles return to ----

void TMainCommands::ToolToggle(const TToolRule& ARule) {
  const TToggleResult r = ARule(FHost.CurrentPen(), RvErase, FHost.Setup());
  RvErase = r.rvErase;
  FHost.PenHeadSet(r.pen);
}

void TMainCommands::AcEraseExecute() {
  ToolToggle(EraseToggle);
}

void TMainCommands::AcPointer0Execute() {
  ToolToggle(PointerRule(YnkPointer0));
}

void TMainCommands::AcPointer1Execute() {
  ToolToggle(PointerRule(YnkPointer1));
}

void TMainCommands::AcMoveExecute() {
  const TStockPen& eraser = FHost.Setup().EraserPen;
  FHost.PenHeadSet({YnkViewMove, eraser.YnkColor, eraser.YnkWidth, eraser.YnkDash});
}

void TMainCommands::AcSelectExecute() {
  const TStockPen cur = FHost.CurrentPen();
  FHost.PenHeadSet({YnkSelectRect, cur.YnkColor, cur.YnkWidth, cur.YnkDash});
}

void TMainCommands::AcLassoExecute() {
  const TStockPen cur = FHost.CurrentPen();
  FHost.PenHeadSet({YnkSelectLasso, cur.YnkColor, cur.YnkWidth, cur.YnkDash});
}

void TMainCommands::Ac2ndExecute() {}

// ---- Modes ----

void TMainCommands::AcWBrdExecute() {
  FHost.ModeSet(FHost.Modes().WhiteboardToggled());
}

void TMainCommands::AcPictExecute() {
  FHost.ModeSet(FHost.Modes().PictureToggled());
}

// ---- Dialogs ----

void TMainCommands::AcOpenExecute() {
  FHost.ModalShadowShow();
  // The overlay must not be raised over the dialog.
  FHost.WatchStop();
  QString file;
  StepsRun({
      [this, &file] { file = FHost.OpenDialogRun(); },
      [this] { FHost.WatchStart(); },
      // The dialog ends here, not when the picture is shown: a mode key pressed while a large
      // picture decodes belongs to the overlay and toggles once it is there.
      [this] { FHost.ModalShadowFade(); },
      [this, &file] {
        if (!file.isEmpty()) FHost.PictureOpen(file);
      },
  });
}

void TMainCommands::AcSaveExecute() {
  FHost.ModalShadowShow();
  FHost.WatchStop();
  StepsRun({
      [this] {
        const QString file = FHost.SaveDialogRun();
        if (!file.isEmpty()) FHost.CommandSurface().CaptureFile(file);
      },
      [this] { FHost.WatchStart(); },
      [this] { FHost.ModalShadowFade(); },
  });
}

void TMainCommands::AcAboutExecute() {
  FHost.ModalShadowShow();
  StepsRun({
      [this] { FHost.AboutDialogRun(); },
      [this] { FHost.ModalShadowFade(); },
  });
}

void TMainCommands::AcSetupExecute() {
  FHost.ModalShadowShow();
  // A refused save still leaves valid flags and the new values in memory, so every step after
  // the dialog runs before the error is shown.
  StepsRun({
      [this] { FHost.SetupDialogRun(); },
      [this] {
        if (FHost.SetupMonitorChanged()) FHost.MonitorFollow();
      },
      [this] {
        if (FHost.SetupToolbarChanged()) FHost.ToolbarArrange();
      },
      [this] {
        if (FHost.CommandSurface().YnkType() == YnkEraser)
          FHost.PenHeadSet(FHost.Setup().EraserPen);
      },
      [this] { FHost.ModeSet(FHost.Modes().Mode()); },
      [this] { FHost.ModeShortcutApply(); },
      [this] { FHost.ModalShadowFade(); },
  });
}

void TMainCommands::AcCloseExecute() {
  // Nothing is saved here: the drawing journal holds every change already.
  FHost.PopupClose();
  FHost.Quit();
}
