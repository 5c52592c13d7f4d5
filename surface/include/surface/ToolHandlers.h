// Tool handlers: what the press, the moves and the release of one drag do, one class per
// family of tools; the kind table's Input column names the family of each kind
// (ToolHandlerMake). The gesture (YnkGesture.h) creates the handler of the press's tool at the
// press, and the handler owns that drag's state: its points, its preview's state, the transform
// of a selection edit. Handlers work against a TYnkView and record into the manager given at
// the release; they need no widget.
//
// Contract, for every handler:
// - Press is called once, first, with the press's sample (the view has a manager then); Move
//   with each later sample while the button is held; TmpDraw whenever input awaits drawing
//   (any number of times, none included); Commit at most once, at the release.
// - Samples are control space; the points are kept in image space.
// - Head() is the drag's head: the tool of the press, which the drag may change (a circle that
//   opens into an arc).
// GUI thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/YnkModel.h"
#include "render/YnkRender.h"
#include "settings/Settings.h"
#include "surface/InputSample.h"
#include "surface/YnkView.h"

class QPainter;

// Initial capacity of a freehand stroke's point list.
inline constexpr int32_t PointsChunk = 1000;

// What a handler works with.
struct TToolContext {
  TYnkView& View;
  // Must outlive the handler.
  const TSetup& Setup;
  // Whether a key (virtual-key code) is held now.
  std::function<bool(uint16_t)> KeyHeld;
};

class TToolHandler {
 public:
  TToolHandler(const TToolContext& AContext, const TYnkHead& AHead);
  virtual ~TToolHandler() = default;
  TToolHandler(const TToolHandler&) = delete;
  TToolHandler& operator=(const TToolHandler&) = delete;

  // Whether a press with the tool starts a drag; false: it only shows the tool's cursor.
  virtual bool Drags() const { return true; }
  // What a handler leaves out does nothing: a sample changes nothing, nothing is shown,
  // nothing is recorded.
  virtual void Press(const TInputSample& /*ASample*/) {}
  virtual void Move(const TInputSample& /*ASample*/) {}
  // Shows the drag as it is now (the preview in the view's temporary layer).
  virtual void TmpDraw() {}
  // Records what the drag made into AManager; false when it records nothing.
  virtual bool Commit(TYnkManager& /*AManager*/) { return false; }

  const TYnkHead& Head() const { return FHead; }
  // The points captured, image space.
  const TPolygon& Points() const { return FPoints; }

 protected:
  TPointF ImagePoint(const TInputSample& ASample) const;
  // The drag is shown over what the view shows now.
  void SnapshotBegin();
  // The view's snapshot was taken again since the last call: what the drag showed is gone.
  bool SnapshotChanged();
  // Draws APoints with the kind's preview (arrowheads and badges come with the commit).
  void PreviewDraw(QPainter& ACanvas, const TPolygon& APoints) const;
  // The preview drawn whole: the temporary layer cleared, APoints drawn and shown. AGrows: the
  // drawing only grows (a path); otherwise what the last drawing showed is shown again too.
  void PolygonPreview(const TPolygon& APoints, bool AGrows);

  TYnkView& FView;
  const TSetup& FSetup;
  std::function<bool(uint16_t)> FKeyHeld;
  TYnkHead FHead;
  TPolygon FPoints;
  // The image region the last drawing showed.
  TRectF FPrevTmpRect;

 private:
  uint32_t FSnapshotSerial = 0;
};

// The handler of AHead's kind (its Input), before its press.
std::unique_ptr<TToolHandler> ToolHandlerMake(const TToolContext& AContext, const TYnkHead& AHead);

// Freehand strokes: the pens, markers and the eraser. Every sample adds a point; the preview is
// brought up to date as the kind's Update says; the release records the points as a stroke of
// the kind, smoothed when the user wants. A numbered kind's preview shows the badge number the
// stroke will get.
class TStrokeHandler final : public TToolHandler {
 public:
  using TToolHandler::TToolHandler;
  void Press(const TInputSample& ASample) override;
  void Move(const TInputSample& ASample) override;
  void TmpDraw() override;
  bool Commit(TYnkManager& AManager) override;

 private:
  // False: the stroke must be drawn whole (a dashed path too long to be cut in our code).
  bool TmpDrawIncremental(bool ARecompose);
  bool TmpDrawDashed(bool ARecompose);
  // Marks ARegionPixels of the temporary layer as drawn and shows ARegion.
  void TmpShow(const QRect& ARegionPixels, const TRectF& ARegion, bool ARecompose);

