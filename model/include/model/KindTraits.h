// What each kind is, in one table: its family and twins, how a press with it captures points,
// what its release records, how it is drawn, previewed and shown as a cursor and a picture.
// Code that needs to know something about a kind looks it up here instead of listing kinds.
// The named kind groups of YnkTypes.h are computed from this table.
//
// The rows live in KindTable.h, one per TYnkType in ordinal order (checked when it
// compiles). Names of cursors and pictures are plain resource names; loading them is the
// surface's and the controls' business.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/YnkTypes.h"

// The layer a command goes to in ExecuteBitmap.
enum class TYnkLayer { None, Pen, Marker, Eraser };

// Pens draw opaque; markers go on the translucent layer and take the marker twins of the keys.
enum class TYnkFamily { Other, Pen, Marker };

// The arrow heads a recorded stroke of the kind ends in.
enum class TYnkHeads { None, End, Both };

// How a press with the kind takes points.
// Each names one handler class of the surface (ToolHandlers.h), which a press creates.
enum class TYnkInput {
  Freehand,    // a stroke: every move adds a point
  TwoPoint,    // a shape between the press point and the current point
  Arc,         // a circle about the press point that opens into an arc (three points)
  Lasso,       // a selection lasso: every move adds a point
  Marquee,     // a selection rectangle between the press point and the current point
  ViewMove,    // the drag pans the view; nothing is recorded
  EditHandle,  // a drag of a selection handle: two points and the transform they give
  Pointer,     // a laser pointer: the press starts nothing
};

// What the release records.
enum class TYnkCommit {
  Stroke,       // the captured points as a stroke of the kind (smoothed when the user wants)
  None,         // nothing (the view move)
  SelectLasso,  // the strokes inside the lasso become the selection
  SelectRect,   // the strokes inside the rectangle become the selection
  Rect,         // the rectangle as a polyline of the plain pen or marker
  Oval,         // the ellipse, likewise
  Circle,       // the circle about the press point, likewise
  Arc,          // the arc, likewise
  Edit,         // the transform of the handle drag, applied to the selection
};

// What an entry of the kind does when the history is replayed.
enum class TYnkEntry { Stroke, EraseAll, Select, SelectAdd, SelectNone, Edit };

// How the preview of a freehand stroke in progress is brought up to date as points arrive.
enum class TTmpUpdate {
  Whole,   // cleared and drawn from all points (dash patterns run along the whole path)
  Runs,    // one path: redraw the runs of segments that reach the new segments' region
  Runs7,   // segment by segment in seven cycling colours: runs start at a multiple of seven
  Prefix,  // segment by segment with a width that depends on all earlier segments
};

// Where the cursor of a kind comes from.
enum class TYnkCursor {
  Picture,         // CursorName as it is
  Hand,            // CursorName (open) while no button is held, CursorAltName (closed) else
  Tinted,          // CursorName with its ink band in the colour; CursorAltName for RainbowColor
  Spot,            // the pointer spot in the colour
  SpotComplement,  // the pointer spot in the complementary colour
};

// The drawing operations of the kinds, by name; the renderer (render/KindDrawing.h) maps each
// to its function. The preview of a kind in progress names one too: the selection outlines
// keep one screen pixel at every zoom, the others draw as the recorded command does.
enum class TYnkDraw : uint8_t {
  None,
  Stroke,
  RainbowStroke,
  SArStroke,
  BArStroke,
  OrderStroke,
  OrderBrush,  // the order stroke without its badge
  BrushStroke,
  EraserTrail,
  LineShape,
  RectShape,
  OvalShape,
  SelectLasso,  // preview only: the lasso being drawn
  SelectRect,   // preview only: the rectangle being dragged
};
inline constexpr int YnkDrawCount = static_cast<int>(TYnkDraw::SelectRect) + 1;

// How far a recorded stroke's ink reaches beyond its points: the pixels a change of it may touch.
enum class TYnkInk : uint8_t {
  Path,        // half the width (a shape's mitred corner one more half)
  ArrowHeads,  // the barbs at the ends: ArrowHeadScale widths and their own half width
  Badge,       // the numbered badge at the end: its radius and ring
  Trail,       // the eraser: its points' bounds with half the width, exactly
};

// How the user may switch a column of the kind popup on and off (Pen/ShowKindN).
enum class TPopupSwitch : uint8_t {
  Shown,   // a switch of the setup dialog; on unless the file says otherwise
  Always,  // always on; no switch
  Hidden,  // off unless the file says otherwise; the dialog keeps the file's value unseen
};

