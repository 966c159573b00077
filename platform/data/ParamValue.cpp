/*
 * Picks the parameter's setter by the variant's type tag, so a value reaches the parameter as the
 * type it already has.
 */
#include "platform/data/ParamValue.h"

void SetParamValue(TDbParam& param, const Variant& value) {
    switch (value.VarType()) {
    // Both tags end in Clear(), so the parameter cannot tell an unset value from a null.
    case varEmpty:
    case varNull:
        param.Clear();
        break;
    case varInteger:
        param.SetAsInteger(value.AsInteger());
        break;
    case varInt64:
        param.SetAsLargeInt(value.AsInt64());
        break;
    case varDouble:
        param.SetAsFloat(value.AsDouble());
        break;
    case varCurrency:
        param.SetAsCurrency(value.AsCurrency());
        break;
    case varDate:
        param.SetAsDateTime(value.AsDateTime());
        break;
    case varBoolean:
        param.SetAsBoolean(value.AsBoolean());
        break;
    case varString:
        param.SetAsString(value.AsString());
        break;
    }
}
