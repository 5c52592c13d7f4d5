/*
 * Turns the program's arguments into a TCommandLine and prints the outcomes that end in a message.
 * CommandLineArguments decodes argv, CommandLineParse sorts the list into help, version, an error
 * or a list of requests, and CommandLineReport writes the text and gives the exit status. Parsing
 * itself prints nothing and carries out no action. The DesktopActions table feeds both the help
 * text and the parser, so a row added there shows up in both.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QMap>
#include <cstdio>

#include "platform/Services.h"

namespace {

const QString ProgramName = QStringLiteral("ynkora-desktop");

// Options QGuiApplication and QApplication take from the command line themselves.
struct TQtOption {
  const char* Name;
  bool HasValue;
};
constexpr TQtOption QtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
};

// "  name          text", the text wrapped to 79 columns under itself.
QString HelpRow(const QString& AName, const QString& AText) {
  // The text starts after 16 columns: two spaces and the name padded to 14. A name needs 13
  // characters or fewer to keep a gap, as --no-splash does with 11.
  constexpr qsizetype Indent = 16;
  constexpr qsizetype Width = 79;
  QString out = QStringLiteral("  ") + AName.leftJustified(Indent - 2);
  qsizetype column = Indent;
  for (const QString& word : AText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // At column 70 a word of 8 letters still fits, 70 + 1 + 8 being 79, and one of 9 moves to the
    // next line. The first word of a line is placed whatever its length, so a very long one leaves
    // no empty line before it.
    if (column > Indent && column + 1 + word.size() > Width) {
      out += QLatin1Char('\n') + QString(Indent, QLatin1Char(' '));
      column = Indent;
    } else if (column > Indent) {
      out += QLatin1Char(' ');
      ++column;
    }
    out += word;
    column += word.size();
  }
  return out + QLatin1Char('\n');
}

QString HelpText() {
  QString t;
  t += QStringLiteral("Usage: %1 [--no-splash] [ACTION...]\n\n").arg(ProgramName);
  t += QStringLiteral(
      "Draw over the screen. One program runs per display: started again without an\n"
      "action, it only says that it runs already. With actions, the running program\n"
      "carries them out in the order given, and this command returns when it has;\n"
      "when none runs, one starts and carries them out once it is up (--quit alone\n"
      "then does nothing).\n\n"
      "Actions:\n");
  for (const TDesktopActionRow& row : DesktopActions) {
    QString name = QStringLiteral("--") + QLatin1String(row.Option);
    if (row.Arg != TActionArg::None) name += QLatin1Char(' ') + QLatin1String(row.ValueName);
    t += HelpRow(name, QLatin1String(row.Help));
  }
  t += QStringLiteral("\nOther options:\n");
  t += HelpRow(QStringLiteral("--no-splash"),
               QStringLiteral("Start without the start-up picture, the overlay at once (a start "
                              "with an action never shows it)."));
  t += HelpRow(QStringLiteral("-h, --help"), QStringLiteral("Show this help and exit."));
  t += HelpRow(QStringLiteral("--version"), QStringLiteral("Show the version and exit."));
  t += HelpRow(QStringLiteral("-display D"),
               QStringLiteral("Use X display D. Qt's other options (-platform, -style, ...) "
                              "are passed on to Qt as well."));
  t += QStringLiteral(
      "\nExit status: 0 when every action was carried out, 1 when one failed (the\n"
      "message says why), 2 for a bad command line.\n"
      "The same actions are methods of the D-Bus interface\n"
      "org.example.YnkoraDesktop.Control on the session bus (see the documentation).\n");
  return t;
}

// Built afresh, so an error found halfway through the options returns none of the requests
// gathered before it.
TCommandLine Failed(const QString& AText) {
  TCommandLine out;
  out.Outcome = TCommandLine::TOutcome::Error;
  out.Text = AText;
  return out;
}

// A digit key, written as one plain digit.
bool StockKeyParse(const QString& AValue, int* AKey) {
  // The length is tested first: an empty value is refused before at(0) reads it, and so is 10, the
  // tenth pen being asked for as 0.
  if (AValue.size() != 1 || !AValue.at(0).isDigit()) return false;
  *AKey = AValue.at(0).digitValue();
  return *AKey >= 0 && *AKey <= 9;
}

}  // namespace

// Unknown options and missing values fail first, even beside --help; then help wins over version,
// and both win over a stray argument or a bad value. AArgs starts with the program name, which the
// parser skips.
TCommandLine CommandLineParse(const QStringList& AArgs, const QString& ACurrentDir,
                              const QString& ADisplayEnv) {
  QCommandLineParser parser;
  // Qt's options are single-dash words (-platform xcb).
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringLiteral("version"));
  const QCommandLineOption noSplash(QStringLiteral("no-splash"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(noSplash);
  QMap<QString, const TDesktopActionRow*> actions;
  for (const TDesktopActionRow& row : DesktopActions) {
    const QString name = QLatin1String(row.Option);
    if (row.Arg == TActionArg::None)
      parser.addOption(QCommandLineOption(name));
    else
      parser.addOption(QCommandLineOption(name, QString(), QLatin1String(row.ValueName)));
    actions.insert(name, &row);
  }
  // Declared so that the parser does not report them as unknown, and so that xcb in -platform xcb
  // is taken as a value and not as a stray argument.
  for (const TQtOption& o : QtOptions) {
    QCommandLineOption qt(QLatin1String(o.Name));
    if (o.HasValue) qt.setValueName(QStringLiteral("value"));
    parser.addOption(qt);
  }

  if (!parser.parse(AArgs)) return Failed(parser.errorText());
  if (parser.isSet(help)) {
    TCommandLine out;
    out.Outcome = TCommandLine::TOutcome::Help;
    out.Text = HelpText();
    return out;
  }
  if (parser.isSet(version)) {
    TCommandLine out;
    out.Outcome = TCommandLine::TOutcome::Version;
    out.Text = QStringLiteral("%1 %2\n").arg(ProgramName, VersionText());
    return out;
  }
  if (!parser.positionalArguments().isEmpty())
    return Failed(QStringLiteral("Unexpected argument \"%1\": every action is an option, such "
                                 "as --whiteboard.")
                      .arg(parser.positionalArguments().first()));

  TCommandLine out;
  // optionNames() lists each use in order; values(name) lists the values in the same order.
  QMap<QString, int> used;
  for (const QString& name : parser.optionNames()) {
    const auto it = actions.constFind(name);
    // The --no-splash option is passed over here too and read after the loop.
    if (it == actions.constEnd()) continue;  // one of Qt's options
    const TDesktopActionRow& row = **it;
    // Counts the earlier uses of this name: in --save a.png --pen --save b.png the second --save
    // has use 1 and gets b.png, and the three requests keep their order.
    const int use = used[name]++;
    const QString value = row.Arg == TActionArg::None ? QString() : parser.values(name).value(use);
    TDesktopRequest request{row.Action, 0, QString()};
    switch (row.Arg) {
      case TActionArg::None:
        break;
      case TActionArg::StockKey:
        if (!StockKeyParse(value, &request.Number))
          return Failed(QStringLiteral("--stocked %1: there is no such stocked pen. N is the "
                                       "pen's digit key: 1 to 9, or 0 for the tenth.")
                            .arg(value));
        break;
      case TActionArg::File:
        // Tested before the path is made absolute, since an empty name would turn into the folder
        // itself.
        if (value.isEmpty()) return Failed(QStringLiteral("--save: the file name is empty."));
        // The action may run in a program started from another folder, and DesktopActionRun
        // refuses relative paths. From /home/u/pics, ../a.png becomes /home/u/a.png; an absolute
        // name does not depend on the folder.
        request.File = QDir::cleanPath(QDir(ACurrentDir).absoluteFilePath(value));
        break;
    }
    out.Requests.push_back(request);
  }
  out.NoSplash = parser.isSet(noSplash);
  out.Display = parser.isSet(QStringLiteral("display")) ? parser.value(QStringLiteral("display"))
                                                        : ADisplayEnv;
  return out;
}

QStringList CommandLineArguments(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  return args;
}

void CommandLineMessage(const QString& AText) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(ProgramName), qPrintable(AText));
  std::fflush(stderr);
}

int CommandLineReport(const TCommandLine& ACommandLine) {
  if (ACommandLine.Outcome == TCommandLine::TOutcome::Error) {
    CommandLineMessage(ACommandLine.Text);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", qPrintable(ProgramName));
    return ExitUsage;
  }
  // Help and version texts bring their own final newline, which fputs does not add; error texts
  // come without one and get it from CommandLineMessage.
  std::fputs(qPrintable(ACommandLine.Text), stdout);
  std::fflush(stdout);
  return ExitOk;
}
