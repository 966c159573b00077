/*
 * Builds the INSERT text from the source's field names, then fills its parameters in a second
 * pass, once the text naming them is set.
 */
#include "platform/db/RowCopy.h"

#include <string>

void PrepareRowCopy(TDbQuery& pSource, std::string_view pTable, TDbQuery& pInsert) {
    const int n = pSource.FieldCount();
    std::string columns, values;
    for (int i = 0; i < n; ++i) {
        const std::string& name = pSource.Fields(i).FieldName();
        // Columns ID and NAME give "ID,NAME" and ":ID,:NAME".
        columns += (i ? "," : "") + name;
        values += (i ? ",:" : ":") + name;
    }
    pInsert.SQL().SetText("INSERT INTO " + std::string(pTable) + " (" + columns + ") VALUES (" + values + ")");
    const bool hasRow = !pSource.IsEmpty();
    for (int i = 0; i < n; ++i) {
        const TDbField& f = pSource.Fields(i);
        TDbParam& p = pInsert.ParamByName(f.FieldName());
        p.Clear();
        p.SetDataType(f.DataType() == ftUnknown ? ftString : f.DataType());
        // hasRow is tested first, so no value is read from an empty result.
        if (hasRow && !f.IsNull())
            p.SetRaw(f.Text(), false);
    }
}
