/*
 * Loads a file of names and values into a map and looks names up in it. Read and Find both pass
 * names through Upper, which makes the match case-insensitive.
 */
#include "platform/rtl/NameValueFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

std::string TNameValueFile::Upper(std::string pText) {
    // toupper is undefined for negative values, hence the unsigned char.
    std::transform(pText.begin(), pText.end(), pText.begin(), [](unsigned char c) { return std::toupper(c); });
    return pText;
}

std::string TNameValueFile::Trim(const std::string& pText) {
    auto first = pText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    auto last = pText.find_last_not_of(" \t\r\n");
    return pText.substr(first, last - first + 1);
}

TNameValueFile::TResult TNameValueFile::Read(const std::string& pPath) {
    Values.clear();
    BadLineText.clear();
    std::ifstream in(pPath);
    if (!in)
        return TResult::Missing;
    std::string line;
    while (std::getline(in, line)) {
        std::string text = Trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';')
            continue;
        // Only the first '=' divides: "A=b=c" gives A the value "b=c".
        auto eq = text.find('=');
        if (eq == std::string::npos) {
            BadLineText = text;
            // Entries read before the bad line stay in Values.
            return TResult::BadLine;
        }
        // A repeated name keeps its last value.
        Values[Upper(Trim(text.substr(0, eq)))] = Trim(text.substr(eq + 1));
    }
    // getline stops the same way at the end and on a failure; bad() tells them apart.
    return in.bad() ? TResult::ReadError : TResult::Ok;
}

std::optional<std::string> TNameValueFile::Find(const std::string& pName) const {
    auto it = Values.find(Upper(pName));
    // A name with an empty value counts as absent.
    if (it == Values.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}
