// The popup builders and the button registry.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "ControlsTestUtil.h"
#include "controls/FlatBtnBuilders.h"
#include "controls/FlatBtnMng.h"
#include "platform/ColorHsl.h"
#include "platform/Services.h"
#include "platform/YnkError.h"

namespace {

using ynktest::ImagesNear;

// The colour of stocked pen 0 as the settings default it, which the buttons of kinds without a
// colour of their own show.
constexpr TAlphaColor Stock0 = 0xFF121212;

// Gives the alpha of one pixel, 0 for clear to 255 for opaque. The coordinates must lie inside the
// image, since QImage::pixel has no valid answer outside it.
int AlphaAt(const QImage& img, int x, int y) {
  return qAlpha(img.pixel(x, y));
}

// Compares the whole 32-bit pixel with 0, not just its alpha. An image without pixels counts as
// clear because the loops never run, so expecting "not clear" also catches a null icon.
bool IsClear(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != 0) return false;
  return true;
}

// Every registry test starts with an empty registry of its own.
class Registry : public ::testing::Test {
 protected:
  // Declared before host and so destroyed after it: the buttons that host owns are deleted while
  // the registry they are entered in still exists.
  TFlatBtnMng FlatBtnMng;
  QWidget host;
};

TEST(Builders, KindDisplayColor) {
  const TAlphaColor red = 0xFFFF0000;
  EXPECT_EQ(KindDisplayColor(YnkRbPen, red, Stock0), RainbowColor);
  EXPECT_EQ(KindDisplayColor(YnkRbMarker, 0xFF123456, Stock0), RainbowColor);
  EXPECT_EQ(KindDisplayColor(YnkPen, red, Stock0), red);
  EXPECT_EQ(KindDisplayColor(YnkOvalMarker, red, Stock0), red);
  EXPECT_EQ(KindDisplayColor(YnkPointer0, red, Stock0), red);
  EXPECT_EQ(KindDisplayColor(YnkPointer1, red, Stock0), ComplementColor(red));
  // Keeps the check above from passing with a ComplementColor that returns its argument unchanged.
  EXPECT_NE(KindDisplayColor(YnkPointer1, red, Stock0), red);
  for (TYnkType other : {YnkEraser, YnkSelectRect, YnkSelectLasso, YnkViewMove, YnkEraseAll})
    EXPECT_EQ(KindDisplayColor(other, red, Stock0), Stock0) << int(other);
  // The fallback is the colour passed as third argument, not a fixed one: a different stock colour
  // gives a different answer for the same eraser.
  EXPECT_EQ(KindDisplayColor(YnkEraser, red, 0xFF00AA00), 0xFF00AA00u);
}

