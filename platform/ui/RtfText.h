#pragma once

#include <string>
#include <string_view>
#include <vector>

// The plain-text lines of a rich text: paragraphs and line breaks end lines, tabs stay, "\'hh" is read
// as Windows-1252 and "\uN" as Unicode; fonts, colours, styles, pictures and other hidden groups are
// skipped. A text that does not start with "{\rtf" is returned as its lines.
std::vector<std::string> RtfToLines(std::string_view rtf);

// A rich text of plain paragraphs: one "\par" after each line but the last; "\", "{" and "}" escaped, tabs as
// "\tab", Windows-1252 characters beyond ASCII as "\'hh" and any other as "\uN?". An empty list gives an empty
// document.
std::string LinesToRtf(const std::vector<std::string>& lines);
