// The kind table: one row per TYnkType, in ordinal order. What a kind is, where it is offered
// and what it is called is its row; everything else that lists kinds (the named groups, the
// kind popup's cells, the stored kind list of the stocked pens, the setup dialog's lists, the
// pictures drawn at build time) is computed from the rows and checked here when it compiles.
// Most code asks KindTraits(kind) (KindTraits.h) instead of including this.
#pragma once

#include <array>
#include <string_view>

#include "model/KindTraits.h"
#include "model/Shapes.h"

namespace kindtable {

// One row per kind, in ordinal order. Fields left out keep the defaults of TYnkKindTraits: no
// family, no twins, two-point input recording a stroke, no drawing, the arrow cursor and the
// pen picture. The row of a marker twin (a kind that a pen names as its Twin) holds only what
// is its own: its cap, its captions and stock index, and its picture where the pen's is not
// its; KindTable takes the rest from the pen (MarkerFromPen).
inline constexpr std::array<TYnkKindTraits, YnkTypeCount> KindRows{{
    {.Kind = YnkNone, .Input = TYnkInput::Freehand},
    {.Kind = YnkViewMove,
     .Input = TYnkInput::ViewMove,
     .Commit = TYnkCommit::None,
     .Cursor = TYnkCursor::Hand,
     .CursorName = "CRHAND0",
     .CursorAltName = "CRHAND1"},
    {.Kind = YnkView, .Input = TYnkInput::Freehand},
    {.Kind = YnkPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkMarker,
     .Input = TYnkInput::Freehand,
     .KeyMayReplace = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .InPlainKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::Stroke,
     .Preview = TYnkDraw::Stroke,
     .Update = TTmpUpdate::Runs,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Name = "Pen",
     .StockName = "Pen",
     .StockIndex = 0,
     .PopupColumn = 0,
     .PopupSwitch = TPopupSwitch::Always},
    {.Kind = YnkRbPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkRbMarker,
     .Input = TYnkInput::Freehand,
     .KeyMayReplace = true,
     .Rainbow = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::RainbowStroke,
     .Preview = TYnkDraw::RainbowStroke,
     .Update = TTmpUpdate::Runs7,
     .CursorName = "CRRBPEN",
     .Name = "Rainbow pen",
     .StockName = "Rainbow Pen",
     .StockIndex = 8},
    {.Kind = YnkSArPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkSArMarker,
     .Straight = YnkLSArPen,
     .Input = TYnkInput::Freehand,
     .KeyMayReplace = true,
     .Heads = TYnkHeads::End,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::SArStroke,
     .Preview = TYnkDraw::Stroke,
     .Update = TTmpUpdate::Runs,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTAR0",
     .Ink = TYnkInk::ArrowHeads,
     .Name = "Single-arrow pen",
     .StockName = "Single Arrow Pen",
     .StockIndex = 1,
     .PopupColumn = 1},
    {.Kind = YnkBArPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkBArMarker,
     .Straight = YnkLBArPen,
     .Input = TYnkInput::Freehand,
     .KeyMayReplace = true,
     .Heads = TYnkHeads::Both,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::BArStroke,
     .Preview = TYnkDraw::Stroke,
     .Update = TTmpUpdate::Runs,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTAR1",
     .Ink = TYnkInk::ArrowHeads,
     .Name = "Double-arrow pen",
     .StockName = "Double Arrow Pen",
     .StockIndex = 2,
     .PopupColumn = 2},
    {.Kind = YnkOrderPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkOrderMarker,
     .Input = TYnkInput::Freehand,
     .Numbered = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::OrderStroke,
     .Preview = TYnkDraw::OrderBrush,
     .Update = TTmpUpdate::Prefix,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTORDER",
     .Ink = TYnkInk::Badge,
     .Name = "Numbered pen",
     .StockName = "Order Pen",
     .StockIndex = 7,
     .PopupColumn = 7,
     .PopupSwitch = TPopupSwitch::Hidden},
    {.Kind = YnkBrushPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkBrushMarker,
     .Input = TYnkInput::Freehand,
     .KeyMayReplace = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::BrushStroke,
     .Preview = TYnkDraw::BrushStroke,
     .Update = TTmpUpdate::Prefix,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTBRUSH",
     .Name = "Brush pen",
     .StockName = "Brush Pen",
     .StockIndex = 6,
     .PopupColumn = 6},
    {.Kind = YnkIsStrokePen,
     .Family = TYnkFamily::Pen,
     .Input = TYnkInput::Freehand,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN"},
    {.Kind = YnkMarker,
     .Cap = TStrokeCap::Flat,
     .Picture = "MTMARKER",
     .Name = "Marker",
     .StockName = "Brush",
     .StockIndex = 9},
    {.Kind = YnkRbMarker,
     .Cap = TStrokeCap::Flat,
     .Picture = "MTMARKER",
     .Name = "Rainbow marker",
     .StockName = "Rainbow Brush",
     .StockIndex = 17},
    {.Kind = YnkSArMarker,
     .Name = "Single-arrow marker",
     .StockName = "Single Arrow Brush",
     .StockIndex = 10},
    {.Kind = YnkBArMarker,
     .Name = "Double-arrow marker",
     .StockName = "Double Arrow Brush",
     .StockIndex = 11},
    {.Kind = YnkOrderMarker,
     .Name = "Numbered marker",
     .StockName = "Order Brush",
     .StockIndex = 16},
    {.Kind = YnkBrushMarker, .Name = "Brush marker", .StockName = "Brush Brush", .StockIndex = 15},
    {.Kind = YnkIsStrokeMarker,
     .Family = TYnkFamily::Marker,
     .Input = TYnkInput::Freehand,
     .InMarkerKinds = true,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRMARKER",
     .CursorAltName = "CRRBMARKER"},
    {.Kind = YnkEraser,
     .Input = TYnkInput::Freehand,
     .Layer = TYnkLayer::Eraser,
     .Draw = TYnkDraw::EraserTrail,
     .Preview = TYnkDraw::EraserTrail,
     .Update = TTmpUpdate::Runs,
     .CursorName = "CRERASER",
     .Ink = TYnkInk::Trail},
    {.Kind = YnkEraseAll, .Input = TYnkInput::Freehand, .Entry = TYnkEntry::EraseAll},
    {.Kind = YnkSelectLasso,
     .Input = TYnkInput::Lasso,
     .Commit = TYnkCommit::SelectLasso,
     .Preview = TYnkDraw::SelectLasso,
     .CursorName = "CRLASSO"},
    {.Kind = YnkIsStroke},
    {.Kind = YnkSelectRect,
     .Input = TYnkInput::Marquee,
     .Commit = TYnkCommit::SelectRect,
     .Preview = TYnkDraw::SelectRect},
    {.Kind = YnkLinePen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkLineMarker,
     .KeyMayReplace = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::LineShape,
     .Preview = TYnkDraw::LineShape,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTLINE",
     .Name = "Line",
     .StockName = "Line Pen",
     .StockIndex = 3,
     .PopupColumn = 3},
    {.Kind = YnkLSArPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkLSArMarker,
     .KeyMayReplace = true,
     .Heads = TYnkHeads::End,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::SArStroke,
     .Preview = TYnkDraw::LineShape,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTAR0",
     .Ink = TYnkInk::ArrowHeads},
    {.Kind = YnkLBArPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkLBArMarker,
     .KeyMayReplace = true,
     .Heads = TYnkHeads::Both,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::BArStroke,
     .Preview = TYnkDraw::LineShape,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTAR1",
     .Ink = TYnkInk::ArrowHeads},
    {.Kind = YnkRectPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkRectMarker,
     .RecordedAs = YnkPen,
     .Commit = TYnkCommit::Rect,
     .KeyMayReplace = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::RectShape,
     .Preview = TYnkDraw::RectShape,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTRECT",
     .Name = "Rectangle",
     .StockName = "Rect Pen",
     .StockIndex = 4,
     .PopupColumn = 4},
    {.Kind = YnkOvalPen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkOvalMarker,
     .RecordedAs = YnkPen,
     .Commit = TYnkCommit::Oval,
     .KeyMayReplace = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Layer = TYnkLayer::Pen,
     .Draw = TYnkDraw::OvalShape,
     .Preview = TYnkDraw::OvalShape,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN",
     .Picture = "MTOVAL",
     .Name = "Oval",
     .StockName = "Oval Pen",
     .StockIndex = 5,
     .PopupColumn = 5},
    {.Kind = YnkArc0Pen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkArc0Marker,
     .OpensInto = YnkArc1Pen,
     .RecordedAs = YnkPen,
     .Input = TYnkInput::Arc,
     .Commit = TYnkCommit::Circle,
     .KeyMayReplace = true,
     .InDrawKinds = true,
     .InPenKinds = true,
     .Preview = TYnkDraw::Stroke,
     .PreviewShape = CirclePoints,
     .Cursor = TYnkCursor::Tinted,
     .CursorName = "CRPEN",
     .CursorAltName = "CRRBPEN"},
    {.Kind = YnkArc1Pen,
     .Family = TYnkFamily::Pen,
     .Twin = YnkArc1Marker,
     .RecordedAs = YnkPen,
     .Input = TYnkInput::Arc,
     .Commit = TYnkCommit::Arc,
     .KeyMayReplace = true,
     .Preview = TYnkDraw::Stroke,
     .PreviewShape = ArcPoints},
    {.Kind = YnkIsPen, .Family = TYnkFamily::Pen, .KeyMayReplace = true},
    {.Kind = YnkLineMarker,
     .Cap = TStrokeCap::Flat,
     .Name = "Line marker",
     .StockName = "Line Brush",
     .StockIndex = 12},
    {.Kind = YnkLSArMarker, .Cap = TStrokeCap::Flat},
    {.Kind = YnkLBArMarker, .Cap = TStrokeCap::Flat},
    {.Kind = YnkRectMarker,
     .Cap = TStrokeCap::Flat,
     .Name = "Rectangle marker",
     .StockName = "Rect Brush",
     .StockIndex = 13},
    {.Kind = YnkOvalMarker,
     .Cap = TStrokeCap::Flat,
     .Name = "Oval marker",
     .StockName = "Oval Brush",
     .StockIndex = 14},
    {.Kind = YnkArc0Marker, .Cap = TStrokeCap::Flat},
    {.Kind = YnkArc1Marker, .Cap = TStrokeCap::Flat},
    {.Kind = YnkIsMarker, .Family = TYnkFamily::Marker, .KeyMayReplace = true},
    {.Kind = YnkSelect, .Entry = TYnkEntry::Select},
    {.Kind = YnkSelectAdd, .Entry = TYnkEntry::SelectAdd},
    {.Kind = YnkSelectAll},
    {.Kind = YnkSelectNone, .Entry = TYnkEntry::SelectNone},
    {.Kind = YnkEditNone},
    {.Kind = YnkEditMove,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRALL"},
    {.Kind = YnkEditTL,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRNWSE"},
    {.Kind = YnkEditBL,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRNESW"},
    {.Kind = YnkEditTR,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRNESW"},
    {.Kind = YnkEditBR,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRNWSE"},
    {.Kind = YnkEditRight,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CREW"},
    {.Kind = YnkEditLeft,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CREW"},
    {.Kind = YnkEditTop,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRNS"},
    {.Kind = YnkEditBottom,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRNS"},
    {.Kind = YnkEditZTL,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTNWSE"},
    {.Kind = YnkEditZBL,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTNESW"},
    {.Kind = YnkEditZTR,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTNESW"},
    {.Kind = YnkEditZBR,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTNWSE"},
    {.Kind = YnkEditZRight,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTEW"},
    {.Kind = YnkEditZLeft,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTEW"},
    {.Kind = YnkEditZTop,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTNS"},
    {.Kind = YnkEditZBottom,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "BTNS"},
    {.Kind = YnkEditRotate,
     .Input = TYnkInput::EditHandle,
     .Commit = TYnkCommit::Edit,
     .CursorName = "CRROTATE"},
    {.Kind = YnkEdit, .Entry = TYnkEntry::Edit},
    {.Kind = YnkPointer},
    {.Kind = YnkPointer0,
     .Input = TYnkInput::Pointer,
     .Cursor = TYnkCursor::Spot,
     .CursorName = {},
     .Picture = "MTPOINTER0",
     .Name = "Laser pointer 1",
     .StockName = "Laser Pointer",
     .StockIndex = 18,
     .StockFallback = true,
     .PopupColumn = 8,
     .PopupSwitch = TPopupSwitch::Always},
    {.Kind = YnkPointer1,
     .Input = TYnkInput::Pointer,
     .Cursor = TYnkCursor::SpotComplement,
     .CursorName = {},
     .Picture = "MTPOINTER1",
     .Name = "Laser pointer 2",
     .PopupColumn = 8,
     .PopupRow = 1},
}};

// The twin's name of a pen cursor; other names stay.
constexpr std::string_view MarkerCursorName(std::string_view AName) {
  // The match is on the whole name, so the default CRARROW and an empty alternative name pass
  // through unchanged. A pen row that gets a new cursor name needs its own line here, or its
  // marker twin will show the pen's cursor.
  if (AName == "CRPEN") return "CRMARKER";
  if (AName == "CRRBPEN") return "CRRBMARKER";
  return AName;
}

// The marker twin of APen with what is its own from AOwn: the same input, drawing, preview,
// ink and popup column, on the marker layer with the marker cursors, in the popup's lower row;
// the kinds the pen turns into (straight line, arc, recorded shape) become their twins.
constexpr TYnkKindTraits MarkerFromPen(const TYnkKindTraits& APen, const TYnkKindTraits& AOwn) {
  // Looks in KindRows, not KindTable, because this function is what builds KindTable. That is
  // enough here: the pen rows name their twins in the raw rows already. The test for YnkNone keeps
  // "no such kind" as it is.
  const auto twinOf = [](TYnkType AKind) {
    return AKind == YnkNone ? YnkNone : KindRows[AKind].Twin;
  };
  // Starting from a full copy makes inheriting the default: a field added to TYnkKindTraits
  // reaches the marker with the pen's value unless a line below sets it. Input, Commit, Draw,
  // Preview, Heads, Ink and KeyMayReplace travel this way.
  TYnkKindTraits m = APen;
  m.Kind = AOwn.Kind;
  m.Family = TYnkFamily::Marker;
  // The raw marker row leaves Twin at YnkNone, and OwnFieldsOnly insists on that, so the link back
  // to the pen exists only from here on. TwinsPaired depends on it.
  m.Twin = APen.Kind;
  // The pen's targets are pens, so each is swapped for its own twin. YnkSArPen straightens to
  // YnkLSArPen, hence YnkSArMarker to YnkLSArMarker. YnkArc0Pen opens into YnkArc1Pen and is
  // recorded as YnkPen, hence YnkArc0Marker opens into YnkArc1Marker and is recorded as YnkMarker.
  m.Straight = twinOf(APen.Straight);
  m.OpensInto = twinOf(APen.OpensInto);
  m.RecordedAs = twinOf(APen.RecordedAs);
  // Membership moves from one group to the other instead of being granted: YnkArc1Pen is not in
  // the pen group, so YnkArc1Marker is not in the marker group. InDrawKinds and InPlainKinds are
  // copied unchanged.
  m.InPenKinds = false;
  m.InMarkerKinds = APen.InPenKinds;
  // Taken even when the marker row leaves it out, in which case it is the default Round. So
  // YnkSArMarker draws with round caps, while YnkLSArMarker, whose row says so, draws with flat
  // ones.
  m.Cap = AOwn.Cap;
  // The condition spares pens without a layer. YnkArc0Pen and YnkArc1Pen have Layer None, and
  // their markers keep None too.
  if (APen.Layer == TYnkLayer::Pen) m.Layer = TYnkLayer::Marker;
  m.CursorName = MarkerCursorName(APen.CursorName);
  m.CursorAltName = MarkerCursorName(APen.CursorAltName);
  // A picture equal to the default counts as not set, and the pen's stays. YnkMarker names
  // MTMARKER and keeps it; YnkSArMarker names nothing and shows MTAR0 like its pen. A marker row
  // therefore cannot ask for MTPEN when its pen has another picture.
  if (AOwn.Picture != TYnkKindTraits{}.Picture) m.Picture = AOwn.Picture;
  // Captions and index are taken from the marker row even when empty or -1, never from the pen. An
  // inherited StockIndex would give two kinds the same index, and StockIndexesFilled would stop
  // the build.
  m.Name = AOwn.Name;
  m.StockName = AOwn.StockName;
  m.StockIndex = AOwn.StockIndex;
  // Only one kind in the table may be the fallback, so a pen that held the flag must not pass it
  // on to its marker.
  m.StockFallback = false;
  // The column was copied from the pen, so both land in the same column: YnkSArPen in column 1,
  // row 0 and YnkSArMarker in column 1, row 1. Pens that are not offered have column -1, and their
  // markers stay at row 0, which has no meaning then.
  if (m.PopupColumn >= 0) m.PopupRow = 1;
  // The switch belongs to the column and is read from its pen-side kind. Without this reset
  // YnkMarker would inherit Always from YnkPen and PopupCellsFilled would reject it.
  m.PopupSwitch = TPopupSwitch::Shown;
  return m;
}

// A marker twin's row sets nothing that MarkerFromPen would not take from it.
constexpr bool OwnFieldsOnly(const TYnkKindTraits& ARow) {
  // A row of pure defaults that then receives the six fields a marker may set. Any difference left
  // between it and ARow lies in a field that MarkerFromPen would overwrite or ignore.
  TYnkKindTraits kept{};
  kept.Kind = ARow.Kind;
  kept.Cap = ARow.Cap;
  kept.Picture = ARow.Picture;
  kept.Name = ARow.Name;
  kept.StockName = ARow.StockName;
  kept.StockIndex = ARow.StockIndex;
  const TYnkKindTraits& r = ARow;
  const TYnkKindTraits& k = kept;
  // The struct has no comparison of its own, so the fields are listed by hand. A field added to
  // TYnkKindTraits must be added here as well, or a value written in a marker row would be
  // replaced by the pen's without any message. A field the marker may choose itself goes into the
  // copies above and into MarkerFromPen instead.
  return r.Family == k.Family && r.Twin == k.Twin && r.Straight == k.Straight &&
         r.OpensInto == k.OpensInto && r.RecordedAs == k.RecordedAs && r.Input == k.Input &&
         r.Commit == k.Commit && r.Entry == k.Entry && r.KeyMayReplace == k.KeyMayReplace &&
         r.Numbered == k.Numbered && r.Rainbow == k.Rainbow && r.Heads == k.Heads &&
         r.InDrawKinds == k.InDrawKinds && r.InPenKinds == k.InPenKinds &&
         r.InMarkerKinds == k.InMarkerKinds && r.InPlainKinds == k.InPlainKinds &&
         r.Layer == k.Layer && r.Draw == k.Draw && r.Preview == k.Preview &&
         r.PreviewShape == k.PreviewShape && r.Update == k.Update && r.Cursor == k.Cursor &&
         r.CursorName == k.CursorName && r.CursorAltName == k.CursorAltName && r.Ink == k.Ink &&
         r.StockFallback == k.StockFallback && r.PopupColumn == k.PopupColumn &&
         r.PopupRow == k.PopupRow && r.PopupSwitch == k.PopupSwitch;
}

// Has to look at KindRows: in KindTable the markers already carry their pen's fields and would
// fail. YnkIsStrokeMarker and YnkIsMarker are named by no pen, so they are not tested and write
// out their whole rows, Family included.
constexpr bool MarkerRowsOwnOnly() {
  for (const TYnkKindTraits& t : KindRows)
    if (t.Family == TYnkFamily::Pen && t.Twin != YnkNone && !OwnFieldsOnly(KindRows[t.Twin]))
      return false;
  return true;
}

}  // namespace kindtable

// Without this check, a field set by mistake in a marker row would simply have no effect, because
// the table below replaces it with the pen's.
static_assert(kindtable::MarkerRowsOwnOnly(),
              "a marker twin's row holds only its cap, picture, captions and stock index");

// The kind table: the rows, the marker twins completed from their pens.
inline constexpr auto KindTable = [] {
  // The loop reads the untouched KindRows and writes only to this copy, so the result does not
  // depend on whether a pen comes before or after its marker. Rows that are not a pen's twin go
  // through as they were written.
  std::array<TYnkKindTraits, YnkTypeCount> rows = kindtable::KindRows;
  for (const TYnkKindTraits& t : kindtable::KindRows)
    if (t.Family == TYnkFamily::Pen && t.Twin != YnkNone)
      rows[t.Twin] = kindtable::MarkerFromPen(t, kindtable::KindRows[t.Twin]);
  return rows;
}();

namespace kindtable {

// Tables are indexed by kind throughout, so a shifted row would give a kind another kind's facts.
// Leaving out the row of YnkView, for example, would put YnkPen, ordinal 3, at index 2. A row
// missing at the end is caught as well: the array fills it with defaults, whose Kind is YnkNone.
// MarkerFromPen keeps the marker's own Kind, so the test also holds for completed rows.
constexpr bool RowsInOrder() {
  for (int k = 0; k < YnkTypeCount; ++k)
    if (KindTable[static_cast<size_t>(k)].Kind != k) return false;
  return true;
}

// Twins pair a pen with a marker both ways.
constexpr bool TwinsPaired() {
  // Works on KindTable because the markers only get their Twin there. If two pens named the same
  // marker, the later one would overwrite it, and the earlier pen would fail here because the
  // marker no longer names it back. A pen row with a Twin but without its Family fails too, since
  // its marker was never completed.
  for (const TYnkKindTraits& t : KindTable) {
    if (t.Twin == YnkNone) continue;
    const TYnkKindTraits& twin = KindTable[t.Twin];
    if (twin.Twin != t.Kind || twin.Family == t.Family) return false;
  }
  return true;
}

// The ink's reach follows what the stroke ends in.
constexpr bool InkAgrees() {
  // The tests run from weakest to strongest and the last one that applies wins: a numbered kind
  // needs Badge even if it also had arrow heads. YnkSArPen gives ArrowHeads, YnkOrderPen gives
  // Badge and YnkEraser gives Trail. A kind with none of these must have Path, so an Ink set
  // without its cause is refused as well.
  for (const TYnkKindTraits& t : KindTable) {
    TYnkInk expected = TYnkInk::Path;
    if (t.Heads != TYnkHeads::None) expected = TYnkInk::ArrowHeads;
    if (t.Numbered) expected = TYnkInk::Badge;
    if (t.Layer == TYnkLayer::Eraser) expected = TYnkInk::Trail;
    if (t.Ink != expected) return false;
  }
  return true;
}

// Starts at -1, the value both fields use for "not in the list", so a table without any entry
// gives a count of 0 after the callers add 1. The rows now reach column 8 and stock index 18,
// which makes 9 columns and 19 indexes.
constexpr int MaxOf(int (*AField)(const TYnkKindTraits&)) {
  int most = -1;
  for (const TYnkKindTraits& t : KindTable) most = AField(t) > most ? AField(t) : most;
  return most;
}

// Plain functions so that MaxOf can take either field through the same function pointer type.
constexpr int PopupColumnOf(const TYnkKindTraits& t) {
  return t.PopupColumn;
}
constexpr int StockIndexOf(const TYnkKindTraits& t) {
  return t.StockIndex;
}

}  // namespace kindtable

// These checks stand directly after the table and before the popup and stock tables derived from
// it, which index by kind and rely on the order.
static_assert(kindtable::RowsInOrder(), "the kind table needs one row per kind, in ordinal order");
static_assert(kindtable::TwinsPaired(),
              "a twin must name its kind back and be of the other family");
static_assert(kindtable::InkAgrees(),
              "Ink: ArrowHeads for arrow kinds, Badge for numbered ones, Trail for the eraser");

// ---- The kind popup: two rows (pens above, markers below) of KindPopupColumnCount columns ----

inline constexpr int KindPopupColumnCount = kindtable::MaxOf(kindtable::PopupColumnOf) + 1;

// KindPopupTable[row][column]: the kind of that cell.
inline constexpr auto KindPopupTable = [] {
  // Cells start as YnkNone, so a gap would show as no kind. If two kinds claimed one cell, the
  // later row would win silently; PopupCellsFilled below rules out both cases.
  std::array<std::array<TYnkType, KindPopupColumnCount>, 2> cells{};
  for (auto& row : cells) row.fill(YnkNone);
  for (const TYnkKindTraits& t : KindTable)
    if (t.PopupColumn >= 0)
      cells[static_cast<size_t>(t.PopupRow)][static_cast<size_t>(t.PopupColumn)] = t.Kind;
  return cells;
}();

namespace kindtable {

// Every cell holds exactly one kind, and a column's switch is set on its pen-side kind.
constexpr bool PopupCellsFilled() {
  // Counts claims in KindTable instead of reading KindPopupTable, where a second kind on the same
  // cell would already have overwritten the first. All 18 cells must be claimed, so a new column
  // needs a kind for both rows: a pen with a twin supplies both, and the laser pointers name
  // theirs separately.
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < KindPopupColumnCount; ++column) {
      int kinds = 0;
      for (const TYnkKindTraits& t : KindTable)
        if (t.PopupColumn == column && t.PopupRow == row) ++kinds;
      if (kinds != 1) return false;
    }
  }
  // KindPopupSwitch reads row 0 only, so a switch set on a lower-row kind or on one not offered
  // would be ignored. Requiring the default there turns such a slip into a build error.
  for (const TYnkKindTraits& t : KindTable)
    if ((t.PopupRow != 0 || t.PopupColumn < 0) && t.PopupSwitch != TPopupSwitch::Shown)
      return false;
  return true;
}

}  // namespace kindtable

static_assert(kindtable::PopupCellsFilled(),
              "each kind popup cell needs one kind (PopupColumn, PopupRow); PopupSwitch goes on "
              "the column's pen-side kind");

// How the user may switch column k of the popup (its pen-side kind's PopupSwitch).
constexpr TPopupSwitch KindPopupSwitch(int AColumn) {
  // AColumn must lie in 0 to KindPopupColumnCount - 1; it is not checked here. Column 7 leads to
  // YnkOrderPen and gives Hidden, column 0 to YnkPen and gives Always, column 1 to YnkSArPen,
  // whose row sets nothing, and gives Shown.
  return KindTable[KindPopupTable[0][static_cast<size_t>(AColumn)]].PopupSwitch;
}

// ---- The stocked pens' kinds as stored in the file and listed in the setup dialog ----

inline constexpr int KindIndexCount = kindtable::MaxOf(kindtable::StockIndexOf) + 1;

// KindIndexTable[i]: the kind stored as index i.
inline constexpr auto KindIndexTable = [] {
  // The reverse of StockIndex: index 1 gives YnkSArPen, 10 gives YnkSArMarker, 18 gives
  // YnkPointer0. Since these numbers are stored in the file, renumbering a row would make existing
  // files name other kinds; new kinds belong at the end.
  std::array<TYnkType, KindIndexCount> kinds{};
  for (const TYnkKindTraits& t : KindTable)
    if (t.StockIndex >= 0) kinds[static_cast<size_t>(t.StockIndex)] = t.Kind;
  return kinds;
}();

// The kind of the list that stands for every other kind and index (its StockFallback row).
inline constexpr TYnkType KindIndexFallback = [] {
  // Takes the first row with the flag, now YnkPointer0. The YnkNone below is reached only when no
  // row has it, and then StockIndexesFilled fails the build, so users of the constant need not
  // handle it.
  for (const TYnkKindTraits& t : KindTable)
    if (t.StockFallback) return t.Kind;
  return YnkNone;
}();

namespace kindtable {

// Every index names one kind, and every kind of the list has its caption.
constexpr bool StockIndexesFilled() {
  // As with the popup cells, the claims are counted in KindTable because KindIndexTable would hide
  // a repeated index. A gap would leave a zero-initialised entry there instead of a kind of the
  // list.
  for (int i = 0; i < KindIndexCount; ++i) {
    int kinds = 0;
    for (const TYnkKindTraits& t : KindTable)
      if (t.StockIndex == i) ++kinds;
    if (kinds != 1) return false;
  }
  int fallbacks = 0;
  for (const TYnkKindTraits& t : KindTable) {
    // True when exactly one of the two is present: an index without its StockName, or a StockName
    // without an index. Name, the tooltip text, is not part of the test, so YnkPointer1 may have
    // one and stay outside the list.
    if ((t.StockIndex >= 0) != !t.StockName.empty()) return false;
    // The fallback stands in for kinds that have no index, so it needs one itself.
    if (t.StockFallback && t.StockIndex < 0) return false;
    if (t.StockFallback) ++fallbacks;
  }
  return fallbacks == 1;
}

}  // namespace kindtable

// A new stocked kind takes the next free index, 19 with the present rows, and KindIndexCount and
// KindIndexTable grow by themselves.
static_assert(kindtable::StockIndexesFilled(),
              "StockIndex must run 0, 1, ... without gaps or repeats, each with its StockName, "
              "and one kind of the list is the StockFallback");
