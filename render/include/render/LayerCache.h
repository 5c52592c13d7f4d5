// TYnkLayerCache: the unselected ink of a history, kept between updates so that a change costs
// in proportion to the ink it touches, not to the image or the length of the history.
//
// Update brings a bitmap to exactly what TYnkManager::Execute leaves in it (the plain replay
// stays the reference). The cache remembers which strokes, under which transforms, its layers
// hold. Strokes added at the end are drawn onto the layers; any other change (an undo, a
// selection that takes strokes out, an edit, a deselection that puts them back moved) is
// redrawn only inside the ink of the strokes that came or went: every stroke reaching that
// region is drawn again, whole, on scratch layers that cover the region and those strokes,
// and the region is copied back. Each layer pixel depends only on the strokes covering it, in
// history order, so the result is the replay's, pixel for pixel.
//
// Memory: the pen and marker layers at the bitmap's size (2 x 4 bytes a pixel, zero pages where
// no ink ever landed), cleared where drawn at a whole redraw, the eraser mask (4 more) from the
// first eraser on, and scratch layers over the region of a redraw while it runs (at most the same
// again; between redraws at most 3 MiB is kept); no checkpoints. The worst case of a change (a
// stroke covering everything taken out) redraws every stroke once, as a replay would.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

#include "model/History.h"
#include "render/Render.h"
#include "render/RowSpans.h"

class TYnkLayerCache {
 public:
  // Brings ABitmap to what AManager.Execute(ABitmap, ...) would leave in it and returns the
  // rectangle of its pixels that may have changed (empty: none). Between updates nothing else
  // may draw into ABitmap; a bitmap of another size (or a reset cache) is redrawn whole. A
  // null bitmap receives nothing and the cache forgets what it held.
  // AInked, when given, is where ABitmap may hold ink (transparent outside): a whole redraw
  // then clears only that instead of taking fresh memory.
  QRect Update(const TYnkManager& AManager, QImage& ABitmap, const QRect* AInked = nullptr);
  // The next Update redraws everything.
  void Reset();
  // Some stroke was selected at the last Update (and so left out of the bitmap).
  bool HasSelection() const { return FHasSelection; }
  // Outside this rectangle the bitmap of the last Update is transparent: the union of the ink
  // rectangles of the strokes it shows.
  QRect Inked() const { return FInked; }
  // The pixels of the bitmap the last Update may have changed, inside the rectangle it returned:
  // for one stroke drawn over the layers, the spans of its segments.
  const TRowSpans& Changed() const { return FChanged; }

 private:
  struct TItem {
    const TYnkCommand* Entry = nullptr;  // valid only during the Update that made the item
    uint64_t Stamp = 0;
    TAr3x3 Trans = Ar3x3Identity;
    QRect Ink;  // set for the items the layers hold
    bool SameAs(const TItem& AOther) const {
      return Stamp == AOther.Stamp && Trans == AOther.Trans;
    }
  };
  // The strokes the bitmap shows, in drawing order, with their transforms.
  std::vector<TItem> Walk(const TYnkManager& AManager);
  TPolygon Points(const TItem& AItem) const;
  QRect Ink(const TItem& AItem) const;
  void Draw(TYnkLayers& ALayers, const TItem& AItem, QPoint AOrigin);
  // Redraws the layers inside ADirty from AItems.
  void Redraw(const std::vector<TItem>& AItems, const QRect& ADirty);

  TYnkLayers FLayers;
  // Scratch of Redraw: layers over one buffer, kept between redraws while it holds at most
  // ScratchKeptPixels (three layers of 512 x 512, 3 MiB), freed after a larger redraw.
  static constexpr size_t ScratchKeptPixels = size_t{3} * 512 * 512;
  TYnkLayers FScratch;
  std::vector<uint32_t> FScratchPixels;
  std::vector<TItem> FItems;
  // Where the layers (and the bitmap of the last Update) may hold ink.
  QRect FInked;
  TRowSpans FChanged;
  // The undo list the last update saw: its length, its last entry, and whether no stroke was
  // left selected at its end.
  size_t FEntries = 0;
  uint64_t FLastStamp = 0;
  bool FSelectionClosed = false;
  bool FValid = false;
  bool FHasSelection = false;
  // Scratch of Walk, kept to spare allocations.
  std::vector<int> FSlotOfId;
  std::vector<int> FSelected;
};
