/*
 * Turns rows of KV_INV into TInventario headers and collects them in List. A derived class
 * supplies the query; CarregaLista then walks it from first to last row. NewInventario is static,
 * so that other code holding such a row can build the same header.
 */
#include "fiscal/documents/KVUInventarioLoadDAO.h"

TInventarioLoadDAO::TInventarioLoadDAO(const std::string& pFilial, const std::string& pSequencia)
    : FFilial(pFilial), FSequencia(pSequencia) {
    List = std::make_unique<TLista>();
}

void TInventarioLoadDAO::AbreQuery() {
    TListDAO<TInventario>::AbreQuery();
}

void TInventarioLoadDAO::CarregaLista() {
    // An empty result leaves List empty but not null, as the constructor made it.
    if (Eof())
        return;
    First();
    while (!Eof()) {
        List->Add(NewInventario(*Query));
        Next();
    }
}

std::unique_ptr<TInventario> TInventarioLoadDAO::NewInventario(TDbQuery& q) {
    auto inv = std::make_unique<TInventario>();
    inv->SetFilial(q.FieldByName("CODFIL").AsString());
    inv->SetSequencia(q.FieldByName("SEQUEN").AsString());
    inv->SetSituacao(q.FieldByName("FLGEST").AsString());
    // A user's key is branch and code joined, as "01" and "0007" give "010007".
    inv->UsuarioCriador =
        std::make_unique<TUsuario>(q.FieldByName("FILCRI").AsString() + q.FieldByName("CODCRI").AsString());
    inv->DataCriacao = q.FieldByName("DATCRI").AsDateTime();
    inv->Descricao = q.FieldByName("TITINV").AsString();
    // Also when both are empty, as the stored row holds them.
    inv->UsuarioEncerrante =
        std::make_unique<TUsuario>(q.FieldByName("FILENC").AsString() + q.FieldByName("CODENC").AsString());
    inv->DataEncerramento = q.FieldByName("DATENC").AsDateTime();
    // The stock object carries its key and no other column of this row.
    inv->Estoque = std::make_unique<TEstoque>(q.FieldByName("CODMUL").AsString());
    inv->CodigoExterno = q.FieldByName("CODEXT").AsString();
    inv->DataAtualizacao = q.FieldByName("ATU_EM").AsDateTime();
    return inv;
}

std::unique_ptr<TInventarioItem> TInventarioLoadDAO::NewInventarioItem(TDbQuery&, TInventario*) {
    return nullptr;
}
