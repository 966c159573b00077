#pragma once

#include <string>
#include <string_view>
#include <vector>

// A statement whose :NAME parameters became $1, $2, ... (a repeated name keeps its number).
struct TParsedSql {
    std::string Text;
    // Distinct names in order of first appearance; Names[i] is $i+1.
    std::vector<std::string> Names;
};

// Finds :NAME outside quoted texts, quoted identifiers, comments and dollar-quoted bodies.
// "::" casts and ":=" assignments are left alone. Names compare without regard to case.
TParsedSql ParseSqlParams(std::string_view sql);

// Splits a script into statements at the semicolons that stand outside quotes and comments.
// Statements are trimmed; empty ones are dropped.
std::vector<std::string> SplitSqlScript(std::string_view script);

// The first words of a statement, upper-cased and joined by one space, past the spaces and comments before and
// between them; a word is a run of letters.
std::string LeadingWords(std::string_view statement, int count);

// Case-insensitive equality of ASCII names (parameters, fields).
bool SameName(std::string_view a, std::string_view b) noexcept;
