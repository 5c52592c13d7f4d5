// The in-place key/value file: reading rules, edits that keep everything else, value parsers.
#include <gtest/gtest.h>

#include <QLocale>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <map>
#include <random>

#include "SettingsTestUtil.h"
#include "settings/IniFile.h"

namespace {

QByteArray Edit(const QByteArray& AText, const std::vector<std::array<const char*, 3>>& AWrites) {
  TIniFile ini(AText);
  for (const auto& w : AWrites)
    ini.WriteString(QString::fromUtf8(w[0]), QString::fromUtf8(w[1]), QString::fromUtf8(w[2]));
  return ini.Data();
}

}  // namespace

TEST(IniFile, ReadingRules) {
  const QByteArray text =
      "\xEF\xBB\xBF[Pen]\n"
      "loose=ignored\n"  // belongs to [Pen]: the BOM does not hide the header
      "  Color0 =  FF112233  \n"
      "COLOR0=duplicate\n"
      ";Width0=5\n"
      "#Width1=6\n"
      "Width2=\"7\"\n"
      "Width3='8'\n"
      "Width4=\"9'\n"
      "=no name\n"
      "just text\n"
      "Empty=\n"
      "[ Desktop ]\r\n"
      "RecRect=1\r\n"
      "[Broken\n"
      "ModeKey=4\n"
      "[pen]\n"
      "Width5=10\n"
      "Color0=second section\n";
  const TIniFile ini(text);
  struct Case {
    const char* section = nullptr;
    const char* key = nullptr;
    // No value means the key must not be found; an empty string means it is found with nothing
    // after the '='.
    std::optional<const char*> value;
  };
  const Case cases[] = {
      {"Pen", "loose", "ignored"},
      {"PEN", "color0", "FF112233"},  // names without regard to case, first occurrence
      {"Pen", "Width0", std::nullopt},
      {"Pen", "Width1", std::nullopt},
      {"Pen", "Width2", "7"},
      {"Pen", "Width3", "8"},
      {"Pen", "Width4", "\"9'"},
      {"Pen", "just text", std::nullopt},
      {"Pen", "Empty", ""},
      {"Desktop", "RecRect", "1"},
      {"Desktop", "ModeKey", "4"},      // a header without ']' opens nothing
      {"Pen", "Width5", std::nullopt},  // a repeated section is not read
      {"Other", "Width5", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<QString> v = ini.Value(QString::fromUtf8(c.section), c.key);
    // Fatal because the comparison below dereferences c.value, which must be set exactly when v
    // is.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.section << "/" << c.key;
    if (v) {
      EXPECT_EQ(*v, QString::fromUtf8(*c.value)) << c.section << "/" << c.key;
    }
  }
  // Keys above the first header belong to no section, not to the one that follows.
  EXPECT_FALSE(TIniFile("Color0=1\n[Pen]\n").ValueExists("Pen", "Color0"));
}

TEST(IniFile, EditsKeepEverythingElse) {
  const QByteArray before =
      "; Setup of the annotation tool\n"
      "\n"
      "[Pen]\n"
      "Color0 = FF000000   ; not a comment: part of the value\n"
      "color1=FF111111\n"
      "Foreign=keep me\n"
      "a line without equals\n"
      "\n"
      "; about the next section\n"
      "[Other]\n"
      "Color0=12345678\n"
      "[Empty]\n"
      "; the end, without a line break";
  // Shows where new text goes: Width0 lands after Foreign, the last key line of [Pen], and ahead
  // of the line without equals; Key lands right under the header of the section without keys;
  // [New] is appended after a blank line, once the last line has got its break. Replacing Color0
  // keeps the blanks around '=' but drops the whole old value, the part after ';' included.
  const QByteArray after = Edit(before, {{"pen", "COLOR1", "FFABCDEF"},
                                         {"Pen", "Width0", "3"},
                                         {"Empty", "Key", "v"},
                                         {"New", "First", "1"},
                                         {"New", "Second", "2"},
                                         {"Pen", "Color0", "FF222222"}});
  EXPECT_EQ(after.toStdString(),
            "; Setup of the annotation tool\n"
            "\n"
            "[Pen]\n"
            "Color0 = FF222222\n"
            "color1=FFABCDEF\n"
            "Foreign=keep me\n"
            "Width0=3\n"
            "a line without equals\n"
            "\n"
            "; about the next section\n"
            "[Other]\n"
            "Color0=12345678\n"
            "[Empty]\n"
            "Key=v\n"
            "; the end, without a line break\n"
            "\n"
            "[New]\n"
            "First=1\n"
            "Second=2\n");
}

TEST(IniFile, EditsOfSpecialShapes) {
  struct Case {
    const char* name;
    QByteArray before;
    QByteArray after;
  };
  // Each text gets the same write of Color0=X to [Pen]. An added line takes the line ending the
  // file uses, CRLF or LF, and with duplicates the first key or the first section is the one
  // changed, which is also the one a read finds.
  const Case cases[] = {
      {"empty file", "", "[Pen]\nColor0=X\n"},
      {"CRLF lines stay CRLF", "[Pen]\r\nColor0=A\r\nWidth0=1\r\n",
       "[Pen]\r\nColor0=X\r\nWidth0=1\r\n"},
      {"CRLF file gets CRLF keys", "[Pen]\r\nWidth0=1\r\n", "[Pen]\r\nWidth0=1\r\nColor0=X\r\n"},
      {"header as last line without break", "[Pen]", "[Pen]\nColor0=X\n"},
      {"quoted value replaced whole", "[Pen]\nColor0=\"A\"\n", "[Pen]\nColor0=X\n"},
      {"empty value filled", "[Pen]\nColor0=\nNext=1\n", "[Pen]\nColor0=X\nNext=1\n"},
      {"first of duplicate keys", "[Pen]\nColor0=A\nColor0=B\n", "[Pen]\nColor0=X\nColor0=B\n"},
      {"first of duplicate sections", "[Pen]\nA=1\n[Pen]\nColor0=B\n",
       "[Pen]\nA=1\nColor0=X\n[Pen]\nColor0=B\n"},
      {"keys above any section are not the section's", "Color0=A\n",
       "Color0=A\n\n[Pen]\nColor0=X\n"},
      {"BOM kept", "\xEF\xBB\xBF[Pen]\nColor0=A\n", "\xEF\xBB\xBF[Pen]\nColor0=X\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Edit(c.before, {{"Pen", "Color0", "X"}}).toStdString(), c.after.toStdString())
        << c.name;

  // A value cannot add lines to the file.
  TIniFile ini;
  // Each line break character becomes one blank: \n gives one and \r\n gives two, so [Evil] stays
  // inside the value and opens no section.
  ini.WriteString("Pen", "Color0", "A\nB\r\n[Evil]");
  EXPECT_EQ(ini.Data().toStdString(), "[Pen]\nColor0=A B  [Evil]\n");
}

// Found by the INI fuzzer: a value written with blanks around it read back with them from the
// edited object but without them from its text.
TEST(IniFile, ValuesWrittenWithBlanksReadAsTheirText) {
  // The three texts take the write down different paths: section and key are both added, the key
  // is replaced on the last line, and it is replaced with another key behind it.
  for (const char* text : {"", "[S]\nk=1\n", "[S]\nk=1\nnext=2\n"}) {
    TIniFile ini{QByteArray(text)};
    // Blanks at the ends go, the tab and \v included, while the one between the digits stays.
    ini.WriteString("S", "k", " \t 1 1 \v");
    ini.WriteString("S", "new", "  ");
    const TIniFile fresh(ini.Data());
    EXPECT_EQ(ini.Value("S", "k"), "1 1") << text;
    EXPECT_EQ(fresh.Value("S", "k"), "1 1") << text;
    EXPECT_EQ(ini.Value("S", "new"), "") << text;
    EXPECT_EQ(fresh.Value("S", "new"), "") << text;
    EXPECT_EQ(ini.Value("S", "next"), fresh.Value("S", "next")) << text;
  }
}

// Found with the INI fuzzer's edge values: the largest floats, written with 15 digits, read
// back as the default.
TEST(IniFile, FloatsAtTheEndsOfTheRangeReadBack) {
  for (const char* localeName : {"en_US", "de_DE"}) {
    const TDefaultLocale scoped{QLocale(QString::fromLatin1(localeName))};
    for (float f : {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, std::nextafter(FLT_MAX, 0.0f)}) {
      TIniFile ini;
      // 15 digits turn FLT_MAX, 3.4028234663852886e38, into 3.40282346638529e38, a little above
      // it, so the range has to be judged after rounding to float and not on the text's exact
      // value.
      ini.WriteFloat("S", "k", f);
      EXPECT_EQ(ini.ReadFloat("S", "k", 1.0f), f) << localeName << " " << f;
    }
    // Beyond what rounds to FLT_MAX stays out of range.
    const QChar point = QLocale().decimalPoint().at(0);
    // Halfway from FLT_MAX to the next step, 2^128, is about 3.402823568e38; 3.40282357e38 lies
    // beyond it and no longer rounds down to FLT_MAX.
    EXPECT_EQ(TIniFile::ParseFloat(QStringLiteral("3") + point + "40282357e38"), std::nullopt);
  }
}

TEST(IniFile, ParseInteger) {
  struct Case {
    const char* text = nullptr;
    std::optional<int32_t> value;
  };
  // Hex digits fill 32 bits and are taken as two's complement, so $FFFFFFFF is -1 and $80000000 is
  // INT32_MIN, whereas decimal text must fit the signed range and 2147483648 is refused. A sign
  // may stand before the prefix, as in -$10 for -16, but not after it.
  const Case cases[] = {
      {"12", 12},
      {"-1", -1},
      {"+7", 7},
      {"007", 7},
      {"$1F", 31},
      {"$ff", 255},
      {"0x1", 1},
      {"0X1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"yes", std::nullopt},
      {"1.5", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"$$1", std::nullopt},
      {"0x-1", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // Arabic-Indic digit three: digits are ASCII only
  };
  for (const Case& c : cases)
    EXPECT_EQ(TIniFile::ParseInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(IniFile, FloatsUseTheRegionalSeparator) {
  for (const char* localeName : {"en_US", "de_DE"}) {
    const TDefaultLocale scoped{QLocale(QString::fromLatin1(localeName))};
    const QChar point = QLocale().decimalPoint().at(0);
    const QChar other = point == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    // Lets the numbers be written once with '.', then turns that into the region's separator: 22.5
    // becomes 22,5 under de_DE.
    const auto withPoint = [&](QString s) { return s.replace(QLatin1Char('.'), point); };
    SCOPED_TRACE(localeName);

    EXPECT_EQ(TIniFile::FormatFloat(3.0f), "3");
    EXPECT_EQ(TIniFile::FormatFloat(22.5f), withPoint("22.5"));
    // The float nearest to 12.345 is not exactly 12.345; 15 significant digits show the
    // difference, and the parse below returns the same float.
    EXPECT_EQ(TIniFile::FormatFloat(12.345f), withPoint("12.3450002670288"));
    EXPECT_EQ(TIniFile::FormatFloat(123456.5f), withPoint("123456.5"));  // no group separator
    EXPECT_EQ(TIniFile::FormatFloat(-0.25f), withPoint("-0.25"));

    EXPECT_EQ(TIniFile::ParseFloat(withPoint("22.5")), 22.5f);
    EXPECT_EQ(TIniFile::ParseFloat(withPoint("12.3450002670288")), 12.345f);
    EXPECT_EQ(TIniFile::ParseFloat("40"), 40.0f);
    EXPECT_EQ(TIniFile::ParseFloat("1e3"), 1000.0f);
    // The other region's separator reads too; group separators never do.
    EXPECT_EQ(TIniFile::ParseFloat(QStringLiteral("22") + other + "5"), 22.5f);
    // A lone separator is a decimal one even before three digits: under en_US, 22,500 is 22.5 and
    // not 22500.
    EXPECT_EQ(TIniFile::ParseFloat(QStringLiteral("22") + other + "500"), 22.5f);
    EXPECT_EQ(TIniFile::ParseFloat(QStringLiteral("-0") + other + "25e1"), -2.5f);
    // 1e39 is above the float range, and a second separator, equal or different, makes the text
    // invalid, so 1,234.5 is refused rather than read as 1234.5.
    for (const char* bad : {"", " ", "abc", "inf", "-inf", "nan", "1e39", "-1e39", "3x", "1,234.5",
                            "1.234,5", "1.2.3", "1,2,3", ",", "."})
      EXPECT_EQ(TIniFile::ParseFloat(QString::fromLatin1(bad)), std::nullopt) << bad;
  }
}

// Whatever the bytes, a parse finishes; after any run of writes the edited file reads the
// same as a fresh parse of its text, and every key reads as last written.
TEST(IniFile, RandomBytesAndEdits) {
  // The fixed seed repeats the same draws on each run, so a failing round can be reproduced by its
  // number.
  std::mt19937 rng(20240611);
  // The NUL in the middle is one of the characters to draw, so the length comes from sizeof: minus
  // 2 gives the index of the last one before the closing NUL.
  const char alphabet[] = "[]=\n\r;# PenColr0\"'\0\xEF\xBB\xBF";
  const QString sections[] = {"Pen", "pen", "New", "Desktop"};
  const QString keys[] = {"Color0", "COLOR0", "Width", "k", "Long"};
  const QString values[] = {"", "1", "FF010203", "a much longer value than before", "\"q\""};
  auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng)];
  };
  for (int round = 0; round < 300; ++round) {
    const int size = std::uniform_int_distribution<int>(0, 3000)(rng);
    QByteArray data(size, '\0');
    const bool structured = round % 2 == 0;
    for (char& c : data) {
      c = structured ? alphabet[std::uniform_int_distribution<size_t>(0, sizeof alphabet - 2)(rng)]
                     : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
    TIniFile ini(data);
    std::map<std::pair<QString, QString>, QString> written;
    for (int w = 0; w < 12; ++w) {
      const QString section = pick(sections);
      const QString key = pick(keys);
      const QString value = pick(values);
      ini.WriteString(section, key, value);
      // Lower-cased names make spellings share one map entry, and a later write replaces an
      // earlier one, as it does in the file.
      written[{section.toLower(), key.toLower()}] = value;
    }
    const TIniFile fresh(ini.Data());
    for (const QString& section : sections) {
      for (const QString& key : keys) {
        const std::optional<QString> v = ini.Value(section, key);
        // Checked for unwritten keys too: what the random bytes hold by chance must read the same
        // from both objects.
        ASSERT_EQ(v, fresh.Value(section, key)) << "round " << round;
        const auto it = written.find({section.toLower(), key.toLower()});
        if (it == written.end()) continue;
        // A written value in quotes reads without them.
        QString expected = it->second;
        if (expected.size() >= 2 && expected.startsWith('"') && expected.endsWith('"'))
          expected = expected.mid(1, expected.size() - 2);
        EXPECT_EQ(v, expected) << "round " << round;
      }
    }
  }
}
