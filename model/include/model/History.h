// TYnkManager: one drawing as a history of entries with undo and redo.
//
// An entry never changes once recorded. Strokes, erase-all, selections and edits of the
// selection are all entries; the picture is obtained by replaying the entries after the last
// erase-all into copies (the draw list). The manager owns the entries of both lists; the copies
// a replay makes belong to the caller that receives them. Nothing here throws: input that
// cannot be used is recorded as it is or draws nothing.
#pragma once

#include <functional>

#include "model/YnkTypes.h"

// A change of a history, as its change hook hears of it.
enum class TYnkChange { Recorded, Undone, Redone };
// Called after the change is made and before the operation returns, so before any caller
// shows it: AEntry is the entry just recorded, undone or redone.
using TYnkChangeHook = std::function<void(TYnkChange AChange, const TYnkCommand& AEntry)>;

// Frees every command of the list and empties it.
void CommandListFree(TYnkCommandList& list);
// A new command with the same head, an independent copy of the points and of the ids.
TYnkCommandPtr CommandCopy(const TYnkCommand& command);

class TYnkManager {
 public:
  TYnkManager() = default;
  TYnkManager(const TYnkManager&) = delete;
  TYnkManager& operator=(const TYnkManager&) = delete;
  ~TYnkManager() = default;

  // Records a marker entry (the system uses YnkEraseAll and YnkSelectNone). Records nothing,
  // and keeps the redo list, when the last entry already has this kind.
  void Add(TYnkType AYnkType);
  // Records a stroke: kind, colour, width, dash and cap come from AHead, nothing else of it.
  // The bounds are taken over AArray as passed; the points are smoothed when isSmooth is set.
  // The numbered (order) kinds get NextOrderNumber() as YnkOrder, the badge number.
  void Add(TYnkHead AHead, const TPolygon& AArray, bool isSmooth);
  // Selection and edit entries name no stroke: their YnkID is -1.
  // Records a selection of the strokes with the given ids (as SelectRect/SelectLasso return
  // them). AYnkType is YnkSelect (replaces the selection) or YnkSelectAdd (adds to it).
  // Records nothing, and keeps the redo list, when AArray is empty.
  void AddSelect(TYnkType AYnkType, const TYnkIdList& AArray);
  // Records an edit: ATrans acts on the strokes selected at this point of the history, after
  // every earlier edit.
  void AddEdit(const TAr3x3& ATrans);

  // Records a stroke entry exactly as an earlier Add made it (from a record kept elsewhere):
  // points, bounds and badge number are taken as they are. Refused, with nothing changed,
  // unless AEntry is a stroke entry (no erase-all, selection, deselection or edit) whose
  // YnkID is the number of entries in the undo list.
  [[nodiscard]] bool AddRecorded(TYnkCommand AEntry);

  // Move the last entry between the lists; without one they only recompute the flags.
  void Undo();
  void Redo();

  // The one observer of every recording, undo and redo that changes the lists (an empty
  // function: none). Operations that change nothing do not call it.
  void ChangeHookSet(TYnkChangeHook AHook) { FChangeHook = std::move(AHook); }

  // Frees the commands of SelectedList, replays the history, moves the selected copies into
  // SelectedList (newest first) and returns the others, for the renderer. Sets SelectedRect.
  // The form that renders them into a bitmap is Execute(manager, Bitmap, SelectedList) of
  // render/Render.h.
  TYnkCommandList Execute(TYnkCommandList& SelectedList);

  bool CanUndo() const { return FCanUndo; }
  bool CanRedo() const { return FCanRedo; }
  // Union of the bounds of the selected copies as of the last Execute (a copy without points
  // adds nothing), or (0, 0, 0, 0).
  TRectF SelectedRect() const { return FSelectedRect; }

  // Ids, in history order, of the strokes after the last erase-all whose bounds lie inside
  // Rect (edges included). Rect must be normalised (Left <= Right, Top <= Bottom).
  [[nodiscard]] TYnkIdList SelectRect(const TRectF& Rect) const;
  // Ids, in history order, of the strokes all of whose points lie inside the closed lasso
  // (non-zero winding). A stroke without points counts as inside.
  [[nodiscard]] TYnkIdList SelectLasso(const TPolygon& aPoints) const;

  // The number the next order stroke will carry: the order strokes (pen and marker kinds)
  // recorded since the last erase-all, plus one. The surface uses it for the live preview.
  int32_t NextOrderNumber() const;

  // The replay: a copy of every stroke after the last erase-all, with its selection flag and
  // accumulated transform applied (points moved, bounds renewed). The history is not touched.
  [[nodiscard]] TYnkCommandList Replay() const;
  // Index in the undo list just after the last YnkEraseAll, or 0 when there is none.
  int ReplayStart() const;

  // Read-only views of the entries: oldest first, and the most recently undone last.
  const TYnkCommandList& UndoList() const { return FUndoList; }
  const TYnkCommandList& RedoList() const { return FRedoList; }
  // A number that names the undo list's entry at AIndex for as long as it exists: no other
  // entry of any manager ever had it. Caches of rendered entries compare these, as addresses
  // of freed entries come back for new ones.
  uint64_t EntryStamp(size_t AIndex) const { return FUndoStamps[AIndex]; }

 private:
  void Record(TYnkCommandPtr entry);
  static void UnselectAll(TYnkCommandList& drawList);
  static void SelectById(TYnkCommandList& drawList, const TYnkIdList& ids);
  static void TransSelected(TYnkCommandList& drawList, const TAr3x3& ATrans);
  // Moves the selected copies, last to first, into SelectedList and returns their union.
  static TRectF SplitSelected(TYnkCommandList& drawList, TYnkCommandList& SelectedList);

  TYnkCommandList FUndoList;
  TYnkCommandList FRedoList;
  // Parallel to the lists: each entry's stamp.
  std::vector<uint64_t> FUndoStamps;
  std::vector<uint64_t> FRedoStamps;
  bool FCanUndo = false;
  bool FCanRedo = false;
  TRectF FSelectedRect;
  TYnkChangeHook FChangeHook;
};
