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

void TFrmSetup::LoadControl(const TSettingRow& ARow, int AIndex, TSetup& AValues) {
  QWidget* control = findChild<QWidget*>(SettingControlName(ARow, AIndex));
  // The columns of the kind popup that are always on have no box.
  if (control == nullptr) return;
  const auto i = static_cast<size_t>(AIndex);
  // The page's previews follow once all its controls hold their values.
  const QSignalBlocker blocker(control);
  switch (ARow.Control) {
    case TSetupControl::ColorBox:
      static_cast<TColorBox*>(control)->SetColor(
          std::get<TSettingField<TAlphaColor>>(ARow.Field)(AValues, i));
      break;
    case TSetupControl::NumberBox: {
      auto* box = static_cast<QSpinBox*>(control);
      if (const auto* f = std::get_if<TSettingField<float>>(&ARow.Field))
        box->setValue(WholeValue((*f)(AValues, i), box->minimum(), box->maximum()));
      else
        box->setValue(std::get<TSettingField<int32_t>>(ARow.Field)(AValues, i));
      break;
    }
    case TSetupControl::TrackBar:
      static_cast<TTrackBar*>(control)->SetValue(
          std::get<TSettingField<float>>(ARow.Field)(AValues, i));
      break;
    case TSetupControl::Switch:
      static_cast<QCheckBox*>(control)->setChecked(
          std::get<TSettingField<bool>>(ARow.Field)(AValues, i));
      break;
    case TSetupControl::List:
      SetIndex(static_cast<QComboBox*>(control),
               std::get<TSettingField<int32_t>>(ARow.Field)(AValues, i));
      break;
    case TSetupControl::ShortcutBox: {
      const int32_t shortcut = std::get<TSettingField<int32_t>>(ARow.Field)(AValues, i);
      // What a refused recording goes back to.
      FShortcutAccepted = shortcut != 0 && ModeShortcutValid(shortcut)
                              ? QKeySequence(QKeyCombination::fromCombined(shortcut))
                              : QKeySequence();
      static_cast<QKeySequenceEdit*>(control)->setKeySequence(FShortcutAccepted);
      break;
    }
    case TSetupControl::None:
    case TSetupControl::StockPen:  // the panel loads its four controls together
      break;
  }
}

void TFrmSetup::ApplyControl(const TSettingRow& ARow, int AIndex, TSetup& AValues) const {
  QWidget* control = findChild<QWidget*>(SettingControlName(ARow, AIndex));
  if (control == nullptr) return;
  const auto i = static_cast<size_t>(AIndex);
  switch (ARow.Control) {
    case TSetupControl::ColorBox:
      std::get<TSettingField<TAlphaColor>>(ARow.Field)(AValues, i) =
          static_cast<TColorBox*>(control)->Color();
      break;
    case TSetupControl::NumberBox: {
      const int value = static_cast<QSpinBox*>(control)->value();
      if (const auto* f = std::get_if<TSettingField<float>>(&ARow.Field))
        (*f)(AValues, i) = static_cast<float>(value);
      else
        std::get<TSettingField<int32_t>>(ARow.Field)(AValues, i) = value;
      break;
    }
    case TSetupControl::TrackBar:
      std::get<TSettingField<float>>(ARow.Field)(AValues, i) =
          static_cast<float>(static_cast<TTrackBar*>(control)->Value());
      break;
    case TSetupControl::Switch:
      std::get<TSettingField<bool>>(ARow.Field)(AValues, i) =
          static_cast<QCheckBox*>(control)->isChecked();
      break;
    case TSetupControl::List: {
      // A list without a selection leaves the value as it was rather than storing -1.
      const int index = static_cast<QComboBox*>(control)->currentIndex();
      if (index >= 0) std::get<TSettingField<int32_t>>(ARow.Field)(AValues, i) = index;
      break;
    }
    case TSetupControl::ShortcutBox: {
      // Only the combination of a key with modifiers counts; a modifier alone is no shortcut.
      const QKeySequence shortcut = static_cast<QKeySequenceEdit*>(control)->keySequence();
      std::get<TSettingField<int32_t>>(ARow.Field)(AValues, i) =
          shortcut.isEmpty() ? 0 : shortcut[0].toCombined();
      break;
    }
    case TSetupControl::None:
    case TSetupControl::StockPen:  // StockPenFromControls
      break;
  }
}

void TFrmSetup::LoadPage(int APage, const TSetup& AValues) {
  TSetup values = AValues;  // the rows' fields give references
  for (const TSettingRow& row : SettingRows())
    if (row.Page == APage)
      for (int i = 0; i < row.Keys(); ++i) LoadControl(row, i, values);
  switch (APage) {
    case 1:
      for (int i = 0; i < ColorCount; ++i) {
        FCTBarGuard[i] = false;
        WidthPreview(i, AValues.PenWidths[i]);
      }
      break;
    case 3:
      for (int i = 0; i < StockedPenCount; ++i) {
        FSPKndBxGuard[i] = false;
        StockPreview(i, AValues.StockedPens[i]);
      }
      break;
    case 4:
      WhiteboardPreview();
      break;
    case 5:
      TbEraserWidthChange();
      break;
    default:
      break;
  }
}

void TFrmSetup::ApplyControls(TSetup& ASetup) {
  // Starts from the caller's values: what the dialog does not show (ToolbarMarginH, the
  // default widths, the eraser's kind and colour) stays as it is.
  TSetup s = ASetup;
  for (const TSettingRow& row : SettingRows())
    for (int i = 0; i < row.Keys(); ++i) ApplyControl(row, i, s);
  for (int i = 0; i < StockedPenCount; ++i) {
    TStockPen pen = StockPenFromControls(i);
    if (RainbowKinds.Contains(pen.YnkType)) pen.YnkColor = RainbowColor;
    s.StockedPens[i] = pen;
  }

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