TEST(Builders, KindPicturesAndCaptions) {
  // Several kinds share a picture, so picture and caption are checked separately: YnkArc0Pen and
  // YnkArc0Marker both give MTPEN but differ in caption. The eraser row pins what a kind without a
  // drawing picture of its own gets, MTPEN and "Pointer".
  struct Case {
    TYnkType kind;
    const char* picture;
    const char* caption;
  };
  for (const Case& c : {
           Case{YnkPen, "MTPEN", "Pen"},
           Case{YnkRbPen, "MTPEN", "Pen"},
           Case{YnkArc0Pen, "MTPEN", "Pen"},
           Case{YnkArc0Marker, "MTPEN", "Marker"},
           Case{YnkSArPen, "MTAR0", "Pen"},
           Case{YnkLSArMarker, "MTAR0", "Marker"},
           Case{YnkBArMarker, "MTAR1", "Marker"},
           Case{YnkLBArMarker, "MTAR1", "Marker"},
           Case{YnkOrderPen, "MTORDER", "Pen"},
           Case{YnkBrushMarker, "MTBRUSH", "Marker"},
           Case{YnkMarker, "MTMARKER", "Marker"},
           Case{YnkRbMarker, "MTMARKER", "Marker"},
           Case{YnkLinePen, "MTLINE", "Pen"},
           Case{YnkRectMarker, "MTRECT", "Marker"},
           Case{YnkOvalPen, "MTOVAL", "Pen"},
           Case{YnkPointer0, "MTPOINTER0", "Pointer"},
           Case{YnkPointer1, "MTPOINTER1", "Pointer"},
           Case{YnkEraser, "MTPEN", "Pointer"},
       }) {
    EXPECT_EQ(KindResName(c.kind), QLatin1String(c.picture)) << int(c.kind);
    EXPECT_EQ(KindCaption(c.kind), QLatin1String(c.caption)) << int(c.kind);
  }
  // Every kind picture exists for the popup and, with "30", for the toolbar.
  for (int k = 0; k < YnkTypeCount; ++k) {
    // The loop runs over the whole enumeration, so a kind added without both pictures fails here:
    // LoadBitmapResource throws for a name that does not exist.
    const QString name = KindResName(static_cast<TYnkType>(k));
    EXPECT_NO_THROW(LoadBitmapResource(name)) << name.toStdString();
    EXPECT_NO_THROW(LoadBitmapResource(name + "30D")) << name.toStdString();
  }
}

TEST(Builders, ColourCaptions) {
  EXPECT_EQ(ColorCaption(0xFF0051A1), QStringLiteral("#0051A1"));
  // The alpha byte is left out of the caption, so 0x000051A1 reads the same as 0xFF0051A1.
  EXPECT_EQ(ColorCaption(0x000051A1), QStringLiteral("#0051A1"));
  EXPECT_EQ(ColorCaption(0xFFABCDEF), QStringLiteral("#ABCDEF"));
  EXPECT_EQ(ColorCaption(0xFF000000), QStringLiteral("#000000"));
  EXPECT_EQ(ColorCaption(RainbowColor), QStringLiteral("#Rainbow"));
  EXPECT_EQ(ColorCaption(0xFF000001), QStringLiteral("#000001")) << "only 00000001 is rainbow";
  TFlatBtn btn;
  SetColorCaption(&btn, 0xFFFF2D11);
  EXPECT_EQ(btn.Text(), QStringLiteral("#FF2D11"));
}

// Width captions are whole numbers rounded half to even; they carry no decimal separator, so
// a decimal-comma locale shows the same text.
TEST(Builders, WidthCaptionsRoundHalvesToEvenInEveryLocale) {
  // A default-constructed QLocale copies the current default. It is put back at the end because
  // the default is global to the process and would otherwise carry de_DE into later tests.
  const QLocale saved;
  for (const char* locale : {"en_US", "de_DE"}) {
    QLocale::setDefault(QLocale(QLatin1String(locale)));
    EXPECT_EQ(WidthCaption(2.5f), QStringLiteral("2")) << locale;
    EXPECT_EQ(WidthCaption(3.5f), QStringLiteral("4")) << locale;
    EXPECT_EQ(WidthCaption(0.5f), QStringLiteral("0")) << locale;
    EXPECT_EQ(WidthCaption(22.5f), QStringLiteral("22")) << locale;
    // Also rules out a group separator, which would give "1,234" in en_US and "1.234" in de_DE.
    EXPECT_EQ(WidthCaption(1234.0f), QStringLiteral("1234")) << locale;
    TFlatBtn btn;
    SetWidthButton(&btn, 3.5f, false);
    EXPECT_EQ(btn.Text(), QStringLiteral("4")) << locale;
  }
  QLocale::setDefault(saved);
}