// The polygon a shape in progress stands for, from its captured points.
using TYnkShapeFn = TPolygon (*)(const TPolygon& APoints);

struct TYnkKindTraits {
  TYnkType Kind = YnkNone;
  TYnkFamily Family = TYnkFamily::Other;
  // The same tool in the other family (pen <-> marker); YnkNone when there is none.
  TYnkType Twin = YnkNone;
  // The straight line with the same arrow heads, which Shift turns the kind into; YnkNone.
  TYnkType Straight = YnkNone;
  // The arc a circle opens into when its key is let go during the drag; YnkNone.
  TYnkType OpensInto = YnkNone;
  // The kind a finished shape is recorded as (a polyline of the plain pen or marker); YnkNone
  // when the kind records itself.
  TYnkType RecordedAs = YnkNone;
  TYnkInput Input = TYnkInput::TwoPoint;
  TYnkCommit Commit = TYnkCommit::Stroke;
  TYnkEntry Entry = TYnkEntry::Stroke;
  // A key held at the press may replace this kind when it is the user's tool.
  bool KeyMayReplace = false;
  // The stroke ends in a numbered badge; the history numbers it (TYnkHead::YnkOrder).
  bool Numbered = false;
  // Drawn in the cycling colours; the user's colour of such a tool is RainbowColor.
  bool Rainbow = false;
  TYnkHeads Heads = TYnkHeads::None;
  // Members of the named groups that are lists in their own right (DrawKinds, PenKinds,
  // MarkerKinds, PlainKinds); the other groups follow from the facts of the row.
  bool InDrawKinds = false;
  bool InPenKinds = false;
  bool InMarkerKinds = false;
  bool InPlainKinds = false;
  // The cap the user's tool of this kind draws with.
  TStrokeCap Cap = TStrokeCap::Round;
  TYnkLayer Layer = TYnkLayer::None;
  // The drawing of a recorded command (ExecuteBitmap on Layer, ExecuteBitmapTemp); None: none.
  TYnkDraw Draw = TYnkDraw::None;
  // The drawing of the kind in progress; None: nothing is drawn.
  TYnkDraw Preview = TYnkDraw::None;
  // The polygon previewed instead of the captured points; null: the points themselves.
  TYnkShapeFn PreviewShape = nullptr;
  TTmpUpdate Update = TTmpUpdate::Whole;
  TYnkCursor Cursor = TYnkCursor::Picture;
  std::string_view CursorName = "CRARROW";
  std::string_view CursorAltName = {};
  // Base name of the kind's picture in the popups; the toolbar appends "30".
  std::string_view Picture = "MTPEN";
  TYnkInk Ink = TYnkInk::Path;
  // The kind's name in tooltips ("Single-arrow pen"); empty for kinds the user never picks.
  std::string_view Name = {};
  // Its item in the setup dialog's lists of stocked pen kinds ("Single Arrow Pen") and its
  // index there and in the file (StockedPen/TypeN); -1: not a kind of that list.
  std::string_view StockName = {};
  int StockIndex = -1;
  // The kind of the list that also stands for every kind outside it, and for every index
  // beyond the list's end (one row: the first laser pointer).
  bool StockFallback = false;
  // Its cell in the kind popup: column PopupColumn (-1: not offered; the column's Pen/ShowKind
  // switch), row 0 on the pen side, 1 on the marker side. The pen-side kind of a column says how
  // the column is switched.
  int PopupColumn = -1;
  int PopupRow = 0;
  TPopupSwitch PopupSwitch = TPopupSwitch::Shown;

  // Every move adds a point.
  constexpr bool IsFreehand() const {
    return Input == TYnkInput::Freehand || Input == TYnkInput::Lasso;
  }
  constexpr bool IsEditHandle() const { return Input == TYnkInput::EditHandle; }
  constexpr bool IsMarker() const { return Family == TYnkFamily::Marker; }
  // Opacity of the preview: the eraser's trail, then markers and a moved selection at half.
  constexpr float PreviewOpacity() const {
    if (Layer == TYnkLayer::Eraser) return EraserTrailOpacity;
    if (IsMarker() || IsEditHandle()) return MarkerOpacity;
    return 1.0f;
  }
};

// The row of AKind. A value outside TYnkType (a programming error) gives YnkNone's row.
const TYnkKindTraits& KindTraits(TYnkType AKind);

// The marker twin of a pen kind; every other kind stays as it is.
TYnkType MarkerOf(TYnkType AKind);
