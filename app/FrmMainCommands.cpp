// The commands of the main window: the dispatcher, every handler, the pen operations and the
// file, setup and about dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <initializer_list>

#include "app/ErrorBox.h"
#include "app/FrmAbout.h"
#include "app/FrmMain.h"
#include "app/PenRules.h"
#include "controls/FlatBtnMng.h"
#include "platform/Monitors.h"
#include "settings/FrmSetup.h"

namespace {

QRect PopupMonitorRect(int AMonitor) {
  const auto& rects = MonitorRects();
  if (rects.empty()) return QRect();
  const size_t i = AMonitor >= 0 && static_cast<size_t>(AMonitor) < rects.size()
                       ? static_cast<size_t>(AMonitor)
                       : 0;
  return rects[i];
}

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
  ErrorGuard([this, ACmd] {
    switch (ACmd) {
      case fcStock:
        AcPenStockExecute();
        break;
      case fcColor:
        AcColorExecute();
        break;
      case fcWidth:
        AcWidthExecute();
        break;
      case fcDash:
        AcDashExecute();
        break;
      case fcKind:
        AcKindExecute();
        break;
      case fcOpen:
        AcOpenExecute();
        break;
      case fcSave:
        AcSaveExecute();
        break;
      case fcUNDO:
        AcUNDOExecute();
        break;
      case fcREDO:
        AcREDOExecute();
        break;
      case fcErase:
        AcEraseExecute();
        break;
      case fcZoom0:
        AcZoom0Execute();
        break;
      case fcZoom1:
        AcZoom1Execute();
        break;
      case fcMove:
        AcMoveExecute();
        break;
      case fcWBrd:
        AcWBrdExecute();
        break;
      case fcSel0:
        AcSelectExecute();
        break;
      case fcSel1:
        AcLassoExecute();
        break;
      case fcMView:
        Ac2ndExecute();
        break;
      case fcAbout:
        AcAboutExecute();
        break;
      case fcSetup:
        AcSetupExecute();
        break;
      case fcMenu:
        AcMenuExecute();
        break;
      case fcClose:
        AcCloseExecute();
        break;
      case fcErAll:
        AcEraseAllExecute();
        break;
      case fcCenter:
        AcCenterExecute();
        break;
      case fcPoint0:
        AcPointer0Execute();
        break;
      case fcPoint1:
        AcPointer1Execute();
        break;
      case fcPICT:
        AcPictExecute();
        break;
      case fcPref:
      case fcNext:
      case fcRot0:
      case fcRot1:
      case fcPlay0:
      case fcPlay1:
      case fcNone:
        break;
    }
  });
  // The cursor follows the tool at the next pointer move, whatever the command did.
  YnkImage->CursorUpdate();
}

// ---- Pens ----

void TFrmMain::StockPenSelect(int AIndex) {
  const TStockPen& pen = FSetup.StockedPens[static_cast<size_t>(StockIndexClamp(AIndex))];
  YnkImage->YnkHeadSet(pen.YnkType, pen.YnkColor, pen.YnkWidth, pen.YnkDash);
  PenButtonsUpdate();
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
  YnkImage->YnkHeadSet(APen.YnkType, APen.YnkColor, APen.YnkWidth, APen.YnkDash);
  PenButtonsUpdate();
}

// ---- Popups ----

void TFrmMain::AcPenStockExecute() {
  Popup->StockPopupFill(CurrentPen());
  Popup->PopupShow(PopupMonitorRect(FSetup.CaptureMonitor));
}

void TFrmMain::AcColorExecute() {
  Popup->ColorPopupFill(CurrentPen());
  Popup->PopupShow(PopupMonitorRect(FSetup.CaptureMonitor));
}

void TFrmMain::AcWidthExecute() {
  Popup->WidthPopupFill(CurrentPen());
  Popup->PopupShow(PopupMonitorRect(FSetup.CaptureMonitor));
}

void TFrmMain::AcDashExecute() {
  Popup->DashPopupFill(CurrentPen());
  Popup->PopupShow(PopupMonitorRect(FSetup.CaptureMonitor));
}

