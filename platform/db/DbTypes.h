#pragma once

// Data types of fields and parameters.
enum TFieldType {
    ftUnknown,
    ftString,
    ftMemo,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
};

// Direction of a parameter.
enum TParamType {
    ptUnknown,
    ptInput,
    ptOutput,
    ptInputOutput,
    ptResult,
};
