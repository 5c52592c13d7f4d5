// Helpers of the journal tests: histories compared field by field (floats by their bits, so
// that a value that changed in its last bit or a NaN that became another NaN is caught), and a
// recorder that keeps the records a history's hook reports.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "journal/JournalHistories.h"
#include "model/YnkModel.h"

namespace jtest {

inline uint32_t Bits(float AValue) {
  return std::bit_cast<uint32_t>(AValue);
}

inline void ExpectSameRect(const TRectF& A, const TRectF& B) {
  EXPECT_EQ(Bits(A.Left), Bits(B.Left));
  EXPECT_EQ(Bits(A.Top), Bits(B.Top));
  EXPECT_EQ(Bits(A.Right), Bits(B.Right));
  EXPECT_EQ(Bits(A.Bottom), Bits(B.Bottom));
}

inline void ExpectSameEntry(const TYnkCommand& A, const TYnkCommand& B) {
  const TYnkHead& a = A.YnkHead;
  const TYnkHead& b = B.YnkHead;
  EXPECT_EQ(a.YnkType, b.YnkType);
  EXPECT_EQ(a.YnkID, b.YnkID);
  EXPECT_EQ(a.YnkColor, b.YnkColor);
  EXPECT_EQ(Bits(a.YnkWidth), Bits(b.YnkWidth));
  EXPECT_EQ(a.YnkDash, b.YnkDash);
  EXPECT_EQ(a.YnkCap, b.YnkCap);
  ExpectSameRect(a.YnkRect, b.YnkRect);
  for (size_t i = 0; i < a.Trans.m.size(); ++i) EXPECT_EQ(Bits(a.Trans.m[i]), Bits(b.Trans.m[i]));
  EXPECT_EQ(a.Display, b.Display);
  EXPECT_EQ(a.Selected, b.Selected);
  EXPECT_EQ(Bits(a.YnkScale), Bits(b.YnkScale));
  ASSERT_EQ(A.YnkPoints.size(), B.YnkPoints.size());
  for (size_t i = 0; i < A.YnkPoints.size(); ++i) {
    EXPECT_EQ(Bits(A.YnkPoints[i].X), Bits(B.YnkPoints[i].X)) << "point " << i;
    EXPECT_EQ(Bits(A.YnkPoints[i].Y), Bits(B.YnkPoints[i].Y)) << "point " << i;
  }
  EXPECT_EQ(A.SelectIds, B.SelectIds);
}

inline void ExpectSameList(const TYnkCommandList& A, const TYnkCommandList& B, const char* AName) {
  ASSERT_EQ(A.size(), B.size()) << AName;
  for (size_t i = 0; i < A.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << AName << " entry " << i);
    ExpectSameEntry(*A[i], *B[i]);
  }
}

// Both lists, entry by entry and field by field, and the two flags.
inline void ExpectSameHistory(const TYnkManager& A, const TYnkManager& B) {
  ExpectSameList(A.UndoList(), B.UndoList(), "undo list");
  ExpectSameList(A.RedoList(), B.RedoList(), "redo list");
  EXPECT_EQ(A.CanUndo(), B.CanUndo());
  EXPECT_EQ(A.CanRedo(), B.CanRedo());
}

inline void ExpectSameHistories(const TJournalHistories& A, const TJournalHistories& B) {
  for (size_t h = 0; h < A.Mngs.size(); ++h) {
    SCOPED_TRACE(::testing::Message() << "history " << h);
    ExpectSameHistory(*A.Mngs[h], *B.Mngs[h]);
  }
  EXPECT_EQ(A.PictFileName, B.PictFileName);
}

inline TYnkHead Head(TYnkType AKind, TAlphaColor AColor = 0xFFFF0000, float AWidth = 4.0f,
                     TStrokeDash ADash = TStrokeDash::Solid) {
  TYnkHead h;
  h.YnkType = AKind;
  h.YnkColor = AColor;
  h.YnkWidth = AWidth;
  h.YnkDash = ADash;
  h.YnkCap = FlatCapKinds.Contains(AKind) ? TStrokeCap::Flat : TStrokeCap::Round;
  return h;
}

// A wandering line of ACount points from (AX, AY), with fractions that single precision keeps
// only approximately.
inline TPolygon Points(int ACount, float AX = 10.0f, float AY = 20.0f) {
  TPolygon out;
  for (int i = 0; i < ACount; ++i)
    out.push_back({AX + static_cast<float>(i) * 1.37f, AY + static_cast<float>(i % 7) * 0.31f});
  return out;
}

// Three histories whose hooks append every change to Records, as the journal would write them.
struct TRecorder {
  TJournalHistories H;
  std::vector<TJournalRecord> Records;
  TRecorder() {
    for (uint8_t i = 0; i < JournalHistoryCount; ++i) Hook(i);
  }
  void Hook(uint8_t AHistory) {
    H.Mngs[AHistory]->ChangeHookSet(
        [this, AHistory](TYnkChange AChange, const TYnkCommand& AEntry) {
          Records.push_back(JournalRecordOf(AHistory, AChange, AEntry));
        });
  }
  TYnkManager& M(int AHistory) { return *H.Mngs[static_cast<size_t>(AHistory)]; }
  void PictureOpen(const QString& AName) {
    H.Mngs[JournalPictureHistory] = std::make_unique<TYnkManager>();
    H.PictFileName = AName;
    Records.emplace_back(TJournalPicture{JournalNameBytes(AName)});
    Hook(JournalPictureHistory);
  }
};

// The histories the records rebuild; a record that does not fit fails the test.
inline TJournalHistories Replayed(const std::vector<TJournalRecord>& ARecords) {
  TJournalHistories out;
  for (size_t i = 0; i < ARecords.size(); ++i) {
    std::string error;
    EXPECT_TRUE(JournalApply(ARecords[i], out, error)) << "record " << i << ": " << error;
  }
  return out;
}

inline std::vector<uint8_t> Encoded(const std::vector<TJournalRecord>& ARecords) {
  std::vector<uint8_t> out = JournalHeader();
  for (const auto& r : ARecords) JournalEncode(r, out);
  return out;
}

}  // namespace jtest
