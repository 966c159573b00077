#pragma once

#include <string>
#include <vector>

class TDataSet;
class TStringList;

// One line of a grid's selected-column list: FIELD<TAB>width<TAB>title<TAB>T|F[<TAB>group].
// "~" in a title is a line break.
struct TColumnLine {
    std::string FieldName;
    int Width = 10; // characters
    std::string Title;
    bool ReadOnly = false;
    bool HasGroup = false;
    std::string Group;

    // Missing parts keep their defaults; a width that is not a number is 10.
    static TColumnLine Parse(const std::string& line);
    std::string Text() const;
    // The title as shown: "~" turned into line breaks.
    std::string DisplayTitle() const;
    int TitleLines() const;
};

// The lines of a selected-column list, or one line per visible field when the list is empty.
std::vector<TColumnLine> ColumnLinesOf(const TStringList& selected, TDataSet& dataSet);
