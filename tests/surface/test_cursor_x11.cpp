// The cursor the X server really shows while the real pointer hovers the surface: the tinted
// pen with its hot spot, the pointer spot while W is held, and the arrow over a control placed
// on the surface. Read back with XFixes, under the test X server, at the device pixel ratio
// the test runs at (QT_SCALE_FACTOR): the X server gets the cursors built at it.
#include "SurfaceX11Fixture.h"

// Last: Xlib defines macros (None, Bool, Status, CursorShape) that break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// The X server's current cursor picture: size, hot spot and pixels (ARGB, premultiplied).
struct TShownCursor {
  int Width = 0;
  int Height = 0;
  int HotX = -1;
  int HotY = -1;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const {
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
  }
};

class XCursorReader {
 public:
  XCursorReader() : FDisplay(XOpenDisplay(nullptr)) {}
  ~XCursorReader() {
    if (FDisplay != nullptr) XCloseDisplay(FDisplay);
  }
  XCursorReader(const XCursorReader&) = delete;
  XCursorReader& operator=(const XCursorReader&) = delete;
  bool Valid() const { return FDisplay != nullptr; }
  TShownCursor Read() const {
    TShownCursor shown;
    XFixesCursorImage* image = XFixesGetCursorImage(FDisplay);
    if (image == nullptr) return shown;
    shown.Width = image->width;
    shown.Height = image->height;
    shown.HotX = image->xhot;
    shown.HotY = image->yhot;
    // Xlib hands the 32-bit pixels out as longs.
    for (int i = 0; i < image->width * image->height; ++i)
      shown.Pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
    XFree(image);
    return shown;
  }

 private:
  Display* FDisplay;
};

}  // namespace

class CursorX11 : public SurfaceX11Fixture {
 protected:
  void SetUp() override {
    SurfaceX11Fixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FReader.Valid());
  }

  // Moves the real pointer until the widget sees it at p (the window manager may still be
  // placing the window).
  void PointerTo(QWidget* AWidget, QPoint p) {
    ASSERT_TRUE(WaitUntil([&] {
      if (AWidget->underMouse() && AWidget->mapFromGlobal(QCursor::pos()) == p) return true;
      // xdotool takes device pixels; the one screen lies at the origin.
      const QPoint global = (QPointF(AWidget->mapToGlobal(p)) * Ratio()).toPoint();
      Xdotool(
          {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      return false;
    }));
  }
  // Waits until the X server shows a cursor that passes the check.
  bool ShownUntil(const std::function<bool(const TShownCursor&)>& check) {
    return WaitUntil([&] {
      FShown = FReader.Read();
      return FShown.Width > 0 && check(FShown);
    });
  }

  qreal Ratio() const { return FImage->devicePixelRatioF(); }
  // Device pixel of logical pixel v of a cursor picture at ratio 1.
  int Px(int v) const { return static_cast<int>(std::floor(v * Ratio())); }
  int Side() const { return qRound(32 * Ratio()); }

  XCursorReader FReader;
  TShownCursor FShown;
};

TEST_F(CursorX11, TheServerShowsTheSurfacesCursor) {
  FImage->YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  PointerTo(FImage, QPoint(100, 100));
  // Built at the ratio, not enlarged: the picture is the ratio times 32 pixels square.
  const int side = Side();
  const auto bluePen = [this, side](const TShownCursor& c) {
    return c.Width == side && c.Height == side && c.At(Px(4), Px(10)) == 0xFF0000FFu;
  };
  EXPECT_TRUE(ShownUntil(bluePen))
      << FShown.Width << " " << (FShown.Width == side ? FShown.At(Px(4), Px(10)) : 0);
  EXPECT_EQ(FShown.HotX, 0);
  EXPECT_EQ(FShown.HotY, 0);

  // W held: the pointer spot in the pointer colour, hot spot in its middle.
  ASSERT_TRUE(Xdotool({QStringLiteral("keydown"), QStringLiteral("w")}));
  ASSERT_TRUE(WaitUntil([] { return KeyPressed('W'); }));
  PointerTo(FImage, QPoint(110, 104));
  EXPECT_TRUE(ShownUntil([this, side](const TShownCursor& c) {
    return c.Width == side && c.At(Px(14), Px(13)) == (FSetup.PointerColor | 0xFF000000u) &&
           c.At(Px(14), Px(17)) == 0;
  }));
  EXPECT_EQ(FShown.HotX, qRound(15 * Ratio()));
  EXPECT_EQ(FShown.HotY, qRound(15 * Ratio()));
  ASSERT_TRUE(Xdotool({QStringLiteral("keyup"), QStringLiteral("w")}));
  ASSERT_TRUE(WaitUntil([] { return !KeyPressed('W'); }));

  // A control on the surface shows the arrow, not the tool's cursor.
  auto* control = new QWidget(FImage);
  control->setGeometry(300, 200, 60, 60);
  control->show();
  PointerTo(control, QPoint(30, 30));
  EXPECT_TRUE(ShownUntil([&](const TShownCursor& c) {
    return !(c.Width == side && c.Height == side && c.HotX == 0 && c.HotY == 0 &&
             c.At(Px(4), Px(10)) == 0xFF0000FFu) &&
           !(c.HotX == qRound(15 * Ratio()) && c.HotY == qRound(15 * Ratio()));
  }));
  // And back on the surface, the pen again.
  PointerTo(FImage, QPoint(120, 110));
  EXPECT_TRUE(ShownUntil(bluePen));
}