void TFrmMain::AcKindExecute() {
  Popup->KindPopupFill(CurrentPen());
  Popup->PopupShow(PopupMonitorRect(FSetup.CaptureMonitor));
}

void TFrmMain::AcMenuExecute() {
  Popup->MenuPopupFill(CurrentPen(), !PictFileName.isEmpty());
  Popup->PopupShow(PopupMonitorRect(FSetup.CaptureMonitor));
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

void TFrmMain::AcEraseExecute() {
  const TToggleResult r = EraseToggle(CurrentPen(), RvErase, FSetup);
  RvErase = r.rvErase;
  YnkImage->YnkHeadSet(r.pen.YnkType, r.pen.YnkColor, r.pen.YnkWidth, r.pen.YnkDash);
}

void TFrmMain::AcPointer0Execute() {
  const TToggleResult r = PointerToggle(CurrentPen(), RvErase, YnkPointer0, FSetup);
  RvErase = r.rvErase;
  YnkImage->YnkHeadSet(r.pen.YnkType, r.pen.YnkColor, r.pen.YnkWidth, r.pen.YnkDash);
}

void TFrmMain::AcPointer1Execute() {
  const TToggleResult r = PointerToggle(CurrentPen(), RvErase, YnkPointer1, FSetup);
  RvErase = r.rvErase;
  YnkImage->YnkHeadSet(r.pen.YnkType, r.pen.YnkColor, r.pen.YnkWidth, r.pen.YnkDash);
}

void TFrmMain::AcMoveExecute() {
  YnkImage->YnkHeadSet(YnkViewMove, FSetup.EraserPen.YnkColor, FSetup.EraserPen.YnkWidth,
                       FSetup.EraserPen.YnkDash);
}

void TFrmMain::AcSelectExecute() {
  YnkImage->YnkHeadSet(YnkSelectRect, YnkImage->YnkColor(), YnkImage->YnkWidth(),
                       YnkImage->YnkDash());
}

void TFrmMain::AcLassoExecute() {
  YnkImage->YnkHeadSet(YnkSelectLasso, YnkImage->YnkColor(), YnkImage->YnkWidth(),
                       YnkImage->YnkDash());
}

void TFrmMain::Ac2ndExecute() {}

// ---- Modes ----

void TFrmMain::AcWBrdExecute() {
  ModeSet(YnkMode == ModeWhiteboard ? PreYnkMode : ModeWhiteboard);
}

void TFrmMain::AcPictExecute() {
  ModeSet(YnkMode == ModePicture ? PreYnkMode : ModePicture);
}

// ---- Dialogs ----

void TFrmMain::AcOpenExecute() {
  ModalShadowShow();
  // The overlay must not be raised over the dialog.
  TimerDtp->stop();
  StepsRun({
      [this] {
        if (FileDialogRun(OpenDialog1) != QDialog::Accepted) return;
        const QStringList files = OpenDialog1->selectedFiles();
        if (files.isEmpty()) return;
        // A new picture starts a new history; the surface lets go of the old one first.
        if (YnkImage->YnkManager() == YnkMngs[2].get()) YnkImage->SetYnkManager(nullptr);
        YnkMngs[2] = std::make_unique<TYnkManager>();
        PictFileName = files.first();
        ModeSet(ModePicture);
      },
      [this] { TimerDtp->start(); },
      [this] { ModalShadowFade(); },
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
          const QRect r = PopupMonitorRect(FSetup.CaptureMonitor);
          if (!r.isEmpty()) setGeometry(r);
        }
      },
      [this, setup] {
        if (setup != nullptr && setup->ToolbarChanged()) ToolbarArrange();
      },
      [this] {
        if (YnkImage->YnkType() == YnkEraser)
          YnkImage->YnkHeadSet(FSetup.EraserPen.YnkType, FSetup.EraserPen.YnkColor,
                               FSetup.EraserPen.YnkWidth, FSetup.EraserPen.YnkDash);
      },
      [this] { ModeSet(YnkMode); },
      [this] { ModalShadowFade(); },
  });
}

void TFrmMain::AcCloseExecute() {
  // Nothing is saved.
  Popup->PopupClose();
  QCoreApplication::quit();
}
