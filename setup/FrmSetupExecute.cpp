// Running the setup dialog: the backup, loading the controls, writing them back and the two
// page reset buttons.
#include <QSignalBlocker>
#include <algorithm>

#include "platform/Monitors.h"
#include "setup/FrmSetup.h"

namespace {

void SetIndex(QComboBox* ABox, int AIndex) {
  // An index outside the list leaves the list without a selection.
  ABox->setCurrentIndex(AIndex >= 0 && AIndex < ABox->count() ? AIndex : -1);
}

}  // namespace

bool TFrmSetup::Execute(TSetup& ASetup) {
  LoadControls(ASetup);
  if (exec() != QDialog::Accepted) return false;
  ApplyControls(ASetup);
  return true;
}

void TFrmSetup::MonitorListFill() {
  // Without an enumerated monitor there is still the one the program runs on.
  const int monitors = std::max(1, MonitorCount());
  if (CbCrMonitor->count() == monitors) return;
  const QSignalBlocker blocker(CbCrMonitor);
  CbCrMonitor->clear();
  for (int m = 1; m <= monitors; ++m) CbCrMonitor->addItem(QStringLiteral("Monitor %1").arg(m));
}

void TFrmSetup::LoadControls(const TSetup& ASetup) {
  // Monitors come and go while the program runs; the dialog lives as long as it does.
  MonitorListFill();
  FMonitorChanged = false;
  FToolbarChanged = false;
  FSetupBackup = ASetup;
  for (int p = 0; p < PageCount; ++p) LoadPage(p, FSetupBackup);
  // The eraser label follows the track bar only when its value changes; opening with the same
  // value as last time must still show it.
  TbEraserWidthChange();
}

void TFrmSetup::LoadPage(int APage, const TSetup& AValues) {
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
      for (size_t i = 0; i < CKBox.size(); ++i)
        if (CKBox[i] != nullptr) CKBox[i]->setChecked(AValues.ShowKinds[i]);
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
      EdModeShortcut->setKeySequence(
          AValues.ModeShortcut != 0
              ? QKeySequence(QKeyCombination::fromCombined(AValues.ModeShortcut))
              : QKeySequence());
      SwRecRect->setChecked(AValues.RecRect);
      break;
    default:
      break;
  }
}

void TFrmSetup::ApplyControls(TSetup& ASetup) {
  // Starts from the caller's values: what the dialog does not show (ToolbarMarginH, the
  // default widths, the eraser's kind and colour) stays as it is.
  TSetup s = ASetup;
  for (int i = 0; i < ColorCount; ++i) {
    s.PenColors[i] = CbColor[i]->Color();
    s.PenWidths[i] = static_cast<float>(CTBar[i]->value());
  }
  for (size_t i = 0; i < CKBox.size(); ++i)
    if (CKBox[i] != nullptr) s.ShowKinds[i] = CKBox[i]->isChecked();
  for (int i = 0; i < StockedPenCount; ++i) {
    TStockPen pen = StockPenFromControls(i);
    if (RainbowKinds.Contains(pen.YnkType)) pen.YnkColor = RainbowColor;
    s.StockedPens[i] = pen;
  }
  s.WbrdBackColor = CbClrWB0->Color();
  s.WbrdLineColor = CbClrWB1->Color();
  s.WbrdHInterval = CbTbWB0->value();
  s.WbrdVInterval = CbTbWB1->value();
  s.EraserThickness = static_cast<float>(TbEraserWidth->Value());
  s.IsSmoothing = SwPenSmoothing->isChecked();
  s.PointerColor = CbStockPointerColor->Color();
  // A list without a selection leaves the value as it was rather than storing -1.
  if (CbMenuPos->currentIndex() >= 0) s.ToolbarPosition = CbMenuPos->currentIndex();
  s.ToolbarMargin = SwToolbarMargin->isChecked();
  s.CaptureMonitor = CbCrMonitor->currentIndex();
  s.ModeKey = CbYnkModeKey->currentIndex();
  // Only the combination of a key with modifiers counts; a modifier alone is no shortcut.
  const QKeySequence shortcut = EdModeShortcut->keySequence();
  s.ModeShortcut = shortcut.isEmpty() ? 0 : shortcut[0].toCombined();
  s.RecRect = SwRecRect->isChecked();

  CheckSetup(s);
  s.EraserPen.YnkWidth = s.EraserThickness;

  // The flags and the caller's values are valid before the file is written, so a caller that
  // catches a refused write can still follow a new monitor or toolbar corner.
  FMonitorChanged = s.CaptureMonitor != FSetupBackup.CaptureMonitor;
  FToolbarChanged = s.ToolbarPosition != FSetupBackup.ToolbarPosition ||
                    s.ToolbarMargin != FSetupBackup.ToolbarMargin;
  ASetup = s;
  SaveSetup(ASetup);
}

void TFrmSetup::ButtonDefaultClick() {
  LoadPage(TabIndex(), DefSetup);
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
