// Filter expressions of the datasets, evaluated over one record; a chain of the expression with
// itself must give the same answer.

#include "platform/data/FilterExpression.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

namespace {

// Stands in for a record with one value of each kind: integer, accented text, fraction, date with
// a time, boolean and null. An unknown name raises the same error class as a dataset, which counts
// as an expected failure.
Variant Field(const std::string& name) {
    if (SameText(name, "CODIGO"))
        return Variant(42);
    if (SameText(name, "NOME"))
        return Variant("João da Silva");
    if (SameText(name, "PRECO"))
        return Variant(12.5);
    if (SameText(name, "DATA"))
        return Variant(TDateTime(45000.5));
    if (SameText(name, "ATIVO"))
        return Variant(true);
    if (SameText(name, "N"))
        return Variant(1);
    if (SameText(name, "OBS"))
        return Variant::Null();
    throw EDatabaseError("Campo " + name + " não encontrado");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(AsText(data, size));
    OwnErrorsOnly("TFilterExpression", [&] {
        const TFilterExpression filter(text);
        for (bool caseInsensitive : {false, true}) {
            bool result = false;
            // A false result means the evaluation raised an error, so there is no answer to
            // compare with the chains.
            if (!OwnErrorsOnly("TFilterExpression::Evaluate",
                               [&] { result = filter.Evaluate(Field, caseInsensitive); }))
                continue;
            // The brackets keep the text whole: "N = 1 OR N = 2" becomes "(N = 1 OR N = 2) AND (N
            // = 1 OR N = 2)". As x AND x and x OR x both equal x, the answer must hold.
            for (const char* chain : {") AND (", ") OR ("}) {
                OwnErrorsOnly("TFilterExpression", [&] {
                    const TFilterExpression twice("(" + text + chain + text + ")");
                    Check(twice.Evaluate(Field, caseInsensitive) == result,
                          std::string("a chain of an expression with itself (") + chain + ") changed its answer");
                });
            }
        }
    });
    return 0;
}
