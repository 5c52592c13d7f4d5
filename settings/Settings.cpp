/*
 * Loads the setup from its ini file and saves it back, and converts mode shortcuts between key
 * codes and text. Both directions walk the same table of rows through SetupExchange, once with a
 * reader and once with a writer, so a setting is described in one place. Loading overlays the file
 * on the values already in the setup, moves a file it cannot use out of the way, and then brings
 * all rows within their limits. Saving edits the existing text in memory and replaces the file
 * only when the whole new text has been written.
 */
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
#include "settings/SettingRows.h"

// A negative StockIndex marks a kind without an index of its own; it is stored under the index of
// KindIndexFallback, so it does not come back as itself.
int KindToIndex(TYnkType AKind) {
  const int index = KindTraits(AKind).StockIndex;
  return index >= 0 ? index : KindTraits(KindIndexFallback).StockIndex;
}

// Accepts any integer a file may hold, but the two ends differ: -1 gives the first entry of the
// table, while KindIndexCount or more gives KindIndexFallback.
TYnkType IndexToKind(int AIndex) {
  if (AIndex < 0) return KindIndexTable.front();
  if (AIndex >= KindIndexCount) return KindIndexFallback;
  return KindIndexTable[static_cast<size_t>(AIndex)];
}

// A missing key or text that does not parse leaves ACurrent in place, so a damaged entry costs
// only its own value.
TAlphaColor ReadColorValue(const TIniFile& AIni, const QString& ASection, const QString& AKey,
                           TAlphaColor ACurrent) {
  const std::optional<QString> text = AIni.Value(ASection, AKey);
  if (!text) return ACurrent;
  // The stored digits carry no prefix; a prefix of the file's own ("$" or "0x") is not a
  // colour, so only bare hex digits reach the parser.
  const std::optional<int32_t> v = TIniFile::ParseInteger(QLatin1Char('$') + *text);
  // ParseInteger returns a signed 32-bit number, in which a colour such as FF000000 can only
  // appear as a negative one; the cast to the unsigned type restores the same bits.
  return v ? static_cast<TAlphaColor>(*v) : ACurrent;
}

