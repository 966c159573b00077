/*
 * Loads the KV_FIN rows of one document id with FLGFIN 'A' into a list of TSangriaOuReforco, from
 * the constructor on: AbreQuery runs the select and CarregaLista turns each row into an object.
 */
#include "fiscal/documents/KVUSangriaOuReforcoLoadQueryDAO.h"

#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

TSangriaOuReforcoLoadQueryDAO::TSangriaOuReforcoLoadQueryDAO(const std::string& pDocumento,
                                                             TTransacaoBancoDAO* pTransacao)
    : Documento(pDocumento) {
    // Query and List must exist before Inicia, because the load it starts uses both.
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    List = std::make_unique<TLista>();
    Inicia();
}

void TSangriaOuReforcoLoadQueryDAO::AbreQuery() {
    {
        TSqlAdd sql(Query.get(), false);
        sql.Add("SELECT CODFIL, SEQUEN, DOC_ID, VLRMOV FROM KV_FIN WHERE DOC_ID = :DOC_ID AND FLGFIN = 'A'");
        sql.SetParam("DOC_ID", Documento);
    }
    // The base opens the query last, once text and parameter are in place.
    TSangriaOuReforcoLoadDAO::AbreQuery();
}

void TSangriaOuReforcoLoadQueryDAO::CarregaLista() {
    // An empty result leaves the list empty, not null.
    if (Eof())
        return;
    for (First(); !Eof(); Next())
        List->Add(newSangriaOuReforco());
}

std::unique_ptr<TSangriaOuReforco> TSangriaOuReforcoLoadQueryDAO::newSangriaOuReforco() {
    TDbQuery& q = *Query;
    auto m = std::make_unique<TSangriaOuReforco>();
    m->Filial = q.FieldByName("CODFIL").AsString();
    m->Sequenciador = q.FieldByName("SEQUEN").AsString();
    m->Documento = q.FieldByName("DOC_ID").AsString();
    m->Valor = q.FieldByName("VLRMOV").AsCurrency();
    return m;
}
