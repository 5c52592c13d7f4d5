// The settings store against arbitrary Setup.ini text, and CheckSetup against arbitrary values.
//
// The input is the file's text. Under a locale with a decimal point and one with a decimal
// comma: LoadSetup gives values that are all within their ranges; CheckSetup leaves them as
// they are; a save over the text, loaded again, gives the same values; and a second save
// writes the same bytes. The input's bytes, taken as raw values of every field (floats of
// any bit pattern, integers of any size), must also come out of CheckSetup within range.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "FuzzCheck.h"
#include "model/YnkTypes.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"

namespace {

void InRange(float AValue, float ALow, float AHigh, const char* AWhat) {
  FuzzCheck(AValue >= ALow && AValue <= AHigh, AWhat);
}

void InRange(int32_t AValue, int32_t ALow, int32_t AHigh, const char* AWhat) {
  FuzzCheck(AValue >= ALow && AValue <= AHigh, AWhat);
}

void Opaque(TAlphaColor AColor, const char* AWhat) {
  FuzzCheck((AColor >> 24) == 0xFF, AWhat);
}

// The ranges of the values, as the program relies on them.
void CheckRanges(const TSetup& S, int AMonitorCount) {
  for (int i = 0; i < PenColorCount - 1; ++i)
    Opaque(S.PenColors[static_cast<size_t>(i)], "pen colour opaque");
  FuzzCheck(S.PenColors[PenColorCount - 1] == RainbowColor, "last pen colour is the rainbow");
  for (float w : S.PenWidths) InRange(w, 1.0f, 60.0f, "pen width 1..60");
  FuzzCheck(S.ShowKinds[0] && S.ShowKinds[ShowKindCount - 1], "first and last kind shown");
  for (const TStockPen& p : S.StockedPens) {
    FuzzCheck(StockKinds.Contains(p.YnkType) || p.YnkType == YnkPointer0, "stocked pen kind");
    Opaque(p.YnkColor, "stocked pen colour opaque");
    if (RainbowKinds.Contains(p.YnkType))
      FuzzCheck(p.YnkColor == (RainbowColor | 0xFF000000u), "rainbow pen colour");
    InRange(p.YnkWidth, 1.0f, 60.0f, "stocked pen width 1..60");
    InRange(static_cast<int32_t>(p.YnkDash), 0, 4, "stocked pen dash");
  }
  Opaque(S.WbrdBackColor, "whiteboard colour opaque");
  Opaque(S.WbrdLineColor, "whiteboard line colour opaque");
  InRange(S.WbrdHInterval, 0, 100, "whiteboard interval 0..100");
  InRange(S.WbrdVInterval, 0, 100, "whiteboard interval 0..100");
  InRange(S.EraserThickness, 1.0f, 100.0f, "eraser thickness 1..100");
  Opaque(S.PointerColor, "pointer colour opaque");
  InRange(S.ModeKey, 0, ModeKeyCount - 1, "mode key index");
  InRange(S.CaptureMonitor, 0, AMonitorCount - 1, "capture monitor index");
  InRange(S.ToolbarPosition, 0, ToolbarPositionCount - 1, "toolbar position 0..3");
  InRange(S.ToolbarMarginH, 0.0f, ToolbarMarginHMax, "toolbar margin within its range");
}

QByteArray ReadAll(const QString& AFileName) {
  QFile f(AFileName);
  FuzzCheck(f.open(QIODevice::ReadOnly), "saved file readable");
  return f.readAll();
}

void LoadAndSave(const QByteArray& AText, const QString& AFileName) {
  {
    QFile f(AFileName);
    FuzzCheck(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "input file written");
    FuzzCheck(f.write(AText) == AText.size(), "input file written");
  }
  const TSetup loaded = LoadSetup(AFileName);
  CheckRanges(loaded, MonitorCount());
  // Read from a file, a fraction is always a finite number.
  FuzzCheck(std::isfinite(loaded.ToolbarMarginH), "toolbar margin finite");
  TSetup checked = loaded;
  CheckSetup(checked, MonitorCount());
  FuzzCheck(checked == loaded, "CheckSetup keeps valid values");

  SaveSetup(loaded, AFileName);
  const QByteArray first = ReadAll(AFileName);
  const TSetup reloaded = LoadSetup(AFileName);
  FuzzCheck(reloaded == loaded, "saved values load back the same");
  SaveSetup(reloaded, AFileName);
  FuzzCheck(ReadAll(AFileName) == first, "a second save writes the same bytes");
}

// Every field from the input's bytes; kinds only among the enumerators, as no other value
// of the type exists.
void CheckRawValues(const uint8_t* AData, size_t ASize) {
  FuzzedDataProvider in(AData, ASize);
  const auto anyFloat = [&in] {
    const uint32_t bits = in.ConsumeIntegral<uint32_t>();
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  TSetup s;
  for (TStockPen& p : s.StockedPens) {
    p.YnkType = static_cast<TYnkType>(in.ConsumeIntegralInRange<int>(0, YnkTypeCount - 1));
    p.YnkColor = in.ConsumeIntegral<uint32_t>();
    p.YnkWidth = anyFloat();
    p.YnkDash = static_cast<TStrokeDash>(in.ConsumeIntegral<int32_t>());
  }
  for (TAlphaColor& c : s.PenColors) c = in.ConsumeIntegral<uint32_t>();
  for (float& w : s.PenWidths) w = anyFloat();
  for (size_t i = 0; i < s.ShowKinds.size(); ++i) s.ShowKinds[i] = in.ConsumeBool();
  s.WbrdBackColor = in.ConsumeIntegral<uint32_t>();
  s.WbrdLineColor = in.ConsumeIntegral<uint32_t>();
  s.WbrdHInterval = in.ConsumeIntegral<int32_t>();
  s.WbrdVInterval = in.ConsumeIntegral<int32_t>();
  s.EraserThickness = anyFloat();
  s.PointerColor = in.ConsumeIntegral<uint32_t>();
  s.ToolbarPosition = in.ConsumeIntegral<int32_t>();
  s.ToolbarMargin = in.ConsumeBool();
  // CheckSetup leaves the margin to the window, which clamps it where it places the toolbar;
  // every source of settings (the file, the setup dialog) gives a finite number.
  s.ToolbarMarginH = anyFloat();
  s.CaptureMonitor = in.ConsumeIntegral<int32_t>();
  s.ModeKey = in.ConsumeIntegral<int32_t>();
  s.RecRect = in.ConsumeBool();
  const int monitors = in.ConsumeIntegralInRange<int>(1, 4);
  CheckSetup(s, monitors);
  CheckRanges(s, monitors);
  TSetup again = s;
  CheckSetup(again, monitors);
  FuzzCheck(again == s, "CheckSetup keeps valid values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzQtInit();
  MonitorsEnum();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  // In memory where there is such a file system: a save syncs the file to its disk.
  static QTemporaryDir dir((QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                ? QStringLiteral("/dev/shm")
                                : QDir::tempPath()) +
                           QStringLiteral("/ynk-fuzz-settings-XXXXXX"));
  FuzzCheck(dir.isValid(), "temporary folder");
  const QString fileName = dir.filePath(QStringLiteral("Setup.ini"));
  const QByteArray text(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  static const QLocale locales[] = {QLocale(QLocale::C),
                                    QLocale(QLocale::German, QLocale::Germany)};
  for (const QLocale& locale : locales) {
    QLocale::setDefault(locale);
    LoadAndSave(text, fileName);
  }
  CheckRawValues(AData, ASize);
  return 0;
}