TEST(Builders, WidthButtonDrawsTheDotAndSkipsAMatchingStamp) {
  TFlatBtn btn;
  SetWidthButton(&btn, 0.5f, false);
  ASSERT_EQ(btn.bgBitmap().size(), QSize(60, 60));
  // The stamp keeps the width as given, 0.5, even though the dot is drawn with a larger radius.
  // Later calls are compared with the stamp, not with what was drawn.
  EXPECT_EQ(StampWidth(btn.Stamp()), 0.5f);
  // Radius raised to 1: the dot spans 29 .. 31.
  EXPECT_GT(AlphaAt(btn.bgBitmap(), 30, 30), 0);
  EXPECT_EQ(AlphaAt(btn.bgBitmap(), 32, 30), 0);

  SetWidthButton(&btn, 20.0f, true);
  EXPECT_TRUE(btn.Down());
  EXPECT_EQ(btn.Text(), QStringLiteral("20"));
  // Width 20 is a radius of 10 around the centre at 30, so the dot spans 20 .. 40. Columns 38 and
  // 41 lie clearly inside and outside, away from the antialiased edge.
  EXPECT_EQ(AlphaAt(btn.bgBitmap(), 38, 30), 255);
  EXPECT_EQ(AlphaAt(btn.bgBitmap(), 41, 30), 0);

  // Same width: nothing but the Down state changes.
  btn.SetText(QStringLiteral("untouched"));
  // The cache key changes when a QImage is modified or replaced by a newly drawn one, so an equal
  // key afterwards shows that the icon was left alone even if a redraw would look identical.
  const qint64 icon = btn.bgBitmap().cacheKey();
  SetWidthButton(&btn, 20.0f, true);
  SetWidthButton(&btn, 20.0f, false);
  EXPECT_FALSE(btn.Down());
  EXPECT_EQ(btn.Text(), QStringLiteral("untouched"));
  EXPECT_EQ(btn.bgBitmap().cacheKey(), icon);

  // A fresh button whose width would be 0 still gets drawn.
  TFlatBtn zero;
  // An unused button's stamp must not compare equal to width 0, or this call would be taken for a
  // repeat and leave the button without caption and dot.
  SetWidthButton(&zero, 0.0f, false);
  EXPECT_EQ(zero.Text(), QStringLiteral("0"));
  EXPECT_GT(AlphaAt(zero.bgBitmap(), 30, 30), 0);
}

