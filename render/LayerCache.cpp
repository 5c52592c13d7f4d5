#include "render/LayerCache.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "model/KindTraits.h"
#include "model/Transforms.h"

void TYnkLayerCache::Reset() {
  FValid = false;
  FItems.clear();
}

// The replay of TYnkManager::Replay without copies: which strokes are selected and what each
// one's accumulated transform is.
std::vector<TYnkLayerCache::TItem> TYnkLayerCache::Walk(const TYnkManager& AManager) {
  struct TSlot {
    TItem Item;
    bool Selected = false;
  };
  std::vector<TSlot> slots;
  const TYnkCommandList& entries = AManager.UndoList();
  const auto start = static_cast<size_t>(AManager.ReplayStart());
  slots.reserve(entries.size() - start);
  // A stroke's id is its index in the undo list (Add and AddRecorded see to it), so an id
  // names one slot.
  FSlotOfId.assign(entries.size(), -1);
  FSelected.clear();
  const auto unselectAll = [&] {
    for (const int s : FSelected) slots[static_cast<size_t>(s)].Selected = false;
    FSelected.clear();
  };
  const auto selectIds = [&](const TYnkIdList& ids) {
    for (const int32_t id : ids) {
      // Every stroke copy with the id is selected, as SelectById does.
      if (id < 0 || static_cast<size_t>(id) >= FSlotOfId.size()) continue;
      const int s = FSlotOfId[static_cast<size_t>(id)];
      if (s < 0 || slots[static_cast<size_t>(s)].Selected) continue;
      slots[static_cast<size_t>(s)].Selected = true;
      FSelected.push_back(s);
    }
  };
  for (size_t i = start; i < entries.size(); ++i) {
    const TYnkCommand& entry = *entries[i];
    switch (KindTraits(entry.YnkHead.YnkType).Entry) {
      case TYnkEntry::Select:
        unselectAll();
        selectIds(entry.SelectIds);
        break;
      case TYnkEntry::SelectAdd:
        selectIds(entry.SelectIds);
        break;
      case TYnkEntry::SelectNone:
        unselectAll();
        break;
      case TYnkEntry::Edit:
        for (const int s : FSelected) {
          TItem& item = slots[static_cast<size_t>(s)].Item;
          item.Trans = Ar3x3Multiply(entry.YnkHead.Trans, item.Trans);
        }
        break;
      case TYnkEntry::EraseAll:
        break;
      case TYnkEntry::Stroke: {
        unselectAll();
        const int32_t id = entry.YnkHead.YnkID;
        const int s = static_cast<int>(slots.size());
        slots.push_back(TSlot{TItem{&entry, AManager.EntryStamp(i), Ar3x3Identity, QRect()}});
        if (id >= 0 && static_cast<size_t>(id) < FSlotOfId.size())
          FSlotOfId[static_cast<size_t>(id)] = s;
        break;
      }
    }
  }
  std::vector<TItem> items;
  items.reserve(slots.size());
  FHasSelection = false;
  for (TSlot& slot : slots) {
    if (slot.Selected) {
      FHasSelection = true;
      continue;
    }
    // A stroke that is not shown draws nothing: it is left out like a selected one.
    if (!slot.Item.Entry->YnkHead.Display) continue;
    items.push_back(slot.Item);
  }
  return items;
}

TPolygon TYnkLayerCache::Points(const TItem& AItem) const {
  if (AItem.Trans == Ar3x3Identity) return AItem.Entry->YnkPoints;
  return PolygonTransform(AItem.Entry->YnkPoints, AItem.Trans);
}

void TYnkLayerCache::Draw(TYnkLayers& ALayers, const TItem& AItem, QPoint AOrigin) {
  if (AItem.Trans == Ar3x3Identity) {
    LayersDraw(ALayers, AItem.Entry->YnkHead, AItem.Entry->YnkPoints, AOrigin);
    return;
  }
  LayersDraw(ALayers, AItem.Entry->YnkHead, Points(AItem), AOrigin);
}

void TYnkLayerCache::Redraw(const std::vector<TItem>& AItems, const QRect& ADirty) {
  // The scratch covers the region and the whole ink (inside the image) of every stroke drawn
  // again, so that none of them meets an edge the full layers do not have.
  QRect need = ADirty;
  for (const TItem& item : AItems) {
    if (item.Ink.intersects(ADirty)) need |= item.Ink & FLayers.Pen.rect();
  }
  const size_t pixels = static_cast<size_t>(need.width()) * static_cast<size_t>(need.height());
  if (FScratchPixels.size() < 3 * pixels) FScratchPixels.resize(3 * pixels);
  const auto layer = [&](size_t k) {
    return QImage(reinterpret_cast<uchar*>(FScratchPixels.data() + k * pixels), need.width(),
                  need.height(), static_cast<qsizetype>(need.width()) * 4,
                  QImage::Format_ARGB32_Premultiplied);
  };
  FScratch.Pen = layer(0);
  FScratch.Marker = layer(1);
  FScratch.Mask = layer(2);
  std::fill(FScratchPixels.begin(), FScratchPixels.begin() + static_cast<ptrdiff_t>(2 * pixels),
            0u);
  for (const TItem& item : AItems) {
    if (item.Ink.intersects(ADirty)) Draw(FScratch, item, need.topLeft());
  }
  const QRect part = ADirty.translated(-need.topLeft());
  const size_t bytes = static_cast<size_t>(ADirty.width()) * 4;
  for (const auto& [from, to] :
       {std::pair{&FScratch.Pen, &FLayers.Pen}, std::pair{&FScratch.Marker, &FLayers.Marker}}) {
    for (int y = 0; y < ADirty.height(); ++y)
      std::memcpy(to->scanLine(ADirty.top() + y) + static_cast<ptrdiff_t>(ADirty.left()) * 4,
                  from->constScanLine(part.top() + y) + static_cast<ptrdiff_t>(part.left()) * 4,
                  bytes);
  }
  // The scratch images point into the buffer: let go of them before it may move.
  FScratch = TYnkLayers{};
  // Kept for the next redraw within its budget; a larger one gives its memory back at once.
  if (FScratchPixels.size() > ScratchKeptPixels) std::vector<uint32_t>().swap(FScratchPixels);
}

