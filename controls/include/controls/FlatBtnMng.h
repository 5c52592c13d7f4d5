// The button registry: which toolbar and flat buttons show which command, so that after a
// change of the current pen every preview can be refreshed at once. The owner of the buttons
// (the main window) owns one and hands it to the builders that register.
//
// It does not own the buttons; a button destroyed while registered is skipped. Only the
// commands fcStock .. fcPICT can be registered (fcNone is ignored). GUI thread only.
#pragma once

#include <QPointer>
#include <array>
#include <vector>

#include "controls/FlatBtn.h"
#include "controls/FlatBtnCommon.h"
#include "controls/WebBtn.h"
#include "model/YnkTypes.h"

using TFlatCommand = std::vector<QPointer<TFlatBtn>>;
using TWebCommand = std::vector<QPointer<TYnk3WebBtn>>;

struct TFlatBtnMng {
  std::array<TFlatCommand, RegisteredCommandCount> FlatCommands;
  std::array<TWebCommand, RegisteredCommandCount> WebCommands;

  // Empties all lists.
  void Init();
  // Appends the button to the command's list (duplicates are not checked).
  void Add(TTagCommand ATag, TFlatBtn* AFlatBtn);
  void Add(TTagCommand ATag, TYnk3WebBtn* AWebBtn);
  // Enables or disables every button of the command.
  void UpdateEnabled(TTagCommand ATag, bool AEnabled);
  // Shows KindDisplayColor(kind, colour, stocked pen 0's colour) on the fcColor buttons.
  void UpdateColor(TYnkType AYnkType, TAlphaColor AColor, TAlphaColor AStock0Color);
  // Shows the width on the fcWidth buttons; enabled only for drawing kinds.
  void UpdateWidth(TYnkType AYnkType, float AWidth);
  // Shows the dash on the fcDash buttons; enabled only for non-rainbow drawing kinds.
  void UpdateDash(TYnkType AYnkType, TStrokeDash ADash);
  // Shows the kind on the fcKind buttons.
  void UpdateKind(TYnkType AYnkType);
};