TEST(Builders, ChoiceBuildersStampAndSkip) {
  TFlatBtn btn;
  SetColorButton(&btn, 0xFF0051A1, true);
  EXPECT_EQ(btn.Text(), QStringLiteral("#0051A1"));
  EXPECT_EQ(btn.Color(), 0xFF0051A1u);
  EXPECT_TRUE(btn.Down());
  EXPECT_EQ(StampColor(btn.Stamp()), 0xFF0051A1u);
  ASSERT_EQ(btn.bgBitmap().size(), QSize(60, 60));
  // A colour button carries its colour in Color() and its caption; its icon is a 60 x 60 image
  // with nothing drawn on it.
  EXPECT_TRUE(IsClear(btn.bgBitmap()));
  btn.SetText(QStringLiteral("kept"));
  SetColorButton(&btn, 0xFF0051A1, false);
  EXPECT_EQ(btn.Text(), QStringLiteral("kept"));
  EXPECT_FALSE(btn.Down());
  // A different colour no longer matches the stamp, so the text "kept" is replaced along with the
  // colour.
  SetColorButton(&btn, RainbowColor, false);
  EXPECT_EQ(btn.Text(), QStringLiteral("#Rainbow"));
  EXPECT_EQ(btn.Color(), RainbowColor);

  SetDashButton(&btn, TStrokeDash::Solid, false);
  // The dash icon speaks for itself, so the builder has to clear the "#Rainbow" left by the colour
  // builder on this same button.
  EXPECT_TRUE(btn.Text().isEmpty());
  EXPECT_EQ(StampDash(btn.Stamp()), TStrokeDash::Solid);
  const QImage solid = btn.bgBitmap();
  for (int x = 12; x <= 48; x += 4) EXPECT_EQ(AlphaAt(solid, x, 30), 255) << x;
  EXPECT_EQ(AlphaAt(solid, 30, 34), 0);
  SetDashButton(&btn, TStrokeDash::Dot, false);
  int gaps = 0;
  // Counts the fully clear pixels along the line's row; each comparison adds 0 or 1. Half-covered
  // edge pixels do not count as gaps.
  for (int x = 12; x <= 48; ++x) gaps += AlphaAt(btn.bgBitmap(), x, 30) == 0;
  EXPECT_GT(gaps, 5) << "a dotted line has gaps";
  // Each style's icon shows its own sequence of dashes (L) and dots (S) along the line.
  const std::pair<TStrokeDash, const char*> looks[] = {{TStrokeDash::Solid, "L"},
                                                       {TStrokeDash::Dash, "LL"},
                                                       {TStrokeDash::Dot, "SSSS"},
                                                       {TStrokeDash::DashDot, "LSL"},
                                                       {TStrokeDash::DashDotDot, "LSS"}};
  for (const auto& [dash, look] : looks) {
    // Each style in the table differs from the one shown just before, starting from Dot above, so
    // the stamp never matches and every round draws a new icon.
    SetDashButton(&btn, dash, false);
    std::string runs;
    int run = 0;
    // Runs one column past the image so that a dash touching the right edge is still closed and
    // recorded. The width test comes first in the condition and keeps AlphaAt from reading that
    // extra column.
    for (int x = 0; x <= btn.bgBitmap().width(); ++x) {
      if (x < btn.bgBitmap().width() && AlphaAt(btn.bgBitmap(), x, 30) > 127) {
        ++run;
      } else if (run > 0) {
        // A run of 12 or more pixels above half opacity is a dash, a shorter one a dot. Dash, dot,
        // dash along the row thus gives "LSL".
        runs += run >= 12 ? 'L' : 'S';
        run = 0;
      }
    }
    EXPECT_EQ(runs, look) << static_cast<int>(dash);
  }

  SetKindButton(&btn, YnkLBArMarker, true);
  EXPECT_EQ(btn.Text(), QStringLiteral("Marker"));
  EXPECT_EQ(StampKind(btn.Stamp()), YnkLBArMarker);
  EXPECT_TRUE(ImagesNear(btn.bgBitmap(), LoadBitmapResource("MTAR1"), 0, "kind_icon"));
  btn.SetText(QStringLiteral("kept"));
  SetKindButton(&btn, YnkLBArMarker, true);
  EXPECT_EQ(btn.Text(), QStringLiteral("kept"));
}