// Writes eight upper-case hex digits, padded with zeros, so FF00A0 is stored as 00FF00A0. No
// prefix may be added, because ReadColorValue puts its own in front before parsing.
void WriteColorValue(TIniFile& AIni, const QString& ASection, const QString& AKey,
                     TAlphaColor AColor) {
  AIni.WriteString(ASection, AKey,
                   QStringLiteral("%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper());
}

namespace {

// Declared early because LoadSetup needs it to explain a refused shortcut, while the definition
// stands further down beside the other shortcut rules.
int32_t ShortcutOfText(const QString& AText);

// Tests the number before the cast, so the enum receives only 0 to 4; -1 and 5 both become Solid.
TStrokeDash ValidDash(int32_t ADash) {
  return (ADash < 0 || ADash > 4) ? TStrokeDash::Solid : static_cast<TStrokeDash>(ADash);
}

// Reading and writing walk the keys through the rows (SetupExchange), so both keep one order.
struct TSetupReader {
  // Only a reference, so the ini object must outlive the reader.
  const TIniFile& Ini;
  // Each case binds a reference to the field and passes its present value as the default. A key
  // missing from the file therefore keeps what the caller put into ASetup.
  void Value(const TSettingRow& ARow, int AIndex, TSetup& ASetup) const {
    const QString s = QString::fromLatin1(QByteArrayView(ARow.Section));
    const QString k = SettingKey(ARow, AIndex);
    const auto i = static_cast<size_t>(AIndex);
    switch (ARow.Type) {
      case TSettingType::Color: {
        TAlphaColor& v = std::get<TSettingField<TAlphaColor>>(ARow.Field)(ASetup, i);
        v = ReadColorValue(Ini, s, k, v);
        break;
      }
      case TSettingType::Float: {
        float& v = std::get<TSettingField<float>>(ARow.Field)(ASetup, i);
        v = Ini.ReadFloat(s, k, v);
        break;
      }
      case TSettingType::Integer: {
        int32_t& v = std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i);
        v = Ini.ReadInteger(s, k, v);
        break;
      }
      case TSettingType::Bool: {
        bool& v = std::get<TSettingField<bool>>(ARow.Field)(ASetup, i);
        v = Ini.ReadBool(s, k, v);
        break;
      }
      case TSettingType::Kind: {
        TYnkType& v = std::get<TSettingField<TYnkType>>(ARow.Field)(ASetup, i);
        // The default makes the round trip through the index as well, so a present kind without a
        // StockIndex is replaced even when the key is missing.
        v = IndexToKind(Ini.ReadInteger(s, k, KindToIndex(v)));
        break;
      }
      case TSettingType::Dash: {
        TStrokeDash& v = std::get<TSettingField<TStrokeDash>>(ARow.Field)(ASetup, i);
        v = ValidDash(Ini.ReadInteger(s, k, static_cast<int32_t>(v)));
        break;
      }
      case TSettingType::Shortcut: {
        int32_t& v = std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i);
        // The default is turned into text and parsed again, so stored and default shortcuts pass
        // the same rules; unusable text gives 0.
        v = ModeShortcutFromText(Ini.ReadString(s, k, ModeShortcutText(v)));
        break;
      }
    }
  }
};

// Has the same Value signature as TSetupReader, so SetupExchange takes either. ASetup is not const
// only because the rows' accessors need a mutable TSetup; the writer just reads from it.
struct TSetupWriter {
  TIniFile& Ini;
  void Value(const TSettingRow& ARow, int AIndex, TSetup& ASetup) const {
    const QString s = QString::fromLatin1(QByteArrayView(ARow.Section));
    const QString k = SettingKey(ARow, AIndex);
    const auto i = static_cast<size_t>(AIndex);
    switch (ARow.Type) {
      case TSettingType::Color:
        WriteColorValue(Ini, s, k, std::get<TSettingField<TAlphaColor>>(ARow.Field)(ASetup, i));
        break;
      case TSettingType::Float:
        Ini.WriteFloat(s, k, std::get<TSettingField<float>>(ARow.Field)(ASetup, i));
        break;
      case TSettingType::Integer:
        Ini.WriteInteger(s, k, std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i));
        break;
      case TSettingType::Bool:
        Ini.WriteBool(s, k, std::get<TSettingField<bool>>(ARow.Field)(ASetup, i));
        break;
      case TSettingType::Kind:
        // Stores the kind's index, not its enum value, to match the IndexToKind call in the
        // reader.
        Ini.WriteInteger(s, k,
                         KindToIndex(std::get<TSettingField<TYnkType>>(ARow.Field)(ASetup, i)));
        break;
      case TSettingType::Dash:
        Ini.WriteInteger(
            s, k,
            static_cast<int32_t>(std::get<TSettingField<TStrokeDash>>(ARow.Field)(ASetup, i)));
        break;
      case TSettingType::Shortcut: {
        const int32_t v = std::get<TSettingField<int32_t>>(ARow.Field)(ASetup, i);
        // A file from before the shortcut existed stays as it was while there is none.
        if (v == 0 && !Ini.Value(s, k).has_value()) break;
        // When the key exists, a shortcut of 0 is written as empty text, which overwrites the old
        // entry and reads back as none.
        Ini.WriteString(s, k, ModeShortcutText(v));
        break;
      }
    }
  }
};

// The order in which a new file receives its keys: the rows' order, a group's rows index by
// index.
template <typename TIo>
void SetupExchange(const TIo& AIo, TSetup& ASetup) {
  // Group 2 shows the order: Type0, Color0, Width0, Dash0, then Type1 and so on, which keeps the
  // keys of one stocked pen together in a new file.
  const std::span<const TSettingRow> rows = SettingRows();
  for (size_t r = 0; r < rows.size();) {
    size_t end = r + 1;
    // Rows without a group all carry 0, so without this test neighbouring ones would be merged
    // into one group.
    if (rows[r].Group > 0)
      while (end < rows.size() && rows[end].Group == rows[r].Group) ++end;
    // The first row's Keys() stands for the whole group, which RowsConsistent backs by comparing
    // the counts.
    for (int i = 0; i < rows[r].Keys(); ++i)
      for (size_t k = r; k < end; ++k) AIo.Value(rows[k], i, ASetup);
    r = end;
  }
}

