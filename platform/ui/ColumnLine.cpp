/*
 * Turns tab-separated column lines into TColumnLine values and back, and chooses a data set's
 * columns: the selected lines if any is not blank, otherwise its visible fields. Parse and Text
 * must keep the same order of parts: field, width, title, read-only, group.
 */
#include "platform/ui/ColumnLine.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

// Missing parts keep the members' defaults, and a width that is not a number becomes 10.
TColumnLine TColumnLine::Parse(const std::string& line) {
    std::vector<std::string> parts = SplitString(line, "\t");
    TColumnLine c;
    if (!parts.empty())
        c.FieldName = parts[0];
    if (parts.size() > 1)
        c.Width = StrToIntDef(Trim(parts[1]), 10);
    if (parts.size() > 2)
        c.Title = parts[2];
    if (parts.size() > 3)
        c.ReadOnly = Trim(parts[3]) == "T";
    // HasGroup tells an empty group from none, so that Text writes the fifth part back only where
    // there was one.
    if (parts.size() > 4) {
        c.HasGroup = true;
        c.Group = parts[4];
    }
    return c;
}

std::string TColumnLine::Text() const {
    std::string s = FieldName + "\t" + IntToStr(Width) + "\t" + Title + "\t" + (ReadOnly ? "T" : "F");
    if (HasGroup)
        s += "\t" + Group;
    return s;
}

std::string TColumnLine::DisplayTitle() const {
    return StringReplace(Title, "~", "\n", rfReplaceAll);
}

// Each "~" breaks the title: "A~B" has 2 lines, and an empty title still counts as 1.
int TColumnLine::TitleLines() const {
    return 1 + static_cast<int>(std::count(Title.begin(), Title.end(), '~'));
}

std::vector<TColumnLine> ColumnLinesOf(const TStringList& selected, TDataSet& dataSet) {
    std::vector<TColumnLine> lines;
    for (const auto& s : selected)
        if (!Trim(s).empty())
            lines.push_back(TColumnLine::Parse(s));
    if (!lines.empty())
        return lines;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& f = dataSet.Fields(i);
        if (!f.Visible())
            continue;
        TColumnLine l;
        l.FieldName = f.FieldName();
        l.Width = f.DisplayWidth();
        l.Title = f.DisplayLabel();
        l.ReadOnly = f.ReadOnly();
        lines.push_back(l);
    }
    return lines;
}