TEST(Builders, StockButtonsShowRingOrLine) {
  TFlatBtn ring;
  SetStockButton(&ring, 7, TStockPen{YnkPointer0, 0xFFFF2D11, 30, TStrokeDash::Dash}, false,
                 Stock0);
  EXPECT_EQ(ring.Color(), 0xFFFF2D11u);
  EXPECT_EQ(StampStock(ring.Stamp()), 7);
  EXPECT_TRUE(ring.Text().isEmpty());
  // Columns 20 and 40 lie 10 pixels either side of the centre, on the ring; the centre itself has
  // to stay clear.
  EXPECT_EQ(AlphaAt(ring.bgBitmap(), 20, 30), 255);
  EXPECT_EQ(AlphaAt(ring.bgBitmap(), 40, 30), 255);
  EXPECT_EQ(AlphaAt(ring.bgBitmap(), 30, 30), 0) << "a ring, not a disc";

  TFlatBtn marker;
  SetStockButton(&marker, 4, TStockPen{YnkMarker, 0xFF0098E4, 25, TStrokeDash::Solid}, false,
                 Stock0);
  EXPECT_EQ(marker.Color(), 0xFF0098E4u);
  // 0x88 is 136 of 255, although the pen's colour has full alpha: the translucency comes from the
  // marker kind. The tolerance of 1 allows for rounding.
  EXPECT_NEAR(AlphaAt(marker.bgBitmap(), 30, 30), 0x88, 1) << "translucent line";
  // At its full width of 25 the line would reach about 12 pixels either side of row 30 and cover
  // row 33. Limited to 4 pixels it stays clear of that row.
  EXPECT_EQ(AlphaAt(marker.bgBitmap(), 30, 33), 0) << "at most 4 pixels thick";

  TFlatBtn pen;
  SetStockButton(&pen, 0, TStockPen{YnkPen, 0xFF121212, 1, TStrokeDash::Solid}, false, Stock0);
  EXPECT_EQ(AlphaAt(pen.bgBitmap(), 30, 32), 0);
  EXPECT_GT(AlphaAt(pen.bgBitmap(), 30, 30), 0);

  TFlatBtn rainbow;
  SetStockButton(&rainbow, 1, TStockPen{YnkRbPen, 0xFF000001, 3, TStrokeDash::Solid}, false,
                 Stock0);
  // The pen's own colour is an ordinary opaque near-black; the rainbow comes from its kind.
  EXPECT_EQ(rainbow.Color(), RainbowColor);

  // Same index and pen: only Down. The same index with an edited pen is drawn again.
  const TStockPen shown{YnkMarker, 0xFF0098E4, 25, TStrokeDash::Solid};
  // Black serves as a probe: a builder that drew the button again would set the pen's blue back,
  // so black surviving the call shows that the work was skipped.
  marker.SetColor(0xFF000000);
  SetStockButton(&marker, 4, shown, true, Stock0);
  EXPECT_EQ(marker.Color(), 0xFF000000u);
  EXPECT_TRUE(marker.Down());
  // The index is still 4, so comparing the index alone would wrongly skip this call; the pen
  // itself has to take part in the comparison.
  SetStockButton(&marker, 4, TStockPen{YnkPen, 0xFF00A976, 1, TStrokeDash::Dot}, false, Stock0);
  EXPECT_EQ(marker.Color(), 0xFF00A976u);
  EXPECT_EQ(AlphaAt(marker.bgBitmap(), 30, 32), 0) << "now a thin pen line";
  EXPECT_EQ(StampStock(marker.Stamp()), 4);
}

