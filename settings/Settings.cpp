#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Monitors.h"
#include "platform/Services.h"
#include "platform/YnkError.h"
#include "settings/IniFile.h"

TStockedPens StockedPens = DefStockedPens;
TStockPen EraserPen = DefEraserPen;
TPenColors PenColors = DefPenColors;
TPenWidths PenWidths = DefPenWidths;
TShowKinds ShowKinds = DefShowKinds;
float DefaultPenWidth = DefDefaultPenWidth;
float DefaultMarkerWidth = DefDefaultMarkerWidth;
TAlphaColor WbrdBackColor = DefWbrdBackColor;
TAlphaColor WbrdLineColor = DefWbrdLineColor;
int32_t WbrdHInterval = DefWbrdHInterval;
int32_t WbrdVInterval = DefWbrdVInterval;
float EraserThickness = DefEraserThickness;
TAlphaColor PointerColor = DefPointerColor;
int32_t ToolbarPosition = DefToolbarPosition;
bool ToolbarMargin = DefToolbarMargin;
float ToolbarMarginH = DefToolbarMarginH;
int32_t CaptureMonitor = DefCaptureMonitor;
int32_t ModeKey = DefModeKey;
bool RecRect = DefRecRect;

void SetupDefaults() {
  StockedPens = DefStockedPens;
  EraserPen = DefEraserPen;
  PenColors = DefPenColors;
  PenWidths = DefPenWidths;
  ShowKinds = DefShowKinds;
  IsSmoothing = DefIsSmoothing;
  DefaultPenWidth = DefDefaultPenWidth;
  DefaultMarkerWidth = DefDefaultMarkerWidth;
  WbrdBackColor = DefWbrdBackColor;
  WbrdLineColor = DefWbrdLineColor;
  WbrdHInterval = DefWbrdHInterval;
  WbrdVInterval = DefWbrdVInterval;
  EraserThickness = DefEraserThickness;
  PointerColor = DefPointerColor;
  ToolbarPosition = DefToolbarPosition;
  ToolbarMargin = DefToolbarMargin;
  ToolbarMarginH = DefToolbarMarginH;
  CaptureMonitor = DefCaptureMonitor;
  ModeKey = DefModeKey;
  RecRect = DefRecRect;
}

int KindToIndex(TYnkType AKind) {
  for (int i = 0; i < KindIndexCount - 1; ++i)
    if (KindIndexTable[static_cast<size_t>(i)] == AKind) return i;
  return KindIndexCount - 1;
}

TYnkType IndexToKind(int AIndex) {
  if (AIndex < 0) return YnkPen;
  if (AIndex >= KindIndexCount - 1) return YnkPointer0;
  return KindIndexTable[static_cast<size_t>(AIndex)];
}

TAlphaColor ReadColorValue(const TIniFile& AIni, const QString& ASection, const QString& AKey,
                           TAlphaColor ACurrent) {
  const std::optional<QString> text = AIni.Value(ASection, AKey);
  if (!text) return ACurrent;
  // The stored digits carry no prefix; a prefix of the file's own ("$" or "0x") is not a
  // colour, so only bare hex digits reach the parser.
  const std::optional<int32_t> v = TIniFile::ParseInteger(QLatin1Char('$') + *text);
  return v ? static_cast<TAlphaColor>(*v) : ACurrent;
}

