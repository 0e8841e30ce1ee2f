// The files a distribution ships beside the programs (dist/): the manual page documents every
// option `kalmora --help` lists and every command of `kalmora-pack`, and groff renders it without
// a warning; the page, the change log and the metainfo carry the program's own version.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::runProcess;

std::string distFile(const std::string& name) {
    return testing_support::readWholeFile(std::string(KALMORA_SOURCE_DIR) + "/dist/" + name);
}

// The page's text with roff's escaped hyphens ("\-") as plain ones.
std::string manualPage() { return std::regex_replace(distFile("kalmora.6"), std::regex(R"(\\-)"), "-"); }

// Every "--word" in a text.
std::set<std::string> longOptions(const std::string& text) {
    const std::regex option(R"(--[a-z][a-z0-9-]*)");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// The first match of `pattern`'s group 1 in `text`, or "".
std::string firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

TEST(ManualPage, DocumentsEveryOptionOfTheHelp) {
    const auto help = runProcess({testing_support::kalmoraBinary(), "--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::set<std::string> listed = longOptions(help.output);
    ASSERT_GE(listed.size(), 20u) << help.output;
    const std::set<std::string> documented = longOptions(manualPage());
    for (const std::string& option : listed)
        EXPECT_TRUE(documented.count(option)) << option << " is not in dist/kalmora.6";
}

TEST(ManualPage, DocumentsEveryCommandOfThePackBuilder) {
    const auto usage = runProcess({std::string(KALMORA_BINARY_DIR) + "/tools/pack/kalmora-pack", "--help"});
    ASSERT_EQ(usage.exitCode, 0);
    const std::string page = manualPage();
    const std::string section = page.substr(page.find(".SH THE PACK BUILDER"));
    const std::string packBuilder = section.substr(0, section.find("\n.SH", 1));
    const std::regex command(R"(\n  kalmora-pack ([a-z][a-z0-9-]*))");
    int commands = 0;
    for (auto it = std::sregex_iterator(usage.output.begin(), usage.output.end(), command);
         it != std::sregex_iterator(); ++it, ++commands) {
        const std::string name = (*it)[1].str();
        const std::regex heading("\n\\.BI? \"?" + name + "[ \"\n]");
        EXPECT_TRUE(std::regex_search(packBuilder, heading)) << "kalmora-pack " << name << " is not in dist/kalmora.6";
    }
    EXPECT_GE(commands, 8) << usage.output;
}

TEST(ManualPage, RendersWithoutWarnings) {
    const auto r = runProcess({"/usr/bin/env", "groff", "-man", "-Tutf8", "-ww", "-z",
                               std::string(KALMORA_SOURCE_DIR) + "/dist/kalmora.6"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "");
}

TEST(DistributionFiles, CarryTheProgramsVersion) {
    const auto version = runProcess({testing_support::kalmoraBinary(), "--version"});
    const std::string programs = firstMatch(version.output, R"(^kalmora (\S+)\n)");
    ASSERT_NE(programs, "") << version.output;
    EXPECT_EQ(firstMatch(distFile("kalmora.6"), R"re(\n\.TH KALMORA 6 \S+ "Kalmora (\S+)")re"), programs) << "manual page";
    EXPECT_EQ(firstMatch(distFile("changelog"), R"(^kalmora \((\S+)\))"), programs) << "change log";
    EXPECT_EQ(firstMatch(distFile("org.kalmora.kalmora.metainfo.xml"), R"re(<release version="([^"]+)")re"), programs)
        << "metainfo's latest release";
}

}  // namespace