TEST_F(Registry, CommandButtonsAndTheBlankCell) {
  const TStockPen pen{YnkMarker, 0xFF0098E4, 25, TStrokeDash::Dot};
  int runs = 0;
  auto onRun = [&](TFlatBtn*) { ++runs; };

  auto* blank = new TFlatBtn(&host);
  // Text, icon and Down state are set first so that the checks show the blank cell clearing them,
  // not merely never having had them.
  blank->SetText(QStringLiteral("old"));
  blank->BgBitmapResSet(QStringLiteral("MTUNDO"));
  blank->SetDown(true);
  SetCommandButton(blank, fcNone, pen, FlatBtnBlue, onRun, &FlatBtnMng);
  EXPECT_FALSE(blank->isEnabled());
  EXPECT_FALSE(blank->Down());
  EXPECT_TRUE(blank->Text().isEmpty());
  EXPECT_TRUE(IsClear(blank->bgBitmap()));
  EXPECT_EQ(StampCommand(blank->Stamp()), fcNone);
  for (const auto& list : FlatBtnMng.FlatCommands) EXPECT_TRUE(list.empty());

  auto* undo = new TFlatBtn(&host);
  SetCommandButton(undo, fcUNDO, pen, FlatBtnBlue, onRun, &FlatBtnMng);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(undo->Text(), QStringLiteral("Undo"));
  EXPECT_TRUE(ImagesNear(undo->bgBitmap(), LoadBitmapResource("MTUNDO"), 0, "undo_icon"));
  EXPECT_EQ(StampCommand(undo->Stamp()), fcUNDO);
  ASSERT_EQ(FlatBtnMng.FlatCommands[fcUNDO].size(), 1u);
  EXPECT_EQ(FlatBtnMng.FlatCommands[fcUNDO][0], undo);
  // Asserted before the call below, which runs the handler directly without a click and needs one
  // to be set.
  ASSERT_TRUE(undo->OnExecute());
  undo->OnExecute()(undo);
  EXPECT_EQ(runs, 1);

  auto* close = new TFlatBtn(&host);
  // Without a registry the button is set up as usual but entered in no list, which the empty
  // fcClose list confirms. Its red replaces the blue passed in.
  SetCommandButton(close, fcClose, pen, FlatBtnBlue, onRun, nullptr);
  EXPECT_EQ(close->Color(), 0xFFFF0000u);
  EXPECT_EQ(close->Text(), QStringLiteral("Close App"));
  EXPECT_TRUE(FlatBtnMng.FlatCommands[fcClose].empty());

  // The pen commands show the pen, then report their command.
  auto* colour = new TFlatBtn(&host);
  SetCommandButton(colour, fcColor, pen, FlatBtnBlue, onRun, nullptr);
  EXPECT_EQ(colour->Text(), QStringLiteral("#0098E4"));
  EXPECT_EQ(StampCommand(colour->Stamp()), fcColor);
  auto* width = new TFlatBtn(&host);
  SetCommandButton(width, fcWidth, pen, FlatBtnBlue, onRun, nullptr);
  EXPECT_EQ(width->Text(), QStringLiteral("25"));
  auto* kind = new TFlatBtn(&host);
  SetCommandButton(kind, fcKind, pen, FlatBtnBlue, onRun, nullptr);
  EXPECT_EQ(kind->Text(), QStringLiteral("Marker"));

  // Every command with a popup icon gets it.
  for (int t = 0; t < fcNone; ++t) {
    const auto tag = static_cast<TTagCommand>(t);
    // These commands show the pen's values instead of their own icon and caption; the colour
    // button's icon, for one, is clear. The range test relies on fcColor to fcKind being
    // contiguous in the enumeration.
    if (tag >= fcColor && tag <= fcKind) continue;
    TFlatBtn btn;
    SetCommandButton(&btn, tag, pen, FlatBtnBlue, nullptr, nullptr);
    EXPECT_FALSE(IsClear(btn.bgBitmap())) << "icon of command " << t;
    EXPECT_EQ(btn.Text(), TagCommandCaption(tag));
  }
}

TEST_F(Registry, ToolbarCommandButtons) {
  const TStockPen pen{YnkLBArMarker, 0xFF0051A1, 10, TStrokeDash::Solid};
  auto* kind = new TYnk3WebBtn(&host);
  SetCommandWebButton(kind, fcKind, pen, nullptr, FlatBtnMng);
  // The base name is the popup picture MTAR1 followed by "30"; the face shown at rest adds "D",
  // giving MTAR130D.
  EXPECT_EQ(kind->Resname(), QStringLiteral("MTAR130"));
  EXPECT_TRUE(ImagesNear(kind->DisplayedImage(), LoadBitmapResource("MTAR130D"), 0, "kind_web"));
  EXPECT_EQ(StampCommand(kind->Stamp()), fcKind);
  ASSERT_EQ(FlatBtnMng.WebCommands[fcKind].size(), 1u);

  auto* colour = new TYnk3WebBtn(&host);
  SetCommandWebButton(colour, fcColor, pen, nullptr, FlatBtnMng);
  // Colour, width and dash are shown by button types that preview the pen's value, whereas the
  // kind is shown by a picture.
  EXPECT_EQ(colour->WebBtnType(), wbColor);
  EXPECT_EQ(colour->Color(), 0xFF0051A1u);
  auto* width = new TYnk3WebBtn(&host);
  SetCommandWebButton(width, fcWidth, pen, nullptr, FlatBtnMng);
  EXPECT_EQ(width->WebBtnType(), wbThickness);
  EXPECT_EQ(width->Thickness(), 10.0f);
  auto* dash = new TYnk3WebBtn(&host);
  SetCommandWebButton(dash, fcDash, pen, nullptr, FlatBtnMng);
  EXPECT_EQ(dash->WebBtnType(), wbDash);

  auto* blank = new TYnk3WebBtn(&host);
  // Given a picture first, so that the clear image below proves that the blank command removes it.
  blank->ParamSet(nullptr, QStringLiteral("MTUNDO30"));
  SetCommandWebButton(blank, fcNone, pen, nullptr, FlatBtnMng);
  EXPECT_FALSE(blank->isEnabled());
  EXPECT_TRUE(IsClear(blank->DisplayedImage()));
  EXPECT_EQ(StampCommand(blank->Stamp()), fcNone);

  // The toolbar's commands all have pictures.
  for (TTagCommand t : {fcStock, fcErase, fcErAll, fcWBrd, fcUNDO, fcREDO, fcMenu, fcPref, fcNext,
                        fcCenter, fcPoint0, fcPoint1, fcPICT}) {
    // Lives for one round only, so its registry entry outlives it. As it is destroyed before host,
    // Qt takes it out of the parent's children and host does not delete it again.
    TYnk3WebBtn btn(&host);
    EXPECT_NO_THROW(SetCommandWebButton(&btn, t, pen, nullptr, FlatBtnMng)) << int(t);
  }
}

