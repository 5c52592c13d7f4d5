// Running the setup dialog: the backup, loading the controls, writing them back and the two
// page reset buttons.
#include <QSignalBlocker>

#include "settings/FrmSetup.h"

namespace {

void SetIndex(QComboBox* ABox, int AIndex) {
  // An index outside the list leaves the list without a selection.
  ABox->setCurrentIndex(AIndex >= 0 && AIndex < ABox->count() ? AIndex : -1);
}

}  // namespace

TSetupBackup TSetupBackup::Current() {
  TSetupBackup b;
  b.PenColors = ::PenColors;
  b.PenWidths = ::PenWidths;
  b.ShowKinds = ::ShowKinds;
  b.StockedPens = ::StockedPens;
  b.WbrdBackColor = ::WbrdBackColor;
  b.WbrdLineColor = ::WbrdLineColor;
  b.WbrdHInterval = ::WbrdHInterval;
  b.WbrdVInterval = ::WbrdVInterval;
  b.EraserThickness = ::EraserThickness;
  b.IsSmoothing = ::IsSmoothing;
  b.PointerColor = ::PointerColor;
  b.ToolbarPosition = ::ToolbarPosition;
  b.ToolbarMargin = ::ToolbarMargin;
  b.CaptureMonitor = ::CaptureMonitor;
  b.ModeKey = ::ModeKey;
  b.RecRect = ::RecRect;
  return b;
}

TSetupBackup TSetupBackup::Defaults() {
  TSetupBackup b;
  b.PenColors = DefPenColors;
  b.PenWidths = DefPenWidths;
  b.ShowKinds = DefShowKinds;
  b.StockedPens = DefStockedPens;
  b.WbrdBackColor = DefWbrdBackColor;
  b.WbrdLineColor = DefWbrdLineColor;
  b.WbrdHInterval = DefWbrdHInterval;
  b.WbrdVInterval = DefWbrdVInterval;
  b.EraserThickness = DefEraserThickness;
  b.IsSmoothing = DefIsSmoothing;
  b.PointerColor = DefPointerColor;
  b.ToolbarPosition = DefToolbarPosition;
  b.ToolbarMargin = DefToolbarMargin;
  b.CaptureMonitor = DefCaptureMonitor;
  b.ModeKey = DefModeKey;
  b.RecRect = DefRecRect;
  return b;
}

bool TFrmSetup::Execute() {
  LoadControls();
  if (exec() != QDialog::Accepted) return false;
  ApplyControls();
  return true;
}

void TFrmSetup::LoadControls() {
  FMonitorChanged = false;
  FToolbarChanged = false;
  FSetupBackup = TSetupBackup::Current();
  for (int p = 0; p < PageCount; ++p) LoadPage(p, FSetupBackup);
  // The eraser label follows the track bar only when its value changes; opening with the same
  // value as last time must still show it.
  TbEraserWidthChange();
}

void TFrmSetup::LoadPage(int APage, const TSetupBackup& AValues) {
  switch (APage) {
    case 0:
      for (int i = 0; i < ColorCount; ++i) CbColor[i]->SetColor(AValues.PenColors[i]);
      break;
    case 1:
      for (int i = 0; i < ColorCount; ++i) {
        FCTBarGuard[i] = false;
        WidthPreview(i, AValues.PenWidths[i]);
      }
      break;
    case 2:
      for (int i = KindBoxFirst; i <= KindBoxLast; ++i) CKBox[i]->setChecked(AValues.ShowKinds[i]);
      break;
    case 3:
      for (int i = 0; i < StockedPenCount; ++i) {
        FSPKndBxGuard[i] = false;
        StockPreview(i, AValues.StockedPens[i]);
      }
      break;
    case 4: {
      // One preview after all four controls, not one per control.
      const QSignalBlocker b0(CbClrWB0), b1(CbClrWB1), b2(CbTbWB0), b3(CbTbWB1);
      CbClrWB0->SetColor(AValues.WbrdBackColor);
      CbClrWB1->SetColor(AValues.WbrdLineColor);
      CbTbWB0->setValue(AValues.WbrdHInterval);
      CbTbWB1->setValue(AValues.WbrdVInterval);
    }
      WhiteboardPreview();
      break;
    case 5:
      TbEraserWidth->SetValue(AValues.EraserThickness);
      SwPenSmoothing->setChecked(AValues.IsSmoothing);
      CbStockPointerColor->SetColor(AValues.PointerColor);
      SetIndex(CbMenuPos, AValues.ToolbarPosition);
      SwToolbarMargin->setChecked(AValues.ToolbarMargin);
      SetIndex(CbCrMonitor, AValues.CaptureMonitor);
      SetIndex(CbYnkModeKey, AValues.ModeKey);
      SwRecRect->setChecked(AValues.RecRect);
      break;
    default:
      break;
  }
}

