// The commands of the main window: the dispatcher over CommandTable, every handler, the pen
// operations and the file, setup and about dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <initializer_list>

#include "app/CommandTable.h"
#include "app/ErrorBox.h"
#include "app/FrmAbout.h"
#include "app/FrmMain.h"
#include "app/PenRules.h"
#include "controls/FlatBtnMng.h"
#include "platform/Monitors.h"
#include "setup/FrmSetup.h"

namespace {

// Runs every step, also when an earlier one raised; then raises the first error. The steps
// after a dialog (timer, window and toolbar updates, shadow fade) must run whatever the
// dialog's work did.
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

// Runs a file dialog. When Enter accepts a name the completer was offering, the completer's
// list can stay open after the dialog has gone and would swallow the next click on the
// overlay: close whatever popup is left.
int FileDialogRun(QFileDialog* ADialog) {
  const int result = ADialog->exec();
  for (int i = 0; i < 8; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
  }
  return result;
}

// The toggle rule of laser pointer APointerKind.
auto PointerRule(TYnkType APointerKind) {
  return [APointerKind](const TStockPen& ACur, const TStockPen& ASaved, const TSetup& ASetup) {
    return PointerToggle(ACur, ASaved, APointerKind, ASetup);
  };
}

}  // namespace

QStringList FileDialogFilters(const QString& AFilter) {
  const QStringList parts = AFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

TStockPen TFrmMain::CurrentPen() const {
  return TStockPen{YnkImage->YnkType(), YnkImage->YnkColor(), YnkImage->YnkWidth(),
                   YnkImage->YnkDash()};
}

void TFrmMain::CommandExecute(TTagCommand ACmd) {
  ErrorGuard([this, ACmd] { CommandRun(ACmd); });
}

void TFrmMain::CommandRun(TTagCommand ACmd) {
  // The cursor follows the tool at the next pointer move, whatever the command did.
  StepsRun({
      [this, ACmd] {
        const auto i = static_cast<size_t>(ACmd);
        if (i >= CommandTable.size()) return;
        if (const auto handler = CommandTable[i].Execute) (this->*handler)();
      },
      [this] { YnkImage->CursorUpdate(); },
  });
}

// ---- Pens ----

void TFrmMain::StockPenSelect(int AIndex) {
  PenApply(FSetup.StockedPens[static_cast<size_t>(StockIndexClamp(AIndex))]);
}

void TFrmMain::PenButtonsUpdate() {
  const TStockPen pen = CurrentPen();
  FlatBtnMng.UpdateKind(pen.YnkType);
  FlatBtnMng.UpdateColor(pen.YnkType, pen.YnkColor, FSetup.StockedPens[0].YnkColor);
  FlatBtnMng.UpdateWidth(pen.YnkType, pen.YnkWidth);
  FlatBtnMng.UpdateDash(pen.YnkType, pen.YnkDash);
  YnkImage->CursorUpdate();
}

void TFrmMain::PenApply(const TStockPen& APen) {
  PenHeadSet(APen);
  PenButtonsUpdate();
}

void TFrmMain::PenHeadSet(const TStockPen& APen) {
  YnkImage->YnkHeadSet(APen.YnkType, APen.YnkColor, APen.YnkWidth, APen.YnkDash);
}

// ---- Popups ----

void TFrmMain::PopupOpen(const std::function<void(TMainPopup&, const TStockPen&)>& AFill) {
  AFill(*Popup, CurrentPen());
  // Beside the toolbar, so that a choice is a short way from the button that asked for it.
  QRect toolbar;
  if (GridLayoutMenu->isVisible())
    toolbar = QRect(GridLayoutMenu->mapToGlobal(QPoint(0, 0)), GridLayoutMenu->size());
  Popup->PopupShow(MonitorRect(FSetup.CaptureMonitor), toolbar);
}

void TFrmMain::AcPenStockExecute() {
  PopupOpen(&TMainPopup::StockPopupFill);
}

void TFrmMain::AcColorExecute() {
  PopupOpen(&TMainPopup::ColorPopupFill);
}

void TFrmMain::AcWidthExecute() {
  PopupOpen(&TMainPopup::WidthPopupFill);
}

void TFrmMain::AcDashExecute() {
  PopupOpen(&TMainPopup::DashPopupFill);
}

void TFrmMain::AcKindExecute() {
  PopupOpen(&TMainPopup::KindPopupFill);
}

void TFrmMain::AcMenuExecute() {
  // The picture command can act once a picture was chosen.
  PopupOpen([pict = !PictFileName.isEmpty()](TMainPopup& APopup, const TStockPen& ACur) {
    APopup.MenuPopupFill(ACur, pict);
  });
}

// ---- History and view ----

void TFrmMain::AcUNDOExecute() {
  if (YnkImage->CanUndo()) YnkImage->Undo();
}

void TFrmMain::AcREDOExecute() {
  if (YnkImage->CanRedo()) YnkImage->Redo();
}

void TFrmMain::AcEraseAllExecute() {
  YnkImage->EraseAll();
}

void TFrmMain::AcZoom0Execute() {
  YnkImage->ViewZoom0();
}

void TFrmMain::AcZoom1Execute() {
  YnkImage->ViewZoom1();
}

void TFrmMain::AcCenterExecute() {
  YnkImage->BitmapCenter();
  YnkImage->BitmapUpdate();
}

// ---- Tools: they change only the surface's head, so the pen buttons keep showing the pen
// the toggles return to ----

void TFrmMain::ToolToggle(const TToolRule& ARule) {
  const TToggleResult r = ARule(CurrentPen(), RvErase, FSetup);
  RvErase = r.rvErase;
  PenHeadSet(r.pen);
}

void TFrmMain::AcEraseExecute() {
  ToolToggle(EraseToggle);
}

void TFrmMain::AcPointer0Execute() {
  ToolToggle(PointerRule(YnkPointer0));
}

void TFrmMain::AcPointer1Execute() {
  ToolToggle(PointerRule(YnkPointer1));
}

void TFrmMain::AcMoveExecute() {
  const TStockPen& eraser = FSetup.EraserPen;
  PenHeadSet({YnkViewMove, eraser.YnkColor, eraser.YnkWidth, eraser.YnkDash});
}

void TFrmMain::AcSelectExecute() {
  PenHeadSet({YnkSelectRect, YnkImage->YnkColor(), YnkImage->YnkWidth(), YnkImage->YnkDash()});
}

void TFrmMain::AcLassoExecute() {
  PenHeadSet({YnkSelectLasso, YnkImage->YnkColor(), YnkImage->YnkWidth(), YnkImage->YnkDash()});
}

void TFrmMain::Ac2ndExecute() {}

// ---- Modes ----

void TFrmMain::AcWBrdExecute() {
  ModeSet(FModes.WhiteboardToggled());
}

void TFrmMain::AcPictExecute() {
  ModeSet(FModes.PictureToggled());
}

// ---- Dialogs ----

void TFrmMain::AcOpenExecute() {
  ModalShadowShow();
  // The overlay must not be raised over the dialog.
  TimerDtp->stop();
  QString file;
  StepsRun({
      [this, &file] {
        if (FileDialogRun(OpenDialog1) != QDialog::Accepted) return;
        const QStringList files = OpenDialog1->selectedFiles();
        if (!files.isEmpty()) file = files.first();
      },
      [this] { TimerDtp->start(); },
      // The dialog ends here, not when the picture is shown: a mode key pressed while a large
      // picture decodes belongs to the overlay and toggles once it is there.
      [this] { ModalShadowFade(); },
      [this, &file] {
        if (file.isEmpty()) return;
        // A new picture starts a new history; the surface lets go of the old one first.
        if (YnkImage->YnkManager() == FModes.History(THistory::Picture))
          YnkImage->SetYnkManager(nullptr);
        FModes.HistorySet(THistory::Picture, std::make_unique<TYnkManager>());
        PictFileName = file;
        JournalPictureOpened();
        ModeSet(ModePicture);
      },
  });
}

void TFrmMain::AcSaveExecute() {
  ModalShadowShow();
  TimerDtp->stop();
  StepsRun({
      [this] {
        if (FileDialogRun(SaveDialog1) != QDialog::Accepted) return;
        const QStringList files = SaveDialog1->selectedFiles();
        if (files.isEmpty()) return;
        YnkImage->CaptureFile(files.first());
      },
      [this] { TimerDtp->start(); },
      [this] { ModalShadowFade(); },
  });
}

void TFrmMain::AcAboutExecute() {
  ModalShadowShow();
  StepsRun({
      [about = FrmAbout] {
        if (about != nullptr) about->exec();
      },
      [this] { ModalShadowFade(); },
  });
}

void TFrmMain::AcSetupExecute() {
  ModalShadowShow();
  // A refused save still leaves valid flags and the new values in memory, so every step after
  // the dialog runs before the error is shown.
  TFrmSetup* const setup = FrmSetup;
  StepsRun({
      [this, setup] {
        if (setup != nullptr) setup->Execute(FSetup);
      },
      [this, setup] {
        if (setup != nullptr && setup->MonitorChanged()) {
          const QRect r = MonitorRect(FSetup.CaptureMonitor);
          if (!r.isEmpty()) setGeometry(r);
        }
      },
      [this, setup] {
        if (setup != nullptr && setup->ToolbarChanged()) ToolbarArrange();
      },
      [this] {
        if (YnkImage->YnkType() == YnkEraser) PenHeadSet(FSetup.EraserPen);
      },
      [this] { ModeSet(FModes.Mode()); },
      [this] { ModeShortcutApply(); },
      [this] { ModalShadowFade(); },
  });
}

void TFrmMain::AcCloseExecute() {
  // Nothing is saved here: the drawing journal holds every change already.
  Popup->PopupClose();
  QCoreApplication::quit();
}