TEST_F(Registry, PenRefreshUpdatesPreviewsAndEnabledStates) {
  const TStockPen pen{YnkPen, 0xFF121212, 3, TStrokeDash::Solid};
  TYnk3WebBtn* web[4];
  TFlatBtn* flat[4];
  // The index ties the arrays together in all checks below: 0 is colour, 1 width, 2 dash and 3
  // kind.
  const TTagCommand tags[4] = {fcColor, fcWidth, fcDash, fcKind};
  for (int i = 0; i < 4; ++i) {
    web[i] = new TYnk3WebBtn(&host);
    SetCommandWebButton(web[i], tags[i], pen, nullptr, FlatBtnMng);
    flat[i] = new TFlatBtn(&host);
    SetCommandButton(flat[i], tags[i], pen, FlatBtnBlue, nullptr, &FlatBtnMng);
  }
  // Passes one pen through all four updates. The kind goes to each of them because it decides the
  // enabled states and the displayed colour, not only the picture.
  auto refresh = [this](const TStockPen& p) {
    FlatBtnMng.UpdateKind(p.YnkType);
    FlatBtnMng.UpdateColor(p.YnkType, p.YnkColor, Stock0);
    FlatBtnMng.UpdateWidth(p.YnkType, p.YnkWidth);
    FlatBtnMng.UpdateDash(p.YnkType, p.YnkDash);
  };

  refresh({YnkRbPen, RainbowColor, 5, TStrokeDash::Solid});
  // For the rainbow the toolbar's colour button changes to a picture of its own.
  EXPECT_EQ(web[0]->Resname(), QStringLiteral("MTRBOW30"));
  EXPECT_EQ(flat[0]->Text(), QStringLiteral("#Rainbow"));
  EXPECT_EQ(flat[0]->Color(), RainbowColor);
  EXPECT_TRUE(web[1]->isEnabled());
  EXPECT_FALSE(web[2]->isEnabled()) << "rainbow strokes are always solid";
  EXPECT_FALSE(flat[2]->isEnabled());
  EXPECT_EQ(web[3]->Resname(), QStringLiteral("MTPEN30"));

  refresh({YnkEraser, 0xFFFF0000, 20, TStrokeDash::Solid});
  // The eraser takes neither width nor dash, so both pairs are disabled even though the pen passed
  // in has a width of 20.
  for (int i : {1, 2}) {
    EXPECT_FALSE(web[i]->isEnabled()) << i;
    EXPECT_FALSE(flat[i]->isEnabled()) << i;
  }
  EXPECT_EQ(web[0]->Color(), Stock0) << "the eraser shows stocked pen 0";
  EXPECT_EQ(flat[0]->Text(), QStringLiteral("#121212"));

  refresh({YnkLBArMarker, 0xFF0051A1, 10, TStrokeDash::Dot});
  // The eraser left width and dash disabled, so the updates must also enable buttons again when
  // the kind allows it.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(web[i]->isEnabled()) << i;
    EXPECT_TRUE(flat[i]->isEnabled()) << i;
    // Registered buttons keep reporting their command, not the value they show.
    EXPECT_EQ(StampCommand(web[i]->Stamp()), tags[i]) << i;
    EXPECT_EQ(StampCommand(flat[i]->Stamp()), tags[i]) << i;
  }
  EXPECT_EQ(web[3]->Resname(), QStringLiteral("MTAR130"));
  EXPECT_EQ(flat[3]->Text(), QStringLiteral("Marker"));
  EXPECT_EQ(flat[1]->Text(), QStringLiteral("10"));
  EXPECT_EQ(web[2]->Dash(), TStrokeDash::Dot);

  // Refreshing with the same pen reloads and repaints nothing on the toolbar.
  std::array<qint64, 4> shown{}, pictures{};
  // Notes the cache keys of both the displayed image and the loaded picture, so that a reload and
  // a repaint are each noticed even where the pixels come out the same.
  for (int i = 0; i < 4; ++i) {
    shown[i] = web[i]->DisplayedImage().cacheKey();
    pictures[i] = web[i]->BmpDefault().cacheKey();
  }
  refresh({YnkLBArMarker, 0xFF0051A1, 10, TStrokeDash::Dot});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(web[i]->DisplayedImage().cacheKey(), shown[i]) << i;
    EXPECT_EQ(web[i]->BmpDefault().cacheKey(), pictures[i]) << i;
  }
}

