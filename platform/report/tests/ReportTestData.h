/*
 * Gives the report tests their inputs: a path under the source tree's data folder, and an
 * in-memory dataset built as fields, Open, one Append and Post per row, then back to the first
 * row.
 */
#pragma once

#include "platform/data/TDataSet.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

inline std::string ReportData(const std::string& name) {
    return KORVEL_SOURCE_DIR "/platform/report/tests/data/" + name;
}

// Fills a memory dataset: field definitions, then one row per list of values.
inline void FillDataSet(TDataSet& ds, const std::vector<std::pair<std::string, TFieldType>>& fields,
                        const std::vector<std::vector<Variant>>& rows) {
    for (const auto& [name, type] : fields)
        ds.AddField(name, type, type == ftString ? 200 : 0);
    ds.Open();
    for (const auto& row : rows) {
        ds.Append();
        // Values go in by position, so a row must follow the order of the field list.
        for (size_t i = 0; i < row.size(); ++i)
            ds.Fields(static_cast<int>(i)).SetValue(row[i]);
        ds.Post();
    }
    ds.First();
}

} // namespace korvel::test