void WriteColorValue(TIniFile& AIni, const QString& ASection, const QString& AKey,
                     TAlphaColor AColor) {
  AIni.WriteString(ASection, AKey,
                   QStringLiteral("%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper());
}

namespace {

const QString SecPen = QStringLiteral("Pen");
const QString SecStockedPen = QStringLiteral("StockedPen");
const QString SecWhiteboard = QStringLiteral("Whiteboard");
const QString SecEraser = QStringLiteral("Eraser");
const QString SecPointer = QStringLiteral("Pointer");
const QString SecDesktop = QStringLiteral("Desktop");

QString Indexed(const char* AName, int AIndex) {
  return QLatin1String(AName) + QString::number(AIndex);
}

TStrokeDash ValidDash(int32_t ADash) {
  return (ADash < 0 || ADash > 4) ? TStrokeDash::Solid : static_cast<TStrokeDash>(ADash);
}

// Reading and writing walk the keys through one list (SetupExchange), so both keep one order.
struct TSetupReader {
  const TIniFile& Ini;
  void Color(const QString& S, const QString& K, TAlphaColor& V) {
    V = ReadColorValue(Ini, S, K, V);
  }
  void Integer(const QString& S, const QString& K, int32_t& V) { V = Ini.ReadInteger(S, K, V); }
  void Bool(const QString& S, const QString& K, bool& V) { V = Ini.ReadBool(S, K, V); }
  void Float(const QString& S, const QString& K, float& V) { V = Ini.ReadFloat(S, K, V); }
  void Kind(const QString& S, const QString& K, TYnkType& V) {
    V = IndexToKind(Ini.ReadInteger(S, K, KindToIndex(V)));
  }
  void Dash(const QString& S, const QString& K, TStrokeDash& V) {
    V = ValidDash(Ini.ReadInteger(S, K, static_cast<int32_t>(V)));
  }
};

struct TSetupWriter {
  TIniFile& Ini;
  void Color(const QString& S, const QString& K, TAlphaColor& V) { WriteColorValue(Ini, S, K, V); }
  void Integer(const QString& S, const QString& K, int32_t& V) { Ini.WriteInteger(S, K, V); }
  void Bool(const QString& S, const QString& K, bool& V) { Ini.WriteBool(S, K, V); }
  void Float(const QString& S, const QString& K, float& V) { Ini.WriteFloat(S, K, V); }
  void Kind(const QString& S, const QString& K, TYnkType& V) {
    Ini.WriteInteger(S, K, KindToIndex(V));
  }
  void Dash(const QString& S, const QString& K, TStrokeDash& V) {
    Ini.WriteInteger(S, K, static_cast<int32_t>(V));
  }
};

// The order in which a new file receives its keys.
template <typename TIo>
void SetupExchange(TIo& AIo) {
  for (int i = 0; i < PenWidthCount; ++i) {
    AIo.Color(SecPen, Indexed("Color", i), PenColors[static_cast<size_t>(i)]);
    AIo.Float(SecPen, Indexed("Width", i), PenWidths[static_cast<size_t>(i)]);
  }
  for (int i = 0; i < ShowKindCount; ++i)
    AIo.Bool(SecPen, Indexed("ShowKind", i), ShowKinds[static_cast<size_t>(i)]);
  for (int i = 0; i < StockedPenCount; ++i) {
    TStockPen& pen = StockedPens[static_cast<size_t>(i)];
    AIo.Kind(SecStockedPen, Indexed("Type", i), pen.YnkType);
    AIo.Color(SecStockedPen, Indexed("Color", i), pen.YnkColor);
    AIo.Float(SecStockedPen, Indexed("Width", i), pen.YnkWidth);
    AIo.Dash(SecStockedPen, Indexed("Dash", i), pen.YnkDash);
  }
  AIo.Color(SecWhiteboard, QStringLiteral("BackColor"), WbrdBackColor);
  AIo.Color(SecWhiteboard, QStringLiteral("LineColor"), WbrdLineColor);
  AIo.Integer(SecWhiteboard, QStringLiteral("HInterval"), WbrdHInterval);
  AIo.Integer(SecWhiteboard, QStringLiteral("VInterval"), WbrdVInterval);
  AIo.Float(SecEraser, QStringLiteral("Thickness"), EraserThickness);
  AIo.Color(SecPointer, QStringLiteral("Color"), PointerColor);
  AIo.Bool(SecPen, QStringLiteral("Smoothing"), IsSmoothing);
  AIo.Integer(SecDesktop, QStringLiteral("ToolbarPosition"), ToolbarPosition);
  AIo.Bool(SecDesktop, QStringLiteral("ToolbarMargin"), ToolbarMargin);
  AIo.Float(SecDesktop, QStringLiteral("ToolbarMarginH"), ToolbarMarginH);
  AIo.Integer(SecDesktop, QStringLiteral("CaptureMonitor"), CaptureMonitor);
  AIo.Integer(SecDesktop, QStringLiteral("ModeKey"), ModeKey);
  AIo.Bool(SecDesktop, QStringLiteral("RecRect"), RecRect);
}

enum class TReadResult { Ok, Missing, Unreadable, TooLarge };

// Reads at most SetupFileMaxSize bytes; anything that is not a regular file (a folder, a
// pipe, a device) is never opened, so a read can neither block nor run without end.
TReadResult ReadSetupFile(const QString& AFileName, QByteArray& AData) {
  AData.clear();
  const QFileInfo info(AFileName);
  if (!info.exists()) return TReadResult::Missing;
  if (!info.isFile()) return TReadResult::Unreadable;
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return TReadResult::Unreadable;
  AData = file.read(SetupFileMaxSize + 1);
  if (file.error() != QFileDevice::NoError) {
    AData.clear();
    return TReadResult::Unreadable;
  }
  if (AData.size() > SetupFileMaxSize) {
    AData.clear();
    return TReadResult::TooLarge;
  }
  return TReadResult::Ok;
}

QString ShownName(const QString& AFileName) {
  return QDir::toNativeSeparators(AFileName);
}

void AlphaOpaque(TAlphaColor& AColor) {
  AColor |= 0xFF000000u;
}

// Written so that NaN ends at the lower bound too.
void ClampFloat(float& AValue, float ALow, float AHigh) {
  if (!(AValue >= ALow)) AValue = ALow;
  if (AValue > AHigh) AValue = AHigh;
}

void ClampInt(int32_t& AValue, int32_t ALow, int32_t AHigh) {
  if (AValue < ALow) AValue = ALow;
  if (AValue > AHigh) AValue = AHigh;
}

}  // namespace

QString SetupFolder() {
  QString program;
  if (QCoreApplication::instance() != nullptr)
    program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  if (program.isEmpty()) program = QStringLiteral("ynkora-desktop");
  return QDir::cleanPath(ConfigBaseDir() + QStringLiteral("/Mirelta/") + program) +
         QLatin1Char('/');
}

QString SetupFileName() {
  return SetupFolder() + QStringLiteral("Setup.ini");
}

void LoadSetup() {
  LoadSetup(SetupFileName());
}

void LoadSetup(const QString& AFileName) {
  // A folder that cannot be made only means there is nothing to read yet.
  QDir().mkpath(QFileInfo(AFileName).absolutePath());
  QByteArray data;
  if (ReadSetupFile(AFileName, data) == TReadResult::Ok) {
    const TIniFile ini(std::move(data));
    TSetupReader reader{ini};
    SetupExchange(reader);
  }
  CheckSetup();
}

void CheckSetup() {
  if (MonitorRects().empty()) MonitorsEnum();
  CheckSetup(MonitorCount());
}

void CheckSetup(int AMonitorCount) {
  for (int i = 0; i < PenColorCount - 1; ++i) AlphaOpaque(PenColors[static_cast<size_t>(i)]);
  PenColors[PenColorCount - 1] = RainbowColor;
  for (float& w : PenWidths) ClampFloat(w, 1.0f, 60.0f);
  ShowKinds[0] = true;
  ShowKinds[ShowKindCount - 1] = true;
  for (TStockPen& pen : StockedPens) {
    if (!StockKinds.Contains(pen.YnkType) && pen.YnkType != YnkPointer0) pen.YnkType = YnkPen;
    if (RainbowKinds.Contains(pen.YnkType)) pen.YnkColor = RainbowColor;
    AlphaOpaque(pen.YnkColor);
    ClampFloat(pen.YnkWidth, 1.0f, 60.0f);
    pen.YnkDash = ValidDash(static_cast<int32_t>(pen.YnkDash));
  }
  AlphaOpaque(WbrdBackColor);
  AlphaOpaque(WbrdLineColor);
  ClampInt(WbrdVInterval, 0, 100);
  ClampInt(WbrdHInterval, 0, 100);
  ClampFloat(EraserThickness, 1.0f, 100.0f);
  AlphaOpaque(PointerColor);
  ClampInt(ModeKey, 0, ModeKeyCount - 1);
  if (CaptureMonitor < 0 || CaptureMonitor > AMonitorCount - 1) CaptureMonitor = 0;
}

void SaveSetup() {
  SaveSetup(SetupFileName());
}

void SaveSetup(const QString& AFileName) {
  const QString shown = ShownName(AFileName);
  if (!QDir().mkpath(QFileInfo(AFileName).absolutePath()))
    throw EYnkError(
        QStringLiteral("The settings file \"%1\" cannot be written: its folder cannot be created.")
            .arg(shown));

  // Keys of the existing file that are not ours, and its comments, are kept. A file that
  // exists but cannot be read is not replaced, as that would lose them unseen; one over the
  // size limit was never read and is replaced.
  QByteArray data;
  if (ReadSetupFile(AFileName, data) == TReadResult::Unreadable)
    throw EYnkError(QStringLiteral("The settings file \"%1\" cannot be read, so it is not "
                                   "replaced.")
                        .arg(shown));
  TIniFile ini(std::move(data));
  TSetupWriter writer{ini};
  SetupExchange(writer);

  // Unbuffered, so that a short write (disk full, file size limit) shows in the count:
  // a buffered flush reports success after writing only part of the text.
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw EYnkError(QStringLiteral("The settings file \"%1\" cannot be written: %2")
                        .arg(shown, file.errorString()));
  const qint64 written = file.write(ini.Data());
  if (written != ini.Data().size()) {
    const QString reason =
        written < 0 ? file.errorString()
                    : QStringLiteral("only %1 of %2 bytes were accepted (is the disk full?)")
                          .arg(written)
                          .arg(ini.Data().size());
    file.cancelWriting();
    throw EYnkError(
        QStringLiteral("The settings file \"%1\" cannot be written: %2").arg(shown, reason));
  }
  if (!file.commit())
    throw EYnkError(QStringLiteral("The settings file \"%1\" cannot be written: %2")
                        .arg(shown, file.errorString()));
}
