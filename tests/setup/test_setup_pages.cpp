// The pages of the setup dialog: "Default" and "Restore" on the page shown, the stocked pen
// previews and their enabling rules, the width and whiteboard previews, the eraser label and
// the ranges of the number controls.
#include "SetupTestUtil.h"

namespace {

// Settings that differ from the built-in defaults on every page.
void SetCustomSettings(TSetup& ASetup) {
  ASetup.PenColors[0] = 0xFF112233;
  ASetup.PenWidths[3] = 45.0f;
  ASetup.ShowKinds[2] = false;
  ASetup.StockedPens[1] = {YnkRectMarker, 0xFF445566, 12.0f, TStrokeDash::Dash};
  ASetup.StockedPens[7] = {YnkRbPen, 0xFF000001, 8.0f, TStrokeDash::Solid};
  ASetup.WbrdLineColor = 0xFF102030;
  ASetup.WbrdHInterval = 25;
  ASetup.EraserThickness = 33.0f;
  ASetup.PointerColor = 0xFF00FF00;
  ASetup.ToolbarPosition = 3;
  ASetup.ModeKey = 5;
}

// An edit on every page, different from both the custom settings and the defaults.
void EditEveryPage(TFrmSetup& ADlg) {
  ADlg.CbColor[1]->SetColor(0xFF0A0B0C);
  ADlg.CTBar[5]->setValue(7);
  ADlg.CKBox[4]->setChecked(false);
  ADlg.SPKndBx[6]->setCurrentIndex(4);
  ADlg.SPClrBx[1]->SetColor(0xFF777777);
  ADlg.CbTbWB1->setValue(13);
  ADlg.SwRecRect->setChecked(true);
  ADlg.TbEraserWidth->SetValue(61.0);
}

std::array<QStringList, TFrmSetup::PageCount> States(const TFrmSetup& ADlg) {
  std::array<QStringList, TFrmSetup::PageCount> s;
  for (int p = 0; p < TFrmSetup::PageCount; ++p) s[p] = PageState(ADlg, p);
  return s;
}

}  // namespace

class SetupPageResetTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(SetupPageResetTest, RestoreResetsOnlyThePageShownToTheOpeningValues) {
  const int page = GetParam();
  SetCustomSettings(Values);
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  const auto opened = States(*dlg);
  EditEveryPage(*dlg);
  const auto edited = States(*dlg);
  for (int p = 0; p < TFrmSetup::PageCount; ++p) ASSERT_NE(opened[p], edited[p]) << p;

  dlg->TabSelect(page);
  dlg->ButtonRestore->click();
  for (int p = 0; p < TFrmSetup::PageCount; ++p)
    EXPECT_EQ(PageState(*dlg, p), p == page ? opened[p] : edited[p]) << "page " << p;
}

TEST_P(SetupPageResetTest, DefaultResetsOnlyThePageShownAndSavesNothing) {
  const int page = GetParam();
  // What the controls show for the built-in values.
  std::array<QStringList, TFrmSetup::PageCount> defaults;
  {
    auto ref = NewDialog();
    ref->LoadControls(Values);
    defaults = States(*ref);
  }
  SetCustomSettings(Values);
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  EditEveryPage(*dlg);
  const auto edited = States(*dlg);

  dlg->TabSelect(page);
  dlg->ButtonDefault->click();
  for (int p = 0; p < TFrmSetup::PageCount; ++p)
    EXPECT_EQ(PageState(*dlg, p), p == page ? defaults[p] : edited[p]) << "page " << p;
  EXPECT_EQ(Values.PenColors[0], 0xFF112233u);
  EXPECT_EQ(Values.StockedPens[1].YnkType, YnkRectMarker);
  EXPECT_FALSE(IniExists());
}

INSTANTIATE_TEST_SUITE_P(Pages, SetupPageResetTest, ::testing::Range(0, TFrmSetup::PageCount));

