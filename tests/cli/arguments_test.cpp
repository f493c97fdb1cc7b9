// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's arguments read against a command's options, and its --help laid out from them.
#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace dp::cli {
namespace {

constexpr OptionSpec kOptions[] = {
    {"in", "DIR", "Folder."},
    {"json", nullptr, "JSON."},
    {"team", "N", "Team.", true},
};

// What a parse gave, in one line: each option as name=value, the help flag, the arguments that
// are not options in brackets.
std::string parsed(const std::vector<std::string>& arguments) {
    ParsedArguments result;
    if (auto fault = result.parse(kOptions, arguments)) return "error: " + *fault;
    std::string shown;
    for (const OptionSpec& spec : kOptions) {
        if (result.isset(spec.name))
            shown += std::string(spec.name) + "=" + result.value(spec.name) + " ";
    }
    if (result.helpasked()) shown += "help ";
    for (const std::string& argument : result.positional()) shown += "[" + argument + "]";
    return shown;
}

TEST(ParsedArguments, ReadsOptionsValuesAndArgumentsAsTheyHaveAlwaysBeenRead) {
    const struct {
        std::vector<std::string> arguments;
        std::string parsed;
    } cases[] = {
        {{}, ""},
        {{"a.lge"}, "[a.lge]"},
        {{"a.lge", "--in", "mail", "--json"}, "in=mail json= [a.lge]"},
        {{"--in=mail", "a.lge"}, "in=mail [a.lge]"},
        {{"--in=a=b"}, "in=a=b "},
        {{"--in="}, "in= "},  // an empty value, given
        {{"-in", "mail", "-json", "-team", "3"}, "in=mail json= team=3 "},
        {{"--in", "--json"}, "in=--json "},  // a value is the next argument, whatever
        {{"--team", "-3"}, "team=-3 "},
        {{"--in", "a", "--in", "b"}, "in=b "},  // the last value counts
        {{"-h"}, "help "},
        {{"--help", "a.lge"}, "help [a.lge]"},
        {{"-help"}, "help "},
        {{"--h"}, "help "},
        {{"-", ""}, "[-][]"},  // "-" and "" are arguments
        {{"--", "--json", "-h", "--"}, "[--json][-h][--]"},
        {{"a.lge", "--", "b"}, "[a.lge][b]"},
        {{"--in", "--"}, "in=-- "},
        {{"a\xff\xfe.lge", "--in", "caf\xe9"}, "in=caf\xe9 [a\xff\xfe.lge]"},  // bytes as given
        // Usage errors: a missing or unwanted value (the last such one) comes before the
        // options that are not known, which are named together.
        {{"--bogus"}, "error: Unknown option 'bogus'."},
        {{"-x", "y"}, "error: Unknown option 'x'."},
        {{"--Json"}, "error: Unknown option 'Json'."},
        {{"---json"}, "error: Unknown option '-json'."},
        {{"--=x"}, "error: Unknown option ''."},
        {{"--b", "--a", "--b"}, "error: Unknown options: b, a, b."},
        {{"--nope=1"}, "error: Unknown option 'nope'."},
        {{"a.lge", "--in"}, "error: Missing value after '--in'."},
        {{"-team"}, "error: Missing value after '-team'."},
        {{"--json=1"}, "error: Unexpected value after '--json'."},
        {{"-json=yes"}, "error: Unexpected value after '-json'."},
        {{"--help=1"}, "error: Unexpected value after '--help'."},
        {{"--json=1", "--bogus", "--in"}, "error: Missing value after '--in'."},
        {{"--bogus", "-h"}, "error: Unknown option 'bogus'."},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += "<" + argument + ">";
        SCOPED_TRACE(shown);
        EXPECT_EQ(parsed(c.arguments), c.parsed);
    }
}

TEST(WholeNumber, TakesDecimalsWithASignAndBlanksWithinInt) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12},
        {"03", 3},
        {"-3", -3},
        {"+12", 12},
        {" 12", 12},
        {"12 \t", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"+-3", std::nullopt},
        {"++3", std::nullopt},
        {"+", std::nullopt},
        {"12abc", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wholenumber(c.text), c.value);
    }
}

// The help lines are wrapped at the last blank that keeps a line within 79 columns, under the
// help's column; a word longer than a line is cut.
TEST(OptionsHelp, WrapsEachHelpLineUnderItsColumn) {
    const OptionSpec options[] = {
        {"long-option-name", "VALUE",
         "A help line long enough to need a second line of its own, and it goes on."},
        {"flag", nullptr, "Short."},
        {"word", nullptr, "Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnop."},
    };
    const Command command{"try", "", {"FILE", "The file."}, options, nullptr};
    EXPECT_EQ(optionshelp(command),
              "Options:\n"
              "  --long-option-name <VALUE>  A help line long enough to need a second line of\n"
              "                              its own, and it goes on.\n"
              "  --flag                      Short.\n"
              "  --word                      Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw\n"
              "                              xyzabcdefghijklmnop.\n"
              "  -h, --help                  Show this help.\n"
              "\n"
              "Arguments:\n"
              "  FILE                        The file.\n");
}

// A command that reads an option its table does not hold (a typo) stops at once, so that the
// first test that runs the read finds it, instead of taking the option as not given.
TEST(ParsedArgumentsDeathTest, ReadingAnOptionTheTableDoesNotHoldStopsTheProgram) {
#if !GTEST_HAS_DEATH_TEST || defined(_WIN32)
    GTEST_SKIP()
        << "death tests run on Linux only (under Wine each would start a new Wine process)";
#endif
    ParsedArguments result;
    const std::vector<std::string> arguments{"--json"};
    ASSERT_FALSE(result.parse(kOptions, arguments));
    EXPECT_TRUE(result.isset("json"));
    EXPECT_DEATH((void)result.isset("jsno"), "reads option --jsno, which its table does not hold");
    EXPECT_DEATH((void)result.value("tema"), "reads option --tema");
}

}  // namespace
}  // namespace dp::cli
