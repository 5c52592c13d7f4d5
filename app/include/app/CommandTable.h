// The commands of the main window as data: one row per TTagCommand, in ordinal order.
// TFrmMain::CommandExecute looks a command up here and runs the row's handler; a command
// whose row has no handler does nothing (the cursor is still updated). Rows may grow new
// columns (what a command is called, its key) without touching the dispatcher.
#pragma once

#include <array>
#include <cstddef>

#include "app/FrmMain.h"
#include "controls/FlatBtnCommon.h"

struct TCommandRow {
  TTagCommand Command;
  void (TFrmMain::*Execute)();  // null: the command has no action
};

inline constexpr std::array<TCommandRow, TagCommandCount> CommandTable{{
    {fcStock, &TFrmMain::AcPenStockExecute},
    {fcPref, nullptr},
    {fcNext, nullptr},
    {fcColor, &TFrmMain::AcColorExecute},
    {fcWidth, &TFrmMain::AcWidthExecute},
    {fcDash, &TFrmMain::AcDashExecute},
    {fcKind, &TFrmMain::AcKindExecute},
    {fcOpen, &TFrmMain::AcOpenExecute},
    {fcSave, &TFrmMain::AcSaveExecute},
    {fcUNDO, &TFrmMain::AcUNDOExecute},
    {fcREDO, &TFrmMain::AcREDOExecute},
    {fcErase, &TFrmMain::AcEraseExecute},
    {fcZoom0, &TFrmMain::AcZoom0Execute},
    {fcZoom1, &TFrmMain::AcZoom1Execute},
    {fcMove, &TFrmMain::AcMoveExecute},
    {fcWBrd, &TFrmMain::AcWBrdExecute},
    {fcSel0, &TFrmMain::AcSelectExecute},
    {fcSel1, &TFrmMain::AcLassoExecute},
    {fcMView, &TFrmMain::Ac2ndExecute},
    {fcRot0, nullptr},
    {fcRot1, nullptr},
    {fcAbout, &TFrmMain::AcAboutExecute},
    {fcSetup, &TFrmMain::AcSetupExecute},
    {fcPlay0, nullptr},
    {fcPlay1, nullptr},
    {fcMenu, &TFrmMain::AcMenuExecute},
    {fcClose, &TFrmMain::AcCloseExecute},
    {fcErAll, &TFrmMain::AcEraseAllExecute},
    {fcCenter, &TFrmMain::AcCenterExecute},
    {fcPoint0, &TFrmMain::AcPointer0Execute},
    {fcPoint1, &TFrmMain::AcPointer1Execute},
    {fcPICT, &TFrmMain::AcPictExecute},
    {fcNone, nullptr},
}};

// The table is indexed by ordinal: a row out of place is a build error.
constexpr bool CommandTableInOrder() {
  for (size_t i = 0; i < CommandTable.size(); ++i)
    if (CommandTable[i].Command != i) return false;
  return true;
}
static_assert(CommandTableInOrder(), "CommandTable rows must follow the TTagCommand ordinals");
