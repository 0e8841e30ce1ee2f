// The files a distribution ships beside the programs (dist/): the manual page documents every
// option `kalmora --help` lists and every command of `kalmora-pack`, and groff renders it without
// a warning; the page, the change log and the metainfo carry the program's own version.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/test_program.h"

namespace {

using testing_support::runProcess;

std::string distFile(const std::string& name) {
    return testing_support::readWholeFile(std::string(KALMORA_SOURCE_DIR) + "/dist/" + name);
}

// The page's text with roff's escaped hyphens ("\-") as plain ones.
std::string manualPage() {
    std::string page = distFile("kalmora.6");
    for (size_t at = 0; (at = page.find("\\-", at)) != std::string::npos;) page.erase(at, 1);
    return page;
}

bool isOptionCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Every "--word" in a text.
std::set<std::string> longOptions(const std::string& text) {
    std::set<std::string> found;
    for (size_t at = 0; (at = text.find("--", at)) != std::string::npos;) {
        size_t end = at + 2;
        while (end < text.size() && isOptionCharacter(text[end])) ++end;
        const bool startsWord = at == 0 || !isOptionCharacter(text[at - 1]);
        if (startsWord && end > at + 2 && text[at + 2] >= 'a' && text[at + 2] <= 'z')
            found.insert(text.substr(at, end - at));
        at = end;
    }
    return found;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The word after the first `prefix` in `text`, up to one of `ends` ("" when there is none).
std::string wordAfter(const std::string& text, const std::string& prefix, const std::string& ends = " \n") {
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return "";
    const size_t from = at + prefix.size();
    return text.substr(from, text.find_first_of(ends, from) - from);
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
    // The headings of the page's pack-builder section: ".B name" or ".BI "name ..."".
    std::set<std::string> documented;
    bool inSection = false;
    for (const std::string& line : linesOf(manualPage())) {
        if (line.rfind(".SH", 0) == 0) inSection = line == ".SH THE PACK BUILDER";
        if (!inSection) continue;
        for (const std::string macro : {".B ", ".BI "}) {
            if (line.rfind(macro, 0) != 0) continue;
            const size_t from = macro.size() + (line.size() > macro.size() && line[macro.size()] == '"');
            documented.insert(line.substr(from, line.find_first_of(" \"", from) - from));
        }
    }
    int commands = 0;
    for (const std::string& line : linesOf(usage.output)) {
        if (line.rfind("  kalmora-pack ", 0) != 0) continue;
        const std::string name = wordAfter(line, "  kalmora-pack ");
        EXPECT_TRUE(documented.count(name)) << "kalmora-pack " << name << " is not in dist/kalmora.6";
        ++commands;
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
    const std::string programs = wordAfter(version.output, "kalmora ");
    ASSERT_NE(programs, "") << version.output;
    EXPECT_EQ(wordAfter(wordAfter(distFile("kalmora.6"), "\n.TH KALMORA 6 ", "\n"), "\"Kalmora ", "\""), programs)
        << "manual page";
    EXPECT_EQ(wordAfter(distFile("changelog"), "kalmora (", ")"), programs) << "change log";
    EXPECT_EQ(wordAfter(distFile("org.kalmora.kalmora.metainfo.xml"), "<release version=\"", "\""), programs)
        << "metainfo's latest release";
}

}  // namespace
