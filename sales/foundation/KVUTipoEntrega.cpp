/*
 * Loads the rows of TD_ENT into a keyed list of delivery types in a single pass over the query.
 * The TIPENT of a row serves both as the object's own key and as its key in the list, so a lookup
 * by code leads to the object filled from that row.
 */
#include "sales/foundation/KVUTipoEntrega.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"

TTipoEntrega::TTipoEntrega(const std::string& pChave) : TKorvelObject(pChave) {}

uint8_t TTipoEntrega::EntregaFilialDeInteiro(int valor) {
    // The range is tested on the int before narrowing: 257 cast first would become 1 and pass as a
    // valid choice.
    return (valor >= 0 && valor <= 2) ? static_cast<uint8_t>(valor) : 0;
}

void TTipoEntregaList::Adiciona(std::unique_ptr<TTipoEntrega> pItem, const std::string& pChave) {
    Add(std::move(pItem), pChave);
}

TTipoEntrega* TTipoEntregaList::Localiza(const std::string& pChave) const {
    return GetPelaChave(pChave);
}

std::unique_ptr<TTipoEntregaList> CarregaTiposEntrega(TDbConnection& pConexao) {
    auto lista = std::make_unique<TTipoEntregaList>();
    TDbQuery consulta(&pConexao);
    consulta.SQL().Add("SELECT TIPENT, DESENT, PRZENT, ENTATI, ENTFIL ");
    consulta.SQL().Add("FROM TD_ENT ");
    consulta.Open();
    for (; !consulta.Eof(); consulta.Next()) {
        const std::string codigo = consulta.FieldByName("TIPENT").AsString();
        auto tipo = std::make_unique<TTipoEntrega>(codigo);
        tipo->Codigo = codigo;
        tipo->Descricao = consulta.FieldByName("DESENT").AsString();
        tipo->Ativo = consulta.FieldByName("ENTATI").AsString() == "T";
        const TDbField& prazo = consulta.FieldByName("PRZENT");
        // A null PRZENT keeps the defaults, so a missing lead time (-1) stays distinct from one of
        // 0 days.
        if (!prazo.IsNull()) {
            tipo->Prazo = prazo.AsInteger();
            tipo->PrazoTexto = Trim(prazo.AsString());
        }
        tipo->EntregaFilial = TTipoEntrega::EntregaFilialDeInteiro(consulta.FieldByName("ENTFIL").AsInteger());
        lista->Adiciona(std::move(tipo), codigo);
    }
    consulta.Close();
    return lista;
}
