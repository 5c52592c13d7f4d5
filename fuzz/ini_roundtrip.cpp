// TIniFile against arbitrary text and arbitrary writes.
//
// The input is a file's text, optionally followed by a NUL byte and a script of writes (read
// with FuzzedDataProvider). Without a script, every key found in the text is written again
// with another value and a key is added to a new section. Checks:
// - read and not written, the text comes back byte for byte (a last line gets its break);
// - after the writes, every written key reads back what was written as the reading rules
//   make it (blanks trimmed, one pair of quotes removed, line breaks as blanks), both from the
//   edited object and from a fresh parse of its text, and the two agree on every key the text
//   names; keys that were not written keep their values;
// - typed writes (integers, Booleans, finite floats) read back exactly, under a locale with a
//   decimal point and one with a decimal comma.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "settings/IniFile.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray TrimBlanks(const QByteArray& AText) {
  qsizetype s = 0;
  qsizetype e = AText.size();
  while (s < e && IsBlank(AText[s])) ++s;
  while (e > s && IsBlank(AText[e - 1])) --e;
  return AText.mid(s, e - s);
}

// What a read gives for a value written as AValue.
QString AsRead(const QString& AValue) {
  QString v = AValue;
  v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  QByteArray bytes = TrimBlanks(v.toUtf8());
  if (bytes.size() >= 2 && (bytes[0] == '"' || bytes[0] == '\'') && bytes.back() == bytes[0])
    bytes = bytes.mid(1, bytes.size() - 2);
  return QString::fromUtf8(bytes);
}

// Section and key as the file matches them: trimmed, ASCII case folded.
using TName = std::pair<QByteArray, QByteArray>;
TName Folded(const QString& ASection, const QString& AKey) {
  return {ASection.trimmed().toUtf8().toLower(), AKey.trimmed().toUtf8().toLower()};
}

struct TProbe {
  QString Section;
  QString Key;
};

// Every (section, key) a line of the text names, found without TIniFile's parser. Only
// queries are made of them, so a name the file would not take as one does no harm.
std::vector<TProbe> ProbesOf(const QByteArray& AText) {
  std::vector<TProbe> probes;
  QString section;
  for (const QByteArray& raw : AText.split('\n')) {
    const QByteArray line = TrimBlanks(raw);
    if (line.startsWith('[')) {
      const qsizetype close = line.indexOf(']');
      if (close > 0) section = QString::fromUtf8(line.mid(1, close - 1));
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) probes.push_back({section, QString::fromUtf8(line.left(eq))});
  }
  return probes;
}

// A name that a write can use: one the file reads back as a section or key name.
bool WritableSection(const QString& AName) {
  const QByteArray b = AName.trimmed().toUtf8();
  return !b.contains(']') && !b.contains('\n') && !b.contains('\r');
}

bool WritableKey(const QString& AName) {
  const QByteArray b = AName.trimmed().toUtf8();
  return !b.isEmpty() && !b.contains('=') && !b.contains('\n') && !b.contains('\r') &&
         b[0] != '[' && b[0] != ';' && b[0] != '#';
}

QString MadeName(FuzzedDataProvider& AIn) {
  static const char kAlphabet[] = "AbcDEfgHxyz019 _.-";
  QString name;
  const size_t length = AIn.ConsumeIntegralInRange<size_t>(0, 12);
  for (size_t i = 0; i < length; ++i)
    name += QLatin1Char(kAlphabet[AIn.ConsumeIntegralInRange<size_t>(0, sizeof kAlphabet - 2)]);
  return name;
}

struct TState {
  TIniFile Ini;
  std::map<TName, QString> Written;  // the value each written key must read back as
  std::vector<TProbe> Probes;
};

void Written(TState& AState, const QString& ASection, const QString& AKey,
             const QString& AExpected) {
  AState.Written[Folded(ASection, AKey)] = AExpected;
  AState.Probes.push_back({ASection, AKey});
}

