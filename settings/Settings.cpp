#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

#include "platform/Monitors.h"
#include "platform/Services.h"
#include "platform/YnkError.h"
#include "settings/IniFile.h"

int KindToIndex(TYnkType AKind) {
  const int index = KindTraits(AKind).StockIndex;
  return index >= 0 ? index : KindTraits(KindIndexFallback).StockIndex;
}

TYnkType IndexToKind(int AIndex) {
  if (AIndex < 0) return KindIndexTable.front();
  if (AIndex >= KindIndexCount) return KindIndexFallback;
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
  void Shortcut(const QString& S, const QString& K, int32_t& V) {
    V = ModeShortcutFromText(Ini.ReadString(S, K, ModeShortcutText(V)));
  }
};

struct TSetupWriter {
  TIniFile& Ini;
  void Color(const QString& S, const QString& K, TAlphaColor V) { WriteColorValue(Ini, S, K, V); }
  void Integer(const QString& S, const QString& K, int32_t V) { Ini.WriteInteger(S, K, V); }
  void Bool(const QString& S, const QString& K, bool V) { Ini.WriteBool(S, K, V); }
  void Float(const QString& S, const QString& K, float V) { Ini.WriteFloat(S, K, V); }
  void Kind(const QString& S, const QString& K, TYnkType V) {
    Ini.WriteInteger(S, K, KindToIndex(V));
  }
  void Dash(const QString& S, const QString& K, TStrokeDash V) {
    Ini.WriteInteger(S, K, static_cast<int32_t>(V));
  }
  void Shortcut(const QString& S, const QString& K, int32_t V) {
    // A file from before the shortcut existed stays as it was while there is none.
    if (V == 0 && !Ini.Value(S, K).has_value()) return;
    Ini.WriteString(S, K, ModeShortcutText(V));
  }
};

// The order in which a new file receives its keys. TValues is TSetup for reading and const
// TSetup for writing.
template <typename TIo, typename TValues>
void SetupExchange(TIo& AIo, TValues& ASetup) {
  for (int i = 0; i < PenWidthCount; ++i) {
    AIo.Color(SecPen, Indexed("Color", i), ASetup.PenColors[static_cast<size_t>(i)]);
    AIo.Float(SecPen, Indexed("Width", i), ASetup.PenWidths[static_cast<size_t>(i)]);
  }
  for (int i = 0; i < ShowKindCount; ++i)
    AIo.Bool(SecPen, Indexed("ShowKind", i), ASetup.ShowKinds[static_cast<size_t>(i)]);
  for (int i = 0; i < StockedPenCount; ++i) {
    auto& pen = ASetup.StockedPens[static_cast<size_t>(i)];
    AIo.Kind(SecStockedPen, Indexed("Type", i), pen.YnkType);
    AIo.Color(SecStockedPen, Indexed("Color", i), pen.YnkColor);
    AIo.Float(SecStockedPen, Indexed("Width", i), pen.YnkWidth);
    AIo.Dash(SecStockedPen, Indexed("Dash", i), pen.YnkDash);
  }
  AIo.Color(SecWhiteboard, QStringLiteral("BackColor"), ASetup.WbrdBackColor);
  AIo.Color(SecWhiteboard, QStringLiteral("LineColor"), ASetup.WbrdLineColor);
  AIo.Integer(SecWhiteboard, QStringLiteral("HInterval"), ASetup.WbrdHInterval);
  AIo.Integer(SecWhiteboard, QStringLiteral("VInterval"), ASetup.WbrdVInterval);
  AIo.Float(SecEraser, QStringLiteral("Thickness"), ASetup.EraserThickness);
  AIo.Color(SecPointer, QStringLiteral("Color"), ASetup.PointerColor);
  AIo.Bool(SecPen, QStringLiteral("Smoothing"), ASetup.IsSmoothing);
  AIo.Integer(SecDesktop, QStringLiteral("ToolbarPosition"), ASetup.ToolbarPosition);
  AIo.Bool(SecDesktop, QStringLiteral("ToolbarMargin"), ASetup.ToolbarMargin);
  AIo.Float(SecDesktop, QStringLiteral("ToolbarMarginH"), ASetup.ToolbarMarginH);
  AIo.Integer(SecDesktop, QStringLiteral("CaptureMonitor"), ASetup.CaptureMonitor);
  AIo.Integer(SecDesktop, QStringLiteral("ModeKey"), ASetup.ModeKey);
  AIo.Bool(SecDesktop, QStringLiteral("RecRect"), ASetup.RecRect);
  AIo.Shortcut(SecDesktop, QStringLiteral("ModeShortcut"), ASetup.ModeShortcut);
}

enum class TReadResult { Ok, Missing, Unreadable, TooLarge };

