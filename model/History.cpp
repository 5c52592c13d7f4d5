#include "model/History.h"

#include <algorithm>
#include <atomic>

#include "model/HitTest.h"
#include "model/KindTraits.h"
#include "model/Transforms.h"

namespace {

bool IsNumbered(TYnkType kind) {
  return KindTraits(kind).Numbered;
}

// An entry of the history: every field not given is zero, the transform is the identity.
TYnkCommandPtr NewEntry(TYnkType kind, int32_t id) {
  auto entry = std::make_unique<TYnkCommand>();
  entry->YnkHead = TYnkHead{};
  entry->YnkHead.YnkType = kind;
  entry->YnkHead.YnkID = id;
  entry->YnkHead.YnkCap = TStrokeCap::Flat;
  return entry;
}

// Kinds of the entries that are not strokes: the replay acts on them instead of drawing them.
bool IsControlKind(TYnkType kind) {
  return kind == YnkEraseAll || kind == YnkSelect || kind == YnkSelectAdd ||
         kind == YnkSelectNone || kind == YnkEdit;
}

// Ids of selection and edit entries: they name no stroke themselves.
constexpr int32_t NoId = -1;

// Stamps are never reused, across managers too: a manager replaced by another must not match.
uint64_t NextStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void CommandListFree(TYnkCommandList& list) {
  list.clear();
}

TYnkCommandPtr CommandCopy(const TYnkCommand& command) {
  return std::make_unique<TYnkCommand>(command);
}

void TYnkManager::Record(TYnkCommandPtr entry) {
  CommandListFree(FRedoList);
  FRedoStamps.clear();
  FUndoList.push_back(std::move(entry));
  FUndoStamps.push_back(NextStamp());
  FCanUndo = true;
  FCanRedo = false;
  if (FChangeHook) FChangeHook(TYnkChange::Recorded, *FUndoList.back());
}

void TYnkManager::Add(TYnkType AYnkType) {
  // Two erase-alls or two deselections in a row are one.
  if (!FUndoList.empty() && FUndoList.back()->YnkHead.YnkType == AYnkType) return;
  Record(NewEntry(AYnkType, static_cast<int32_t>(FUndoList.size())));
}

void TYnkManager::Add(TYnkHead AHead, const TPolygon& AArray, bool isSmooth) {
  auto entry = NewEntry(AHead.YnkType, static_cast<int32_t>(FUndoList.size()));
  TYnkHead& head = entry->YnkHead;
  head.YnkColor = AHead.YnkColor;
  // The badge number comes from the history, not from the caller, so that it always counts
  // the order strokes of the drawing.
  head.YnkOrder = IsNumbered(AHead.YnkType) ? NextOrderNumber() : 0;
  head.YnkWidth = AHead.YnkWidth;
  head.YnkDash = AHead.YnkDash;
  head.YnkCap = AHead.YnkCap;
  head.YnkScale = AHead.YnkScale;
  head.Display = true;
  // Bounds over the points as drawn by the user, before smoothing.
  head.YnkRect = PolygonBounds(AArray, head.YnkWidth);
  entry->YnkPoints = isSmooth ? PolygonSmooth(AArray) : PolygonCopy(AArray);
  Record(std::move(entry));
}

void TYnkManager::AddSelect(TYnkType AYnkType, const TYnkIdList& AArray) {
  if (AArray.empty()) return;
  auto entry = NewEntry(AYnkType, NoId);
  entry->SelectIds = AArray;
  Record(std::move(entry));
}

void TYnkManager::AddEdit(const TAr3x3& ATrans) {
  auto entry = NewEntry(YnkEdit, NoId);
  entry->YnkHead.Trans = ATrans;
  Record(std::move(entry));
}

bool TYnkManager::AddRecorded(TYnkCommand AEntry) {
  if (IsControlKind(AEntry.YnkHead.YnkType)) return false;
  if (AEntry.YnkHead.YnkID != static_cast<int32_t>(FUndoList.size())) return false;
  Record(std::make_unique<TYnkCommand>(std::move(AEntry)));
  return true;
}

void TYnkManager::Undo() {
  const bool moves = FCanUndo && !FUndoList.empty();
  if (moves) {
    FRedoList.push_back(std::move(FUndoList.back()));
    FUndoList.pop_back();
    FRedoStamps.push_back(FUndoStamps.back());
    FUndoStamps.pop_back();
  }
  FCanUndo = !FUndoList.empty();
  FCanRedo = !FRedoList.empty();
  if (moves && FChangeHook) FChangeHook(TYnkChange::Undone, *FRedoList.back());
}

void TYnkManager::Redo() {
  const bool moves = FCanRedo && !FRedoList.empty();
  if (moves) {
    FUndoList.push_back(std::move(FRedoList.back()));
    FRedoList.pop_back();
    FUndoStamps.push_back(FRedoStamps.back());
    FRedoStamps.pop_back();
  }
  FCanUndo = !FUndoList.empty();
  FCanRedo = !FRedoList.empty();
  if (moves && FChangeHook) FChangeHook(TYnkChange::Redone, *FUndoList.back());
}

int TYnkManager::ReplayStart() const {
  for (size_t i = FUndoList.size(); i > 0; --i) {
    if (KindTraits(FUndoList[i - 1]->YnkHead.YnkType).Entry == TYnkEntry::EraseAll)
      return static_cast<int>(i);
  }
  return 0;
}

int32_t TYnkManager::NextOrderNumber() const {
  const auto first = FUndoList.begin() + ReplayStart();
  const auto count = std::count_if(first, FUndoList.end(), [](const TYnkCommandPtr& entry) {
    return IsNumbered(entry->YnkHead.YnkType);
  });
  return static_cast<int32_t>(count) + 1;
}

void TYnkManager::UnselectAll(TYnkCommandList& drawList) {
  for (auto& copy : drawList) copy->YnkHead.Selected = false;
}

void TYnkManager::SelectById(TYnkCommandList& drawList, const TYnkIdList& ids) {
  for (auto& copy : drawList) {
    if (std::find(ids.begin(), ids.end(), copy->YnkHead.YnkID) != ids.end()) {
      copy->YnkHead.Selected = true;
    }
  }
}

void TYnkManager::TransSelected(TYnkCommandList& drawList, const TAr3x3& ATrans) {
  for (auto& copy : drawList) {
    if (copy->YnkHead.Selected) copy->YnkHead.Trans = Ar3x3Multiply(ATrans, copy->YnkHead.Trans);
  }
}

TYnkCommandList TYnkManager::Replay() const {
  TYnkCommandList drawList;
  for (size_t i = static_cast<size_t>(ReplayStart()); i < FUndoList.size(); ++i) {
    const TYnkCommand& entry = *FUndoList[i];
    switch (KindTraits(entry.YnkHead.YnkType).Entry) {
      case TYnkEntry::Select:
        UnselectAll(drawList);
        SelectById(drawList, entry.SelectIds);
        break;
      case TYnkEntry::SelectAdd:
        SelectById(drawList, entry.SelectIds);
        break;
      case TYnkEntry::SelectNone:
        UnselectAll(drawList);
        break;
      case TYnkEntry::Edit:
        TransSelected(drawList, entry.YnkHead.Trans);
        break;
      case TYnkEntry::EraseAll:
        break;
      case TYnkEntry::Stroke:
        // A new stroke ends the selection before it.
        UnselectAll(drawList);
        drawList.push_back(CommandCopy(entry));
        break;
    }
  }
  for (auto& copy : drawList) {
    TYnkHead& head = copy->YnkHead;
    if (head.Trans == Ar3x3Identity) continue;  // nothing moved: points and bounds stand
    copy->YnkPoints = PolygonTransform(copy->YnkPoints, head.Trans);
    // A rectangle stays a rectangle under moves and scalings (its width margin scales with
    // it); under a rotation the bounds are taken afresh from the moved points.
    head.YnkRect = Ar3x3IsAxisAligned(head.Trans) ? RectTransform(head.YnkRect, head.Trans)
                                                  : PolygonBounds(copy->YnkPoints, head.YnkWidth);
  }
  return drawList;
}

TRectF TYnkManager::SplitSelected(TYnkCommandList& drawList, TYnkCommandList& SelectedList) {
  // A stroke without points has no bounds and adds nothing to the frame.
  TRectF united;
  for (size_t i = drawList.size(); i > 0; --i) {
    TYnkCommandPtr& copy = drawList[i - 1];
    if (!copy->YnkHead.Selected) continue;
    united = united.United(copy->YnkHead.YnkRect);
    SelectedList.push_back(std::move(copy));
  }
  std::erase_if(drawList, [](const TYnkCommandPtr& copy) { return copy == nullptr; });
  return united;
}

TYnkCommandList TYnkManager::Execute(TYnkCommandList& SelectedList) {
  CommandListFree(SelectedList);
  TYnkCommandList drawList = Replay();
  FSelectedRect = SplitSelected(drawList, SelectedList);
  return drawList;
}

TYnkIdList TYnkManager::SelectRect(const TRectF& Rect) const {
  TYnkIdList ids;
  for (const auto& copy : Replay()) {
    const TRectF& r = copy->YnkHead.YnkRect;
    if (r.Left >= Rect.Left && r.Top >= Rect.Top && r.Right <= Rect.Right &&
        r.Bottom <= Rect.Bottom) {
      ids.push_back(copy->YnkHead.YnkID);
    }
  }
  return ids;
}

TYnkIdList TYnkManager::SelectLasso(const TPolygon& aPoints) const {
  TYnkIdList ids;
  for (const auto& copy : Replay()) {
    if (PolygonInside(copy->YnkPoints, aPoints)) ids.push_back(copy->YnkHead.YnkID);
  }
  return ids;
}