QRect TYnkLayerCache::Ink(const TItem& AItem) const {
  if (AItem.Trans == Ar3x3Identity)
    return CommandInkRect(AItem.Entry->YnkHead, AItem.Entry->YnkPoints);
  return CommandInkRect(AItem.Entry->YnkHead, Points(AItem));
}

QRect TYnkLayerCache::Update(const TYnkManager& AManager, QImage& ABitmap, const QRect* AInked) {
  FChanged = TRowSpans();
  if (ABitmap.isNull()) {
    Reset();
    return QRect();
  }
  const QRect whole = ABitmap.rect();
  const bool fits = FValid && FLayers.Pen.size() == ABitmap.size() &&
                    ABitmap.format() == QImage::Format_ARGB32_Premultiplied;
  const TYnkCommandList& entries = AManager.UndoList();
  // One stroke recorded after the entries of the last update, none of them selected: it is
  // drawn over the layers without a walk through the history, so a commit costs the same at
  // stroke 10 and 1000.
  if (fits && FSelectionClosed && entries.size() == FEntries + 1 &&
      (FEntries == 0 || AManager.EntryStamp(FEntries - 1) == FLastStamp) &&
      KindTraits(entries.back()->YnkHead.YnkType).Entry == TYnkEntry::Stroke) {
    FEntries = entries.size();
    FLastStamp = AManager.EntryStamp(FEntries - 1);
    if (!entries.back()->YnkHead.Display) return QRect();
    TItem item{entries.back().get(), FLastStamp, Ar3x3Identity, QRect()};
    item.Ink = Ink(item);
    Draw(FLayers, item, QPoint());
    const QRect dirty = item.Ink & whole;
    FItems.push_back(item);
    FInked |= dirty;
    // Only the pixels near its segments can have changed: a slanted stroke over much ink is
    // composed at the cost of its own pixels, not of its bounding rectangle's.
    FChanged = CommandInkSpans(item.Entry->YnkHead, item.Entry->YnkPoints, dirty);
    LayersCompose(FLayers, ABitmap, FChanged);
    return dirty;
  }
  std::vector<TItem> items = Walk(AManager);
  FEntries = entries.size();
  FLastStamp = FEntries == 0 ? 0 : AManager.EntryStamp(FEntries - 1);
  FSelectionClosed = FSelected.empty();
  if (!fits) {
    LayersReset(FLayers, ABitmap.size(), FInked);
    FInked = QRect();
    for (TItem& item : items) {
      item.Ink = Ink(item);
      Draw(FLayers, item, QPoint());
      FInked |= item.Ink & whole;
    }
    // Only the ink is composed over a transparent bitmap; the rest is never touched.
    if (AInked != nullptr)
      TransparentReset(ABitmap, ABitmap.size(), *AInked);
    else
      ABitmap = TransparentImage(ABitmap.size());
    LayersCompose(FLayers, ABitmap, FInked);
    FItems = std::move(items);
    FValid = true;
    FChanged = TRowSpans(whole);
    return whole;
  }

  // The longest run both lists begin with.
  size_t same = 0;
  while (same < FItems.size() && same < items.size() && FItems[same].SameAs(items[same])) {
    items[same].Ink = FItems[same].Ink;
    ++same;
  }
  QRect dirty;
  if (same == FItems.size()) {
    // Strokes added at the end: drawn over what the layers hold.
    for (size_t i = same; i < items.size(); ++i) {
      items[i].Ink = Ink(items[i]);
      Draw(FLayers, items[i], QPoint());
      dirty |= items[i].Ink & whole;
    }
  } else {
    // Strokes that came or went change the pixels of their own ink only.
    std::unordered_map<uint64_t, const TItem*> before;
    before.reserve(FItems.size() - same);
    for (size_t i = same; i < FItems.size(); ++i) before.emplace(FItems[i].Stamp, &FItems[i]);
    for (size_t i = same; i < items.size(); ++i) {
      TItem& item = items[i];
      item.Ink = Ink(item);
      const auto found = before.find(item.Stamp);
      if (found != before.end() && found->second->Trans == item.Trans) {
        before.erase(found);  // held before and after, drawn alike
        continue;
      }
      dirty |= item.Ink & whole;
    }
    for (const auto& [stamp, gone] : before) dirty |= gone->Ink & whole;
    if (!dirty.isEmpty()) Redraw(items, dirty);
    // Ink is left only where strokes still are: the place of a stroke undone or selected
    // need not be read or cleared again.
    FInked = QRect();
    for (const TItem& item : items) FInked |= item.Ink & whole;
  }
  FItems = std::move(items);
  FInked |= dirty;
  FChanged = TRowSpans(dirty);
  LayersCompose(FLayers, ABitmap, FChanged);
  return dirty;
}
