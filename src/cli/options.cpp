#include "cli/options.h"

#include "cli/cli.h"
#include "io/files.h"
#include "league/leaguefile.h"

namespace dp::cli {

std::string tostd(const QString& text) {
    return text.toLocal8Bit().toStdString();
}
QString toq(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

std::optional<int> parsearguments(QCommandLineParser& parser, CommandContext& context,
                                  int positionals, const char* usage) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    if (!parser.parse(context.arguments)) {
        context.err << "depthpost-cli: " << tostd(parser.errorText()) << "\nUsage: " << usage
                    << '\n';
        return kUsage;
    }
    if (parser.isSet(help)) {
        context.out << "Usage: " << usage << "\n\n"
                    << tostd(parser.helpText().section(QLatin1Char('\n'), 2));
        return kDone;
    }
    if (parser.positionalArguments().size() != positionals) {
        context.err << "depthpost-cli: wrong number of arguments\nUsage: " << usage << '\n';
        return kUsage;
    }
    return std::nullopt;
}

std::optional<int> integeroption(const QCommandLineParser& parser, const QString& name,
                                 int fallback, std::ostream& err) {
    if (!parser.isSet(name)) return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok) {
        err << "depthpost-cli: --" << tostd(name) << " needs a whole number, not '"
            << tostd(parser.value(name)) << "'\n";
        return std::nullopt;
    }
    return value;
}

std::optional<int> openleague(const std::string& path, ProgramState& state, std::ostream& err) {
    OpenResult result = readleaguefile(path, state.league, state.codes);
    switch (result.outcome) {
        case OpenOutcome::cancelled:
            err << "depthpost-cli: no league file given\n";
            return kUsage;
        case OpenOutcome::alreadyOpen:
            return std::nullopt;
        case OpenOutcome::rejected:
            err << "Error: " << result.message << '\n';
            return kUsage;
        case OpenOutcome::failed:
            err << "depthpost-cli: " << result.message << '\n';
            return kFileError;
        case OpenOutcome::loaded:
            break;
    }
    if (!result.skipped.empty()) {
        err << "DepthPost: " << state.league.leagueFilePath << ": some parts were skipped:\n";
        for (const std::string& line : result.skipped) err << "  " << line << '\n';
    }
    return std::nullopt;
}

std::string folderoption(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return io::currentfolder();
    return io::withslash(tostd(parser.value(name)));
}

}  // namespace dp::cli
