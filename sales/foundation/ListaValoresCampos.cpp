/*
 * Line i of the returned list describes field i, because the fields are walked in index order and
 * none is skipped.
 */
#include "sales/foundation/ListaValoresCampos.h"

#include "platform/data/TDataSet.h"

std::unique_ptr<TStringList> ListaValoresCampos(TDataSet& pDataSet) {
    auto lista = std::make_unique<TStringList>();
    for (int i = 0; i < pDataSet.FieldCount(); ++i) {
        TField& f = pDataSet.Fields(i);
        lista->Add(f.FieldName() + ";" + f.AsString() + ";" + (f.ReadOnly() ? "T" : "F") + ";");
    }
    return lista;
}