TEST_F(SetupTest, RainbowStockedPenDisablesColourAndDashAndSavesRainbowColour) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  TColorBox* colour = dlg->SPClrBx[2];
  const TAlphaColor before = colour->Color();
  dlg->SPKndBx[2]->setCurrentIndex(8);  // "Rainbow Pen"
  EXPECT_FALSE(colour->isEnabled());
  EXPECT_FALSE(dlg->SPCmbBx[2]->isEnabled());
  EXPECT_TRUE(dlg->SPTrkBr[2]->isEnabled());
  // The change came from the pen's own controls: the preview does not overwrite them.
  EXPECT_EQ(colour->Color(), before);

  // The sample runs through the rainbow colours, one per segment.
  const QImage& img = dlg->SPImage[2]->Bitmap();
  const float e = (140.0f - 10.0f) / 7.0f;
  for (int k = 0; k < 3; ++k) {
    const int x = static_cast<int>(5.0f + (static_cast<float>(k) + 0.5f) * e);
    EXPECT_TRUE(Near(PixelAt(img, x, 20), CycleColors[k], 40))
        << "segment " << k << ": " << std::hex << PixelAt(img, x, 20);
  }
  if (HasFailure()) DumpImage(img, QStringLiteral("setup-rainbow-sample"));

  dlg->ApplyControls(Values);
  EXPECT_EQ(Values.StockedPens[2].YnkType, YnkRbPen);
  EXPECT_EQ(Values.StockedPens[2].YnkColor, 0xFF000001u);
  EXPECT_EQ(IniValue("StockedPen", "Color2"), "FF000001");
  EXPECT_EQ(IniValue("StockedPen", "Type2"), "8");

  // Opened again, the rainbow pen shows the red of the colour list, disabled.
  dlg->LoadControls(Values);
  EXPECT_EQ(dlg->SPKndBx[2]->currentIndex(), 8);
  EXPECT_EQ(colour->Color(), DefPenColors[6]);
  EXPECT_FALSE(colour->isEnabled());
  EXPECT_FALSE(dlg->SPCmbBx[2]->isEnabled());

  // Back to a plain pen: everything is editable again.
  dlg->SPKndBx[2]->setCurrentIndex(0);
  EXPECT_TRUE(colour->isEnabled());
  EXPECT_TRUE(dlg->SPCmbBx[2]->isEnabled());
}

TEST_F(SetupTest, LaserPointerStockedPenShowsItsRing) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  dlg->SPClrBx[4]->SetColor(0xFF0000FF);
  dlg->SPKndBx[4]->setCurrentIndex(18);  // "Laser Pointer"
  EXPECT_TRUE(dlg->SPClrBx[4]->isEnabled());
  EXPECT_FALSE(dlg->SPTrkBr[4]->isEnabled());
  EXPECT_FALSE(dlg->SPCmbBx[4]->isEnabled());

  const QImage& img = dlg->SPImage[4]->Bitmap();
  ASSERT_EQ(img.size(), QSize(140, 40));
  // A ring of radius 10 and width 4 around (70, 20), nothing else on white.
  for (const QPoint p : {QPoint(80, 20), QPoint(60, 20), QPoint(70, 10), QPoint(70, 30)})
    EXPECT_TRUE(Near(PixelAt(img, p.x(), p.y()), 0xFF0000FF, 40))
        << p.x() << "," << p.y() << ": " << std::hex << PixelAt(img, p.x(), p.y());
  for (const QPoint p : {QPoint(70, 20), QPoint(8, 20), QPoint(132, 20), QPoint(40, 20)})
    EXPECT_EQ(PixelAt(img, p.x(), p.y()), 0xFFFFFFFFu) << p.x() << "," << p.y();
  if (HasFailure()) DumpImage(img, QStringLiteral("setup-pointer-sample"));

  dlg->ApplyControls(Values);
  EXPECT_EQ(Values.StockedPens[4].YnkType, YnkPointer0);
  EXPECT_EQ(Values.StockedPens[4].YnkColor, 0xFF0000FFu);
  EXPECT_EQ(IniValue("StockedPen", "Type4"), "18");
}

TEST_F(SetupTest, StockedPenSampleUsesTheKindsDrawing) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  // Stocked pen 8 is a small-arrow marker: a line plus barbs at its right end, opaque here.
  const QImage& arrow = dlg->SPImage[8]->Bitmap();
  EXPECT_TRUE(Near(PixelAt(arrow, 60, 20), DefStockedPens[8].YnkColor, 40));
  // Barbs 25 long at 30 degrees from the tip (135, 20): one passes near (120, 11).
  EXPECT_TRUE(Near(PixelAt(arrow, 120, 11), DefStockedPens[8].YnkColor, 80))
      << std::hex << PixelAt(arrow, 120, 11);
  EXPECT_EQ(PixelAt(arrow, 60, 5), 0xFFFFFFFFu);
  // A plain pen has no barbs there.
  const QImage& plain = dlg->SPImage[0]->Bitmap();
  EXPECT_EQ(PixelAt(plain, 120, 11), 0xFFFFFFFFu);
  EXPECT_TRUE(Near(PixelAt(plain, 60, 20), DefStockedPens[0].YnkColor, 40));
  if (HasFailure()) {
    DumpImage(arrow, QStringLiteral("setup-arrow-sample"));
    DumpImage(plain, QStringLiteral("setup-plain-sample"));
  }
}

TEST_F(SetupTest, FractionalWidthsAreShownRoundedAndSavedAsShown) {
  Values.StockedPens[3].YnkWidth = 2.5f;  // halves go to the even neighbour
  Values.StockedPens[4].YnkWidth = 13.5f;
  Values.PenWidths[1] = 4.5f;
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  EXPECT_EQ(dlg->SPTrkBr[3]->value(), 2);
  EXPECT_EQ(dlg->SPTrkBr[4]->value(), 14);
  EXPECT_EQ(dlg->CTBar[1]->value(), 4);
  dlg->ApplyControls(Values);
  EXPECT_EQ(Values.StockedPens[3].YnkWidth, 2.0f);
  EXPECT_EQ(Values.StockedPens[4].YnkWidth, 14.0f);
  EXPECT_EQ(Values.PenWidths[1], 4.0f);
}

