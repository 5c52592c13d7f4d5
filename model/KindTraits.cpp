/*
 * Derives the kind sets from KindTable at compile time and looks up the row of a single kind. Each
 * set is one predicate run over the rows, so an edited row reaches the sets and the lookups
 * together. Because of constinit the sets are ready before any dynamic initialiser reads them.
 */
#include "model/KindTraits.h"

#include <cassert>

#include "model/KindTable.h"

namespace {

template <typename Predicate>
constexpr TYnkKindSet KindsWhere(Predicate APredicate) {
  TYnkKindSet set;
  for (const TYnkKindTraits& t : KindTable)
    if (APredicate(t)) set = set + TYnkKindSet{t.Kind};
  return set;
}

}  // namespace

constinit const TYnkKindSet DrawKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.InDrawKinds; });
constinit const TYnkKindSet PenKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.InPenKinds; });
constinit const TYnkKindSet MarkerKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.InMarkerKinds; });
constinit const TYnkKindSet StockKinds = KindsWhere([](const TYnkKindTraits& t) {
  return t.Layer == TYnkLayer::Pen || t.Layer == TYnkLayer::Marker;
});
constinit const TYnkKindSet RainbowKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.Rainbow; });
constinit const TYnkKindSet FlatCapKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.Cap == TStrokeCap::Flat; });
constinit const TYnkKindSet SArKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.Heads == TYnkHeads::End; });
constinit const TYnkKindSet BArKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.Heads == TYnkHeads::Both; });
constinit const TYnkKindSet PointerKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.Input == TYnkInput::Pointer; });
constinit const TYnkKindSet PlainKinds =
    KindsWhere([](const TYnkKindTraits& t) { return t.InPlainKinds; });

const TYnkKindTraits& KindTraits(TYnkType AKind) {
  const auto k = static_cast<size_t>(AKind);
  assert(k < KindTable.size());
  // The row is found by position, so a kind's numeric value must be its index in KindTable. Where
  // NDEBUG removes the assert, a value past the end gets the YnkNone row.
  return k < KindTable.size() ? KindTable[k] : KindTable[YnkNone];
}

TYnkType MarkerOf(TYnkType AKind) {
  const TYnkKindTraits& t = KindTraits(AKind);
  // A marker kind, or a pen kind without a twin, comes back unchanged.
  return t.Family == TYnkFamily::Pen && t.Twin != YnkNone ? t.Twin : AKind;
}