// Reads at most SetupFileMaxSize bytes; anything that is not a regular file (a folder, a
// pipe, a device) is never opened, so a read can neither block nor run without end.
TReadResult ReadSetupFile(const QString& AFileName, QByteArray& AData, QString* ACause = nullptr) {
  AData.clear();
  const QFileInfo info(AFileName);
  const auto fail = [ACause](const QString& ACauseText) {
    if (ACause != nullptr) *ACause = ACauseText;
    return TReadResult::Unreadable;
  };
  if (!info.exists()) return TReadResult::Missing;
  if (info.isDir()) return fail(QStringLiteral("it is a folder"));
  if (!info.isFile()) return fail(QStringLiteral("it is not a regular file"));
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  AData = file.read(SetupFileMaxSize + 1);
  if (file.error() != QFileDevice::NoError) {
    AData.clear();
    return fail(file.errorString());
  }
  if (AData.size() > SetupFileMaxSize) {
    AData.clear();
    return TReadResult::TooLarge;
  }
  return TReadResult::Ok;
}

QString MiB(qint64 ABytes) {
  return QStringLiteral("%1 MiB").arg(ABytes / (qint64{1024} * 1024));
}

std::filesystem::path FsPath(const QString& AFileName) {
  return std::filesystem::path(QFile::encodeName(AFileName).toStdString());
}

// Renames AFileName to AFileName + "." + ATag + "-<local time>" (with "-2", "-3" ... when
// that exists). The entry itself moves, whatever it is: a folder, a pipe, a link. Empty when
// the rename fails.
QString MoveAside(const QString& AFileName, const QString& ATag) {
  const QString base = AFileName + QLatin1Char('.') + ATag + QLatin1Char('-') +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 1; n < 100; ++n) {
    const QString target = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
    std::error_code ec;
    // rename() replaces an existing target: never over a file already kept aside.
    if (std::filesystem::symlink_status(FsPath(target), ec).type() !=
        std::filesystem::file_type::not_found)
      continue;
    std::filesystem::rename(FsPath(AFileName), FsPath(target), ec);
    return ec ? QString() : target;
  }
  return {};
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

TSetup LoadSetup() {
  return LoadSetup(SetupFileName());
}

TSetup LoadSetup(const QString& AFileName) {
  TSetup setup;
  LoadSetup(setup, AFileName);
  return setup;
}

TSetupLoadReport LoadSetup(TSetup& ASetup, const QString& AFileName) {
  TSetupLoadReport report;
  // A folder that cannot be made only means there is nothing to read yet.
  QDir().mkpath(QFileInfo(AFileName).absolutePath());
  report.TemporariesRemoved = SetupTemporariesRemove(AFileName);
  QByteArray data;
  switch (ReadSetupFile(AFileName, data, &report.Cause)) {
    case TReadResult::Ok: {
      report.File = TSetupLoadReport::TFile::Read;
      const TIniFile ini(std::move(data));
      TSetupReader reader{ini};
      SetupExchange(reader, ASetup);
      break;
    }
    case TReadResult::Missing:
      report.File = TSetupLoadReport::TFile::Missing;
      break;
    // Out of the way of the next save, which would otherwise replace it unseen.
    case TReadResult::TooLarge:
      report.File = TSetupLoadReport::TFile::TooLarge;
      report.KeptAs = MoveAside(AFileName, QStringLiteral("too-large"));
      break;
    case TReadResult::Unreadable:
      report.File = TSetupLoadReport::TFile::Unreadable;
      report.KeptAs = MoveAside(AFileName, QStringLiteral("unreadable"));
      break;
  }
  CheckSetup(ASetup);
  return report;
}

int SetupTemporariesRemove(const QString& AFileName) {
  const QFileInfo target(AFileName);
  const QDir folder = target.absoluteDir();
  static const QString pattern = QStringLiteral("^%1\\.[A-Za-z0-9]{6}$");
  const QRegularExpression temporary(pattern.arg(QRegularExpression::escape(target.fileName())));
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
  int removed = 0;
  for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (f.isSymLink() || !f.isFile() || !temporary.match(f.fileName()).hasMatch()) continue;
    if (f.lastModified().toUTC() > before) continue;
    if (QFile::remove(f.absoluteFilePath())) ++removed;
  }
  return removed;
}

QString TSetupLoadReport::Message(const QString& AFileName) const {
  const QString shown = ShownName(AFileName);
  QString what;
  if (File == TFile::TooLarge)
    what = QStringLiteral(
               "The settings file \"%1\" is larger than %2, the most a settings "
               "file may hold, so it was not read.")
               .arg(shown, MiB(SetupFileMaxSize));
  else if (File == TFile::Unreadable)
    what = QStringLiteral("The settings file \"%1\" cannot be read: %2.").arg(shown, Cause);
  else
    return {};
  if (!KeptAs.isEmpty())
    return what + QStringLiteral(
                      " It was kept as \"%1\", and Ynkora Desktop starts with its "
                      "built-in settings; confirming the setup dialog writes a new "
                      "settings file.")
                      .arg(ShownName(KeptAs));
  return what + QStringLiteral(
                    " It could not be moved aside either, so it stays as it is and "
                    "is not replaced; Ynkora Desktop starts with its built-in "
                    "settings.");
}