TEST_F(SetupTest, WidthPreviewDrawsADiscOfTheWidth) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  dlg->CTBar[6]->setValue(20);
  const QImage& img = dlg->CTImage[6]->Bitmap();
  ASSERT_EQ(img.size(), QSize(80, 80));
  EXPECT_EQ(PixelAt(img, 40, 40), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 48, 40), 0xFF000000u);
  EXPECT_EQ(PixelAt(img, 40, 32), 0xFF000000u);
  EXPECT_EQ(qAlpha(PixelAt(img, 52, 40)), 0);
  EXPECT_EQ(qAlpha(PixelAt(img, 0, 0)), 0);
  // The thinnest width still shows a disc of radius 1.
  dlg->CTBar[6]->setValue(1);
  EXPECT_GT(qAlpha(PixelAt(img, 40, 40)), 0);
  EXPECT_EQ(qAlpha(PixelAt(img, 43, 40)), 0);
  if (HasFailure()) DumpImage(img, QStringLiteral("setup-width-disc"));
}

TEST_F(SetupTest, WhiteboardPreviewRulesAtTheIntervals) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  dlg->CbClrWB0->SetColor(0xFFFFFFFF);
  dlg->CbClrWB1->SetColor(0xFF000000);
  dlg->CbTbWB0->setValue(50);
  dlg->CbTbWB1->setValue(0);
  const QImage& img = dlg->WBImage->Bitmap();
  ASSERT_EQ(img.size(), QSize(777, 369));
  // Horizontal lines at 50, 100, ...; none at 0 and no vertical lines.
  auto dark = [&img](int AX, int AY) { return qRed(PixelAt(img, AX, AY)) < 200; };
  for (int y : {50, 100, 350}) EXPECT_TRUE(dark(300, y) || dark(300, y - 1)) << y;
  for (int y : {0, 25, 75, 360}) EXPECT_FALSE(dark(300, y)) << y;
  EXPECT_FALSE(dark(50, 25));
  dlg->CbTbWB1->setValue(40);
  EXPECT_TRUE(dark(40, 25) || dark(39, 25));
  dlg->CbClrWB0->SetColor(0xFF336699);
  EXPECT_EQ(PixelAt(img, 20, 25), 0xFF336699u);
  if (HasFailure()) DumpImage(img, QStringLiteral("setup-whiteboard"));
}

TEST_F(SetupTest, EraserLabelShowsTheRoundedThickness) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  EXPECT_EQ(dlg->LbEraserWidth->text(), "Size of Eraser :20");
  // The same value on the next opening still shows the label.
  dlg->LoadControls(Values);
  EXPECT_EQ(dlg->LbEraserWidth->text(), "Size of Eraser :20");
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{22.5, "Size of Eraser :22"},
               {23.5, "Size of Eraser :24"},
               {99.7, "Size of Eraser :100"},
               {250.0, "Size of Eraser :100"}};
  for (const auto& c : cases) {
    dlg->TbEraserWidth->SetValue(c.Value);
    EXPECT_EQ(dlg->LbEraserWidth->text(), QString::fromLatin1(c.Text)) << c.Value;
  }
  // Dragging moves the value too.
  dlg->TbEraserWidth->setValue(5 * TTrackBar::Resolution);
  EXPECT_EQ(dlg->TbEraserWidth->Value(), 5.0);
  EXPECT_EQ(dlg->LbEraserWidth->text(), "Size of Eraser :5");
}

TEST_F(SetupTest, RangedControlsRefuseValuesOutsideTheirRange) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  const struct {
    QSpinBox* Box;
    int Min;
    int Max;
  } boxes[] = {{dlg->CTBar[0], 1, 60},
               {dlg->SPTrkBr[0], TFrmSetup::StockWidthMin, TFrmSetup::StockWidthMax},
               {dlg->CbTbWB0, 0, 100},
               {dlg->CbTbWB1, 0, 100}};
  for (const auto& b : boxes) {
    b.Box->setValue(b.Max + 50);
    EXPECT_EQ(b.Box->value(), b.Max) << b.Box->objectName().toStdString();
    b.Box->setValue(b.Min - 50);
    EXPECT_EQ(b.Box->value(), b.Min) << b.Box->objectName().toStdString();
  }
  dlg->TbEraserWidth->SetValue(0.2);
  EXPECT_EQ(dlg->TbEraserWidth->Value(), 1.0);
  dlg->TbEraserWidth->SetValue(1e9);
  EXPECT_EQ(dlg->TbEraserWidth->Value(), 100.0);
  // A fractional thickness from the file is kept exactly until the user moves the bar.
  Values.EraserThickness = 12.375f;
  dlg->LoadControls(Values);
  dlg->ApplyControls(Values);
  EXPECT_EQ(Values.EraserThickness, 12.375f);
}
