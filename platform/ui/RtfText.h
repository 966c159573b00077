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

class QTextDocument;

// A rich text read into pDocument, replacing its content: paragraphs with their alignment, indents and tab stops,
// bold, italic, underline, font and size, bulleted paragraphs, PNG and JPEG pictures (as image resources of the
// document); unknown control words, other pictures and hidden groups are skipped, "\'hh" read as Windows-1252. A
// text that does not start with "{\rtf" becomes plain paragraphs.
void RtfToDocument(std::string_view rtf, QTextDocument& document);

// The document as rich text with the same formatting: a font table of the families used, one "\par" between
// paragraphs, bulleted paragraphs marked by "\pn" groups, the document's images as PNG "\pict" groups. An empty
// document gives an empty text.
std::string DocumentToRtf(const QTextDocument& document);
