// The statement scanner: named parameters and script statements. Each name becomes one numbered
// parameter that the text uses, and no name is left for a second pass.

#include "platform/db/SqlScanner.h"
#include "platform/testsupport/FuzzChecks.h"

#include <cctype>

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sql = AsText(data, size);
    OwnErrorsOnly("ParseSqlParams", [&] {
        const TParsedSql parsed = ParseSqlParams(sql);
        if (sql.find(':') == std::string_view::npos)
            Check(parsed.Text == sql && parsed.Names.empty(), "a statement without parameters changed");
        for (std::size_t i = 0; i < parsed.Names.size(); ++i) {
            Check(!parsed.Names[i].empty(), "an empty parameter name");
            for (std::size_t k = 0; k < i; ++k)
                Check(!SameName(parsed.Names[i], parsed.Names[k]),
                      "a parameter was numbered twice: " + parsed.Names[i]);
            Check(parsed.Text.find("$" + std::to_string(i + 1)) != std::string::npos,
                  "parameter " + parsed.Names[i] + " is not in the text");
        }
        Check(ParseSqlParams(parsed.Text).Names.empty(), "a second pass found parameters in " + parsed.Text);
    });
    OwnErrorsOnly("SplitSqlScript", [&] {
        std::size_t semicolons = 0;
        for (char c : sql)
            semicolons += c == ';';
        const std::vector<std::string> statements = SplitSqlScript(sql);
        Check(statements.size() <= semicolons + 1, "more statements than semicolons allow");
        for (const std::string& s : statements) {
            Check(!s.empty(), "an empty statement");
            Check(!std::isspace(static_cast<unsigned char>(s.front())) &&
                      !std::isspace(static_cast<unsigned char>(s.back())),
                  "a statement was not trimmed: " + s);
            Check(sql.find(s) != std::string_view::npos, "a statement that the script does not hold: " + s);
        }
    });
    return 0;
}