bool ModeShortcutValid(int32_t AShortcut) {
  if (AShortcut == 0) return true;
  const QKeyCombination c = QKeyCombination::fromCombined(AShortcut);
  switch (c.key()) {
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return false;
    default:
      return c.key() != 0 &&
             (c.keyboardModifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                        Qt::MetaModifier | Qt::KeypadModifier)) == 0;
  }
}

int32_t ModeShortcutFromText(const QString& AText) {
  const QKeySequence seq = QKeySequence::fromString(AText.trimmed(), QKeySequence::PortableText);
  if (seq.count() != 1) return 0;
  const int32_t combined = seq[0].toCombined();
  return ModeShortcutValid(combined) ? combined : 0;
}

QString ModeShortcutText(int32_t AShortcut) {
  if (AShortcut == 0 || !ModeShortcutValid(AShortcut)) return {};
  return QKeySequence(QKeyCombination::fromCombined(AShortcut))
      .toString(QKeySequence::PortableText);
}

void CheckSetup(TSetup& ASetup) {
  if (MonitorRects().empty()) MonitorsEnum();
  CheckSetup(ASetup, MonitorCount());
}

void CheckSetup(TSetup& ASetup, int AMonitorCount) {
  for (int i = 0; i < PenColorCount - 1; ++i) AlphaOpaque(ASetup.PenColors[static_cast<size_t>(i)]);
  ASetup.PenColors[PenColorCount - 1] = RainbowColor;
  for (float& w : ASetup.PenWidths) ClampFloat(w, 1.0f, 60.0f);
  for (int k = 0; k < ShowKindCount; ++k)
    if (KindPopupSwitch(k) == TPopupSwitch::Always) ASetup.ShowKinds[static_cast<size_t>(k)] = true;
  for (TStockPen& pen : ASetup.StockedPens) {
    if (!StockKinds.Contains(pen.YnkType) && pen.YnkType != YnkPointer0) pen.YnkType = YnkPen;
    if (RainbowKinds.Contains(pen.YnkType)) pen.YnkColor = RainbowColor;
    AlphaOpaque(pen.YnkColor);
    ClampFloat(pen.YnkWidth, 1.0f, 60.0f);
    pen.YnkDash = ValidDash(static_cast<int32_t>(pen.YnkDash));
  }
  AlphaOpaque(ASetup.WbrdBackColor);
  AlphaOpaque(ASetup.WbrdLineColor);
  ClampInt(ASetup.WbrdVInterval, 0, 100);
  ClampInt(ASetup.WbrdHInterval, 0, 100);
  ClampFloat(ASetup.EraserThickness, 1.0f, 100.0f);
  AlphaOpaque(ASetup.PointerColor);
  ClampInt(ASetup.ModeKey, 0, ModeKeyCount - 1);
  if (!ModeShortcutValid(ASetup.ModeShortcut)) ASetup.ModeShortcut = 0;
  if (ASetup.CaptureMonitor < 0 || ASetup.CaptureMonitor > AMonitorCount - 1)
    ASetup.CaptureMonitor = 0;
  // A toolbar in no corner, or pushed off the window, leaves only kill to end the program
  // (with ModeKey None as well).
  ClampInt(ASetup.ToolbarPosition, 0, ToolbarPositionCount - 1);
  ClampFloat(ASetup.ToolbarMarginH, 0.0f, ToolbarMarginHMax);
}

void SaveSetup(const TSetup& ASetup) {
  SaveSetup(ASetup, SetupFileName());
}

void SaveSetup(const TSetup& ASetup, const QString& AFileName) {
  const QString shown = ShownName(AFileName);
  if (!QDir().mkpath(QFileInfo(AFileName).absolutePath()))
    throw EYnkError(
        QStringLiteral("The settings file \"%1\" cannot be written: its folder cannot be created.")
            .arg(shown));

  // Keys of the existing file that are not ours, and its comments, are kept. A file that
  // exists but cannot be read is not replaced, as that would lose them unseen.
  QByteArray data;
  switch (ReadSetupFile(AFileName, data)) {
    case TReadResult::Unreadable:
      throw EYnkError(QStringLiteral("The settings file \"%1\" cannot be read, so it is not "
                                     "replaced.")
                          .arg(shown));
    case TReadResult::TooLarge:
      throw EYnkError(QStringLiteral("The settings file \"%1\" is larger than %2 and cannot be "
                                     "read, so it is not replaced.")
                          .arg(shown, MiB(SetupFileMaxSize)));
    default:
      break;
  }
  TIniFile ini(std::move(data));
  TSetupWriter writer{ini};
  SetupExchange(writer, ASetup);
  // A file the next start would refuse to read is never written.
  if (ini.Data().size() > SetupFileMaxSize)
    throw EYnkError(QStringLiteral("The settings file \"%1\" was not saved: with the new values "
                                   "it would be larger than %2, which the program cannot read "
                                   "back. The file stays as it was; remove what is not needed "
                                   "from it.")
                        .arg(shown, MiB(SetupFileMaxSize)));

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
