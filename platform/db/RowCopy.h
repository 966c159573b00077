#pragma once

#include "platform/db/TDbQuery.h"

#include <string_view>

// Makes pInsert an INSERT into pTable of every column of pSource's open result, one :COLUMN parameter each,
// typed like its column (text when the type is unknown) and holding the current row's value (NULL without a
// row). The caller then sets the parameters whose values differ, so that a column added to the table later is
// copied too.
void PrepareRowCopy(TDbQuery& pSource, std::string_view pTable, TDbQuery& pInsert);