  // Points already in the temporary layer.
  size_t FTmpDrawnCount = 0;
  // The brush preview's width state after the segments drawn so far.
  int32_t FBrushRunning = 1024;
  // The preview's segments (a solid path) or dash pieces by the bounds of their ink, and the
  // dashes cut so far.
  TBoundsIndex FTmpIndex;
  std::vector<size_t> FTmpReaching;  // scratch: what a frame found in it
  TDashTrail FDashTrail;
};

// Two-point shapes: straight lines (with or without arrowheads), rectangles and ellipses
// between the press point and the current one. The release records a rectangle or an ellipse
// as a polyline of the plain pen or marker, a line as a stroke of its kind.
class TShapeHandler : public TToolHandler {
 public:
  using TToolHandler::TToolHandler;
  void Press(const TInputSample& ASample) override;
  void Move(const TInputSample& ASample) override;
  void TmpDraw() override;
  bool Commit(TYnkManager& AManager) override;

 protected:
  // Records APoints as a polyline of the kind's RecordedAs, never smoothed.
  void ShapeAdd(TYnkManager& AManager, const TPolygon& APoints) const;

 private:
  void RectCommit(TYnkManager& AManager) const;
  void OvalCommit(TYnkManager& AManager) const;
};

// The circle about the press point, through the current one. When F is let go during the drag
// it opens into an arc (the kind's OpensInto): the radius point stays as the arc's start and a
// third point follows the pointer. Recorded as a polyline, as the shapes are.
class TArcHandler final : public TShapeHandler {
 public:
  using TShapeHandler::TShapeHandler;
  void Move(const TInputSample& ASample) override;
  bool Commit(TYnkManager& AManager) override;

 private:
  void CircleCommit(TYnkManager& AManager) const;
  void ArcCommit(TYnkManager& AManager) const;
};

// Selection drawing: the lasso (every sample a point) and the rectangle (the press point and
// the current one), outlined one screen pixel thick. The release selects the strokes inside,
// or records that nothing is selected when none is.
class TSelectDrawHandler final : public TToolHandler {
 public:
  using TToolHandler::TToolHandler;
  void Press(const TInputSample& ASample) override;
  void Move(const TInputSample& ASample) override;
  void TmpDraw() override;
  bool Commit(TYnkManager& AManager) override;

 private:
  bool IsLasso() const;
  void SelectRectCommit(TYnkManager& AManager) const;
  void SelectLassoCommit(TYnkManager& AManager) const;
};

// The edit of the selection through the handle of the head's kind (SelectEdit.h): the press
// point and the current one give the transform; the preview shows the selected strokes
// transformed at half opacity, and the release records the edit.
class TSelectEditHandler final : public TToolHandler {
 public:
  using TToolHandler::TToolHandler;
  void Press(const TInputSample& ASample) override;
  void Move(const TInputSample& ASample) override;
  void TmpDraw() override;
  bool Commit(TYnkManager& AManager) override;

  const TAr3x3& Trans() const { return FTrans; }

 private:
  void EditTransUpdate();
  // The selected strokes as one picture (FSelPicture over FSelPictureRect), made once a drag.
  void SelPictureMake();
  // The selection's picture turned by FTrans into ALayer's pixels ARect, where the layer is
  // transparent.
  void PictureTurn(QImage& ALayer, const QRect& ARect) const;
  // Where the selection layer shows the selection (its ink AInk, or the selected strokes' ink
  // rectangles when null, and its frame): FSelShownRect.
  void SelShownMake(QRect AInk = QRect());
  size_t SelectedPointCount() const;
  // Above this many points a scaled or rotated selection is previewed through its picture:
  // drawing the strokes again costs about 5 us a point, a frame's budget at about a thousand.
  static constexpr size_t SelPictureScaleMinPoints = 1000;

  TAr3x3 FTrans;
  // The selection's picture while it is moved by whole pixels or stands in for many strokes
  // (null until the first such frame), the image pixels it covers, and where the selection
  // layer showed the selection.
  QImage FSelPicture;
  QRect FSelPictureRect;
  TRectF FSelShownRect;
};

// The view move: the image follows the pointer; nothing is recorded.
class TViewMoveHandler final : public TToolHandler {
 public:
  using TToolHandler::TToolHandler;
  void Press(const TInputSample& ASample) override;
  void Move(const TInputSample& ASample) override;
  void TmpDraw() override;

 private:
  // The view's offset less the press point: the offset is this plus the pointer.
  TPointF FGrab;
};

// The laser pointer: only its cursor shows; a press starts no drag and records nothing.
class TPointerHandler final : public TToolHandler {
 public:
  using TToolHandler::TToolHandler;
  bool Drags() const override { return false; }
};
