/*
 * Keeps two lists of buttons per command, one flat and one web, and passes changes of the current
 * pen on to them. Buttons enter through Add and stay listed until Init empties the lists; those
 * that have died meanwhile are skipped. The width, dash and kind updates use the value builders
 * for flat buttons and then restore the command stamp, so the next update redraws them.
 */
#include "controls/FlatBtnMng.h"

#include "controls/FlatBtnBuilders.h"

namespace {

// The tag is used as an array index. The assertion stops debug builds, and the returned test keeps
// release builds inside the arrays.
bool Registrable(TTagCommand ATag) {
  Q_ASSERT(ATag < RegisteredCommandCount);
  return ATag < RegisteredCommandCount;
}

// Calls f for every live button of the list.
template <typename List, typename F>
void ForEach(const List& AList, F f) {
  // Copied: a handler run from f could register more buttons.
  const List copy = AList;  // NOLINT(performance-unnecessary-copy-initialization)
  // The pointer is tested just before the call, so a button deleted by an earlier call in this
  // loop is skipped too.
  for (const auto& btn : copy)
    if (auto* live = btn.data()) f(live);
}

}  // namespace

void TFlatBtnMng::Init() {
  for (auto& list : FlatCommands) list.clear();
  for (auto& list : WebCommands) list.clear();
}

// Duplicates are not filtered: a button added twice is updated twice.
void TFlatBtnMng::Add(TTagCommand ATag, TFlatBtn* AFlatBtn) {
  if (Registrable(ATag)) FlatCommands[ATag].emplace_back(AFlatBtn);
}

void TFlatBtnMng::Add(TTagCommand ATag, TYnk3WebBtn* AWebBtn) {
  if (Registrable(ATag)) WebCommands[ATag].emplace_back(AWebBtn);
}

void TFlatBtnMng::UpdateEnabled(TTagCommand ATag, bool AEnabled) {
  if (!Registrable(ATag)) return;
  // Takes a QWidget, so one lambda serves both lists. Buttons already in the wanted state are left
  // alone.
  auto set = [AEnabled](QWidget* w) {
    if (w->isEnabled() != AEnabled) w->setEnabled(AEnabled);
  };
  ForEach(FlatCommands[ATag], set);
  ForEach(WebCommands[ATag], set);
}

void TFlatBtnMng::UpdateColor(TYnkType AYnkType, TAlphaColor AColor, TAlphaColor AStock0Color) {
  // Caption and face both use the displayed colour, so a rainbow kind reads "#Rainbow" whatever
  // colour the pen stores.
  const TAlphaColor c = KindDisplayColor(AYnkType, AColor, AStock0Color);
  ForEach(FlatCommands[fcColor], [c](TFlatBtn* btn) {
    if (btn->Color() == c) return;
    SetColorCaption(btn, c);
    btn->SetColor(c);
    btn->Repaint();
  });
  ForEach(WebCommands[fcColor], [c](TYnk3WebBtn* btn) {
    btn->UpdateStart();
    btn->SetColor(c);
    btn->UpdateEnd();
  });
}

void TFlatBtnMng::UpdateWidth(TYnkType AYnkType, float AWidth) {
  // Width can be changed for drawing kinds only; for others the buttons show the value but are
  // disabled.
  const bool e = DrawKinds.Contains(AYnkType);
  ForEach(FlatCommands[fcWidth], [&](TFlatBtn* btn) {
    SetWidthButton(btn, AWidth, false);
    btn->SetStamp(TStampCommand{fcWidth});
    btn->setEnabled(e);
  });
  ForEach(WebCommands[fcWidth], [&](TYnk3WebBtn* btn) {
    btn->UpdateStart();
    btn->SetThickness(AWidth);
    btn->UpdateEnd();
    btn->SetStamp(TStampCommand{fcWidth});
    btn->setEnabled(e);
  });
}

void TFlatBtnMng::UpdateDash(TYnkType AYnkType, TStrokeDash ADash) {
  // Rainbow kinds keep their width buttons if they draw, but their dash buttons are disabled.
  const bool e = DrawKinds.Contains(AYnkType) && !RainbowKinds.Contains(AYnkType);
  ForEach(FlatCommands[fcDash], [&](TFlatBtn* btn) {
    SetDashButton(btn, ADash, false);
    btn->SetStamp(TStampCommand{fcDash});
    btn->setEnabled(e);
  });
  ForEach(WebCommands[fcDash], [&](TYnk3WebBtn* btn) {
    btn->UpdateStart();
    btn->SetDash(ADash);
    btn->UpdateEnd();
    btn->SetStamp(TStampCommand{fcDash});
    btn->setEnabled(e);
  });
}

// Leaves the enabled state alone, unlike the width and dash updates.
void TFlatBtnMng::UpdateKind(TYnkType AYnkType) {
  ForEach(FlatCommands[fcKind], [&](TFlatBtn* btn) {
    SetKindButton(btn, AYnkType, false);
    btn->SetStamp(TStampCommand{fcKind});
  });
  ForEach(WebCommands[fcKind], [&](TYnk3WebBtn* btn) {
    SetKindWebButton(btn, AYnkType);
    btn->SetStamp(TStampCommand{fcKind});
  });
}