void TFrmSetup::ApplyControls() {
  for (int i = 0; i < ColorCount; ++i) {
    ::PenColors[i] = CbColor[i]->Color();
    ::PenWidths[i] = static_cast<float>(CTBar[i]->value());
  }
  for (int i = KindBoxFirst; i <= KindBoxLast; ++i) ::ShowKinds[i] = CKBox[i]->isChecked();
  for (int i = 0; i < StockedPenCount; ++i) {
    TStockPen pen = StockPenFromControls(i);
    if (RainbowKinds.Contains(pen.YnkType)) pen.YnkColor = RainbowColor;
    ::StockedPens[i] = pen;
  }
  ::WbrdBackColor = CbClrWB0->Color();
  ::WbrdLineColor = CbClrWB1->Color();
  ::WbrdHInterval = CbTbWB0->value();
  ::WbrdVInterval = CbTbWB1->value();
  ::EraserThickness = static_cast<float>(TbEraserWidth->Value());
  ::IsSmoothing = SwPenSmoothing->isChecked();
  ::PointerColor = CbStockPointerColor->Color();
  // A list without a selection leaves the value as it was rather than storing -1.
  if (CbMenuPos->currentIndex() >= 0) ::ToolbarPosition = CbMenuPos->currentIndex();
  ::ToolbarMargin = SwToolbarMargin->isChecked();
  ::CaptureMonitor = CbCrMonitor->currentIndex();
  ::ModeKey = CbYnkModeKey->currentIndex();
  ::RecRect = SwRecRect->isChecked();

  CheckSetup();
  ::EraserPen.YnkWidth = ::EraserThickness;

  // The flags are valid before the file is written, so a caller that catches a refused write
  // can still follow a new monitor or toolbar corner.
  FMonitorChanged = ::CaptureMonitor != FSetupBackup.CaptureMonitor;
  FToolbarChanged = ::ToolbarPosition != FSetupBackup.ToolbarPosition ||
                    ::ToolbarMargin != FSetupBackup.ToolbarMargin;
  SaveSetup();
}

void TFrmSetup::ButtonDefaultClick() {
  LoadPage(TabIndex(), TSetupBackup::Defaults());
}

void TFrmSetup::ButtonRestoreClick() {
  LoadPage(TabIndex(), FSetupBackup);
}

TStockPen TFrmSetup::StockPenFromControls(int AIndex) const {
  TStockPen pen;
  pen.YnkType = IndexToKind(SPKndBx[AIndex]->currentIndex());
  pen.YnkColor = SPClrBx[AIndex]->Color();
  pen.YnkWidth = static_cast<float>(SPTrkBr[AIndex]->value());
  // No selection in the dash list means a solid line.
  const int dash = SPCmbBx[AIndex]->currentIndex();
  pen.YnkDash = dash >= 0 && dash <= static_cast<int>(TStrokeDash::DashDotDot)
                    ? static_cast<TStrokeDash>(dash)
                    : TStrokeDash::Solid;
  return pen;
}