TEST_F(Registry, EnabledAndDestroyedButtons) {
  const TStockPen pen{YnkPen, 0xFF121212, 3, TStrokeDash::Solid};
  auto* play = new TFlatBtn(&host);
  SetCommandButton(play, fcPlay0, pen, FlatBtnBlue, nullptr, &FlatBtnMng);
  EXPECT_EQ(play->Text(), QStringLiteral("Play"));

  auto* web = new TYnk3WebBtn(&host);
  SetCommandWebButton(web, fcUNDO, pen, nullptr, FlatBtnMng);
  auto* flat = new TFlatBtn(&host);
  SetCommandButton(flat, fcUNDO, pen, FlatBtnBlue, nullptr, &FlatBtnMng);
  // A single call has to reach both the toolbar and the popup button entered under the command.
  FlatBtnMng.UpdateEnabled(fcUNDO, false);
  EXPECT_FALSE(web->isEnabled());
  EXPECT_FALSE(flat->isEnabled());
  FlatBtnMng.UpdateEnabled(fcUNDO, true);
  EXPECT_TRUE(web->isEnabled());

  // A button destroyed while registered is skipped.
  auto* gone = new TYnk3WebBtn(&host);
  SetCommandWebButton(gone, fcColor, pen, nullptr, FlatBtnMng);
  // Deleting the button takes it out of host's children, but nothing here removes it from the
  // registry, so the two updates below walk a list that still has its entry.
  delete gone;
  FlatBtnMng.UpdateColor(YnkPen, 0xFFFF0000, Stock0);
  FlatBtnMng.UpdateEnabled(fcColor, false);

  // Empties the lists in both registries; the buttons themselves remain children of host, which
  // deletes them at the end of the test.
  FlatBtnMng.Init();
  for (int t = 0; t < RegisteredCommandCount; ++t) {
    EXPECT_TRUE(FlatBtnMng.FlatCommands[t].empty());
    EXPECT_TRUE(FlatBtnMng.WebCommands[t].empty());
  }
}

}  // namespace