void WriteByScript(TState& AState, FuzzedDataProvider& AIn) {
  while (AIn.remaining_bytes() > 0) {
    const uint8_t op = AIn.ConsumeIntegral<uint8_t>();
    QString section;
    QString key;
    // Names of the text (any case) or made ones.
    if ((op & 0x10) != 0 && !AState.Probes.empty()) {
      const TProbe& p =
          AState.Probes[AIn.ConsumeIntegralInRange<size_t>(0, AState.Probes.size() - 1)];
      section = (op & 0x20) != 0 ? p.Section.toUpper() : p.Section;
      key = (op & 0x40) != 0 ? MadeName(AIn) : p.Key;
    } else {
      section = MadeName(AIn);
      key = MadeName(AIn);
    }
    if (!WritableSection(section) || !WritableKey(key)) continue;
    switch (op % 4) {
      case 0: {
        const QString value = QString::fromStdString(AIn.ConsumeRandomLengthString(64));
        AState.Ini.WriteString(section, key, value);
        Written(AState, section, key, AsRead(value));
        break;
      }
      case 1: {
        const int32_t value = AIn.ConsumeIntegral<int32_t>();
        AState.Ini.WriteInteger(section, key, value);
        FuzzCheck(AState.Ini.ReadInteger(section, key, value ^ 1) == value, "integer read back");
        Written(AState, section, key, AsRead(QString::number(value)));
        break;
      }
      case 2: {
        const bool value = AIn.ConsumeBool();
        AState.Ini.WriteBool(section, key, value);
        FuzzCheck(AState.Ini.ReadBool(section, key, !value) == value, "Boolean read back");
        Written(AState, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
        break;
      }
      default: {
        // The ends of the range as well as any bit pattern.
        static constexpr float kEdges[] = {FLT_MAX,      -FLT_MAX, FLT_MIN, -FLT_MIN,
                                           FLT_TRUE_MIN, 0.0f,     -0.0f,   FLT_EPSILON};
        float value = 0;
        if (AIn.ConsumeBool()) {
          value = kEdges[AIn.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
        } else {
          const uint32_t bits = AIn.ConsumeIntegral<uint32_t>();
          std::memcpy(&value, &bits, sizeof value);
        }
        if (!std::isfinite(value)) break;
        AState.Ini.WriteFloat(section, key, value);
        const float back = AState.Ini.ReadFloat(section, key, std::nanf(""));
        FuzzCheck(back == value, "float read back");
        Written(AState, section, key, AsRead(TIniFile::FormatFloat(value)));
        break;
      }
    }
  }
}

void WriteEveryKey(TState& AState) {
  const std::vector<TProbe> probes = AState.Probes;
  for (const TProbe& p : probes) {
    if (!WritableSection(p.Section) || !WritableKey(p.Key)) continue;
    const QString value =
        AState.Ini.Value(p.Section, p.Key).value_or(QString()) + QStringLiteral(" 1");
    AState.Ini.WriteString(p.Section, p.Key, value);
    Written(AState, p.Section, p.Key, AsRead(value));
  }
  AState.Ini.WriteString(QStringLiteral("Added"), QStringLiteral("Key"), QStringLiteral("v"));
  Written(AState, QStringLiteral("Added"), QStringLiteral("Key"), QStringLiteral("v"));
}

void Run(const QByteArray& AText, const uint8_t* AScript, size_t AScriptSize, bool AScripted) {
  const TIniFile original(AText);
  // A missing last line break is added in the style of the text's first one.
  QByteArray expected = AText;
  if (!expected.isEmpty() && !expected.endsWith('\n')) {
    const qsizetype first = AText.indexOf('\n');
    expected +=
        first > 0 && AText[first - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
  }
  FuzzCheck(original.Data() == expected, "unwritten text kept byte for byte");

  TState state{original, {}, ProbesOf(AText)};
  if (AScripted) {
    FuzzedDataProvider script(AScript, AScriptSize);
    WriteByScript(state, script);
  } else {
    WriteEveryKey(state);
  }

  const TIniFile reparsed(state.Ini.Data());
  FuzzCheck(reparsed.Data() == state.Ini.Data(), "written text parses to itself");
  for (const TProbe& p : state.Probes) {
    const std::optional<QString> live = state.Ini.Value(p.Section, p.Key);
    const std::optional<QString> again = reparsed.Value(p.Section, p.Key);
    FuzzCheck(live == again, "edited object and fresh parse agree");
    const auto w = state.Written.find(Folded(p.Section, p.Key));
    if (w != state.Written.end())
      FuzzCheck(again == w->second, "written value reads back");
    else
      FuzzCheck(again == original.Value(p.Section, p.Key), "unwritten key keeps its value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const void* nul = std::memchr(AData, 0, ASize);
  const size_t textSize =
      nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - AData) : ASize;
  const QByteArray text(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(textSize));
  const uint8_t* script = nul != nullptr ? AData + textSize + 1 : nullptr;
  const size_t scriptSize = nul != nullptr ? ASize - textSize - 1 : 0;
  static const QLocale locales[] = {QLocale(QLocale::C),
                                    QLocale(QLocale::German, QLocale::Germany)};
  for (const QLocale& locale : locales) {
    QLocale::setDefault(locale);
    Run(text, script, scriptSize, nul != nullptr);
  }
  return 0;
}
