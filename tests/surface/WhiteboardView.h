// What the surface tests that run without a widget start from: a view over a white board,
// centred, showing a history, and the keys the test holds.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <cstdint>
#include <set>

#include "model/YnkModel.h"
#include "surface/YnkView.h"

// AView (of ASize) shows a white board of its size, centred, and AManager's history.
inline void WhiteboardOpen(TYnkView& AView, QSize ASize, TYnkManager& AManager) {
  QImage board(ASize, QImage::Format_ARGB32_Premultiplied);
  board.fill(Qt::white);
  AView.BackgroundSet(ymWbrd, board);
  AView.BitmapCenter();
  AView.YnkManagerSet(&AManager);
  AView.LayersUpdate();
}

// The fixture: FView over a white board showing FManager's history; TClient is the view's
// client (a test may make it its gesture's client too).
template <typename TClient>
class WhiteboardViewTest : public ::testing::Test {
 protected:
  static constexpr QSize kSize{400, 300};

  void SetUp() override { WhiteboardOpen(FView, kSize, FManager); }

  bool KeyHeld(uint16_t AKey) const { return FKeys.count(AKey) != 0; }
  // The newest entry of the history.
  const TYnkCommand& Last() const { return *FManager.UndoList().back(); }

  // The history first: the view (and a gesture of a derived test) points at it until they
  // are gone.
  TYnkManager FManager;
  TClient FClient;
  TYnkView FView{FClient, kSize};
  std::set<uint16_t> FKeys;
};
