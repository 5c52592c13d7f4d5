// The cursor the X server really shows while the real pointer hovers the surface: the tinted
// pen with its hot spot, the pointer spot while W is held, and the arrow over a control placed
// on the surface. Read back with XFixes, under the test X server.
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
      const QPoint global = AWidget->mapToGlobal(p);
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

  XCursorReader FReader;
  TShownCursor FShown;
};

TEST_F(CursorX11, TheServerShowsTheSurfacesCursor) {
  FImage->YnkHeadSet(YnkPen, 0xFF0000FF, 6, TStrokeDash::Solid);
  PointerTo(FImage, QPoint(100, 100));
  const auto bluePen = [](const TShownCursor& c) {
    return c.Width == 32 && c.Height == 32 && c.At(4, 10) == 0xFF0000FFu;
  };
  EXPECT_TRUE(ShownUntil(bluePen)) << std::hex << (FShown.Width == 32 ? FShown.At(4, 10) : 0);
  EXPECT_EQ(FShown.HotX, 0);
  EXPECT_EQ(FShown.HotY, 0);

  // W held: the pointer spot in the pointer colour, hot spot in its middle.
  ASSERT_TRUE(Xdotool({QStringLiteral("keydown"), QStringLiteral("w")}));
  ASSERT_TRUE(WaitUntil([] { return KeyPressed('W'); }));
  PointerTo(FImage, QPoint(110, 104));
  EXPECT_TRUE(ShownUntil([this](const TShownCursor& c) {
    return c.Width == 32 && c.At(14, 13) == (FSetup.PointerColor | 0xFF000000u) &&
           c.At(14, 17) == 0;
  }));
  EXPECT_EQ(FShown.HotX, 15);
  EXPECT_EQ(FShown.HotY, 15);
  ASSERT_TRUE(Xdotool({QStringLiteral("keyup"), QStringLiteral("w")}));
  ASSERT_TRUE(WaitUntil([] { return !KeyPressed('W'); }));

  // A control on the surface shows the arrow, not the tool's cursor.
  auto* control = new QWidget(FImage);
  control->setGeometry(300, 200, 60, 60);
  control->show();
  PointerTo(control, QPoint(30, 30));
  EXPECT_TRUE(ShownUntil([&](const TShownCursor& c) {
    return !(c.Width == 32 && c.Height == 32 && c.HotX == 0 && c.HotY == 0 &&
             c.At(4, 10) == 0xFF0000FFu) &&
           !(c.HotX == 15 && c.HotY == 15);
  }));
  // And back on the surface, the pen again.
  PointerTo(FImage, QPoint(120, 110));
  EXPECT_TRUE(ShownUntil(bluePen));
}
