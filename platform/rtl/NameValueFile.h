#pragma once

#include <map>
#include <optional>
#include <string>

// A settings file of "NAME=value" lines: '#' or ';' starts a comment line, names are case-insensitive,
// blanks around names and values are dropped.
class TNameValueFile {
public:
    enum class TResult { Ok, Missing, BadLine, ReadError };

    // Reads the file into Values (upper-case names); on BadLine, BadLineText holds the offending line.
    TResult Read(const std::string& pPath);

    std::optional<std::string> Find(const std::string& pName) const;

    std::map<std::string, std::string> Values;
    std::string BadLineText;

    static std::string Upper(std::string pText);
    static std::string Trim(const std::string& pText);
};