// Missing is kept apart from Unreadable because saving may create a missing file but must not
// replace one it could not read.
enum class TReadResult { Ok, Missing, Unreadable, TooLarge };

// Reads at most SetupFileMaxSize bytes; anything that is not a regular file (a folder, a
// pipe, a device) is never opened, so a read can neither block nor run without end.
TReadResult ReadSetupFile(const QString& AFileName, QByteArray& AData, QString* ACause = nullptr) {
  // Clearing first means that each result other than Ok leaves AData empty; SaveSetup builds a new
  // file from that empty text when the file is missing.
  AData.clear();
  const QFileInfo info(AFileName);
  const auto fail = [ACause](const QString& ACauseText) {
    if (ACause != nullptr) *ACause = ACauseText;
    return TReadResult::Unreadable;
  };
  // QFileInfo follows links, so a link whose target is gone counts as missing.
  if (!info.exists()) return TReadResult::Missing;
  if (info.isDir()) return fail(QStringLiteral("it is a folder"));
  if (!info.isFile()) return fail(QStringLiteral("it is not a regular file"));
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  // Asking for one byte more than allowed reveals an oversized file without trusting a size taken
  // earlier: exactly the maximum passes, one byte more is TooLarge.
  AData = file.read(SetupFileMaxSize + 1);
  // A read that breaks off may still have returned some bytes. Parsing those would look like a
  // file with missing keys, so they are dropped.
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

// Whole-number division rounds down: 1572864 bytes, one and a half MiB, shows as 1 MiB.
QString MiB(qint64 ABytes) {
  return QStringLiteral("%1 MiB").arg(ABytes / (qint64{1024} * 1024));
}

// Encodes the name as Qt does for its own file calls, so that both libraries address the same
// entry.
std::filesystem::path FsPath(const QString& AFileName) {
  return std::filesystem::path(QFile::encodeName(AFileName).toStdString());
}

// Renames AFileName to AFileName + "." + ATag + "-<local time>" (with "-2", "-3" ... when
// that exists). The entry itself moves, whatever it is: a folder, a pipe, a link. Empty when
// the rename fails.
QString MoveAside(const QString& AFileName, const QString& ATag) {
  const QString base = AFileName + QLatin1Char('.') + ATag + QLatin1Char('-') +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // Tries the plain name, then the suffixes -2 to -99. If all are taken, the result is empty, just
  // as after a failed rename.
  for (int n = 1; n < 100; ++n) {
    const QString target = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
    // symlink_status looks at the link itself, so a dangling link also counts as a taken name. A
    // status that cannot be determined is treated as taken too.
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

}  // namespace

// The folder carries the executable's base name, so a renamed program uses settings of its own.
// cleanPath drops a trailing slash, which is why one is added afterwards; SetupFileName appends to
// it directly.
QString SetupFolder() {
  QString program;
  // applicationFilePath needs an application object; without one the fixed name below is used.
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

// Starts from a default TSetup and drops the load report; a caller that wants to show its message
// uses the overload that returns it.
TSetup LoadSetup(const QString& AFileName) {
  TSetup setup;
  LoadSetup(setup, AFileName);
  return setup;
}

// ASetup must hold the wanted defaults on entry, since only keys found in the file replace them.
// Failures are returned in the report, not thrown, so the program can start whatever state the
// file is in.
TSetupLoadReport LoadSetup(TSetup& ASetup, const QString& AFileName) {
  TSetupLoadReport report;
  // A folder that cannot be made only means there is nothing to read yet.
  QDir().mkpath(QFileInfo(AFileName).absolutePath());
  report.TemporariesRemoved = SetupTemporariesRemove(AFileName);
  QByteArray data;
  switch (ReadSetupFile(AFileName, data, &report.Cause)) {
    case TReadResult::Ok: {
      report.File = TSetupLoadReport::TFile::Read;
      // Takes over the bytes and must live as long as the reader, which only refers to it.
      const TIniFile ini(std::move(data));
      TSetupReader reader{ini};
      SetupExchange(reader, ASetup);
      // Read as no shortcut; the file keeps its text.
      if (const auto text = ini.Value(QStringLiteral("Desktop"), QStringLiteral("ModeShortcut")))
        report.ShortcutRefused = ModeShortcutRefusal(ShortcutOfText(*text));
      break;
    }
    // A missing file is a normal first start: nothing is moved aside and Message stays empty.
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
  // Runs after every outcome, so values that came from the caller and not from the file are
  // repaired as well.
  CheckSetup(ASetup);
  return report;
}

int SetupTemporariesRemove(const QString& AFileName) {
  const QFileInfo target(AFileName);
  const QDir folder = target.absoluteDir();
  static const QString pattern = QStringLiteral("^%1\\.[A-Za-z0-9]{6}$");
  // Escaping makes the dot in the file name match only a dot.
  const QRegularExpression temporary(pattern.arg(QRegularExpression::escape(target.fileName())));
  // A file changed within the last minute may belong to a save still running in another process,
  // so it is left for a later start.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
  int removed = 0;
  for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    // isFile follows links, so links are ruled out separately.
    if (f.isSymLink() || !f.isFile() || !temporary.match(f.fileName()).hasMatch()) continue;
    if (f.lastModified().toUTC() > before) continue;
    if (QFile::remove(f.absoluteFilePath())) ++removed;
  }
  return removed;
}

// An empty result means there is nothing to tell the user. File problems come first; a refused
// shortcut is mentioned only when the file itself was read, and returns at once because nothing
// was moved.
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
  else if (!ShortcutRefused.isEmpty())
    return QStringLiteral("The settings file \"%1\" names a mode shortcut that is not used. ")
               .arg(shown) +
           ShortcutRefused +
           QStringLiteral(
               " The file is left as it is; choose another shortcut in the setup "
               "dialog.");
  else
    return {};
  // An empty KeptAs after a file problem means that MoveAside failed, so the text must not promise
  // a new settings file.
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

namespace {

// One key other than a modifier, with modifiers only from Shift, Ctrl, Alt, Super and the
// keypad flag.
bool ModeShortcutWellFormed(int32_t AShortcut) {
  const QKeyCombination c = QKeyCombination::fromCombined(AShortcut);
  // Modifier and lock keys alone are refused, since a shortcut needs a key that the modifiers
  // accompany.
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
      return false;
    default:
      // Key 0 means no key at all. Masking out the five allowed modifiers must leave nothing, so a
      // combination with any other modifier bit is refused.
      return c.key() != 0 &&
             (c.keyboardModifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                        Qt::MetaModifier | Qt::KeypadModifier)) == 0;
  }
}

// The one combination of AText when it is well formed, else 0.
int32_t ShortcutOfText(const QString& AText) {
  const QKeySequence seq = QKeySequence::fromString(AText.trimmed(), QKeySequence::PortableText);
  // Empty text has a count of 0 and a sequence such as Ctrl+K, Ctrl+C has 2; neither is a single
  // combination.
  if (seq.count() != 1) return 0;
  const int32_t combined = seq[0].toCombined();
  // Checks only the form. A plain letter still gives its code, which lets LoadSetup tell the user
  // why it was refused, whereas malformed text gives 0 and no message.
  return ModeShortcutWellFormed(combined) ? combined : 0;
}

}  // namespace

// Shift and the keypad flag do not count as protection: Shift+A and F5 are refused, while Ctrl+A,
// F13 and Pause pass.
bool ModeShortcutMayBeHeld(int32_t AShortcut) {
  if (AShortcut == 0) return true;
  const QKeyCombination c = QKeyCombination::fromCombined(AShortcut);
  if ((c.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
    return true;
  const int key = c.key();
  // Relies on Qt numbering the function keys consecutively.
  if (key >= Qt::Key_F13 && key <= Qt::Key_F24) return true;
  switch (key) {
    case Qt::Key_Pause:
    case Qt::Key_ScrollLock:
    case Qt::Key_Menu:
    case Qt::Key_VolumeDown:
    case Qt::Key_VolumeMute:
    case Qt::Key_VolumeUp:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaStop:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaNext:
    case Qt::Key_MediaRecord:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
      return true;
    default:
      return false;
  }
}

// An empty result means the shortcut is acceptable. The name uses NativeText because it is shown
// to the user, not stored.
QString ModeShortcutRefusal(int32_t AShortcut) {
  if (ModeShortcutMayBeHeld(AShortcut)) return {};
  const QString name =
      QKeySequence(QKeyCombination::fromCombined(AShortcut)).toString(QKeySequence::NativeText);
  return QStringLiteral(
             "\"%1\" cannot be the mode shortcut: while Ynkora Desktop runs, no other program "
             "would receive it, so it could not be typed anywhere. A mode shortcut carries Ctrl, "
             "Alt or Super, or is a key no program types with (F13 to F24, Pause, Scroll Lock, "
             "Menu or a media key).")
      .arg(name);
}

bool ModeShortcutValid(int32_t AShortcut) {
  // Zero has to be accepted first, because ModeShortcutWellFormed refuses a code without a key.
  if (AShortcut == 0) return true;
  return ModeShortcutWellFormed(AShortcut) && ModeShortcutMayBeHeld(AShortcut);
}

int32_t ModeShortcutFromText(const QString& AText) {
  const int32_t combined = ShortcutOfText(AText);
  // ShortcutOfText has already tested the form, so only the second rule remains; either failure
  // gives 0.
  return ModeShortcutMayBeHeld(combined) ? combined : 0;
}

QString ModeShortcutText(int32_t AShortcut) {
  // An invalid code gives empty text, so it cannot reach the file. Zero needs its own test because
  // ModeShortcutValid accepts it.
  if (AShortcut == 0 || !ModeShortcutValid(AShortcut)) return {};
  // PortableText does not depend on the user's language or platform, and it is the format
  // ShortcutOfText parses.
  return QKeySequence(QKeyCombination::fromCombined(AShortcut))
      .toString(QKeySequence::PortableText);
}

void CheckSetup(TSetup& ASetup) {
  // The monitor check needs a real count, so the list is filled here if nobody has done so yet.
  if (MonitorRects().empty()) MonitorsEnum();
  CheckSetup(ASetup, MonitorCount());
}

void CheckSetup(TSetup& ASetup, int AMonitorCount) {
  // Goes row by row, not pen by pen, so all stocked kinds are repaired before the first stocked
  // colour is checked against its kind.
  for (const TSettingRow& row : SettingRows())
    for (int i = 0; i < row.Keys(); ++i) SettingCheck(row, ASetup, i, AMonitorCount);
  // Not stored: the colour list's last entry stands for the rainbow kinds.
  ASetup.PenColors[PenColorCount - 1] = RainbowColor;
}

void SaveSetup(const TSetup& ASetup) {
  SaveSetup(ASetup, SetupFileName());
}

// Reports each failure by throwing EYnkError, and the old file stays in place until commit
// succeeds. CheckSetup is not run here; out-of-range numbers are repaired at the next load.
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
    // Ok and Missing both continue: one with the existing text, the other with empty data that
    // becomes a new file.
    default:
      break;
  }
  TIniFile ini(std::move(data));
  TSetupWriter writer{ini};
  // The rows' fields give references; a copy keeps the caller's values out of reach.
  TSetup values = ASetup;
  // Changes only the text held in memory; nothing has reached the disk yet.
  SetupExchange(writer, values);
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
  // write returns -1 on an error and a smaller count when only part was accepted, so comparing
  // with the full size catches both.
  if (written != ini.Data().size()) {
    const QString reason =
        written < 0 ? file.errorString()
                    : QStringLiteral("only %1 of %2 bytes were accepted (is the disk full?)")
                          .arg(written)
                          .arg(ini.Data().size());
    // Discards the temporary, so the incomplete text cannot replace the old file.
    file.cancelWriting();
    throw EYnkError(
        QStringLiteral("The settings file \"%1\" cannot be written: %2").arg(shown, reason));
  }
  // Only commit puts the finished temporary in the place of the old file, so its failure has to be
  // reported like a failed write.
  if (!file.commit())
    throw EYnkError(QStringLiteral("The settings file \"%1\" cannot be written: %2")
                        .arg(shown, file.errorString()));
}
