/*
 * Reads the rows of KV_CFG into a list of TConfiguracoes. The query class creates its query on the
 * transaction's connection and starts the load from its constructor; AbreQuery supplies the
 * statement and CarregaLista walks the cursor, building one object per row.
 */
#include "fiscal/documents/KVUConfiguracoesLoadDAO.h"

#include "shared/db/KVUFuncoesUniDAC.h"

namespace {

// The first character of the column, a blank when it is empty or NULL.
char PrimeiroCaractere(TDbQuery& q, const char* pColuna) {
    // Only the first character counts: "AB" gives 'A'.
    const std::string texto = q.FieldByName(pColuna).AsString();
    return texto.empty() ? ' ' : texto[0];
}

std::unique_ptr<TConfiguracoes> NovaConfiguracao(TDbQuery& q) {
    auto cfg = std::make_unique<TConfiguracoes>();
    cfg->VersaoProducao = q.FieldByName("VQ7T_VERSAO_PRODU").AsFloat();
    cfg->DetalheProducao = PrimeiroCaractere(q, "VQ7T_DETVER_PRODU");
    cfg->ReleaseProducao = q.FieldByName("VQ7T_RELEAS_PRODU").AsInteger();
    cfg->VersaoHomologacao = q.FieldByName("VQ7T_VERSAO_HOMOL").AsFloat();
    cfg->DetalheHomologacao = PrimeiroCaractere(q, "VQ7T_DETVER_HOMOL");
    cfg->ReleaseHomologacao = q.FieldByName("VQ7T_RELEAS_HOMOL").AsInteger();
    cfg->RegraAtualizacao = PrimeiroCaractere(q, "VQ7T_REGRA_ATUALIZACAO");
    cfg->EmailDe = q.FieldByName("MAI_FR").AsString();
    cfg->EmailPara = q.FieldByName("MAI_TO").AsString();
    return cfg;
}

} // namespace

TConfiguracoesLoadDAO::TConfiguracoesLoadDAO() {
    List = std::make_unique<TLista>();
}

void TConfiguracoesLoadDAO::CarregaLista() {
    // A cursor already at its end is left alone, without the rewind below.
    if (Eof())
        return;
    First();
    while (!Eof()) {
        List->Add(NovaConfiguracao(*Query));
        Next();
    }
}

TConfiguracoesLoadQueryDAO::TConfiguracoesLoadQueryDAO(TTransacaoBancoDAO* pTransacao) {
    // The query must exist before Inicia, because AbreQuery dereferences it.
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    Inicia();
}

void TConfiguracoesLoadQueryDAO::AbreQuery() {
    TDbQuery& q = *Query;
    // Clearing first keeps a second opening from appending another SELECT to the text.
    q.SQL().Clear();
    q.SQL().Add("SELECT CFG.CODTAB, CFG.VQ7T_VERSAO_HOMOL, CFG.VQ7T_DETVER_HOMOL, CFG.VQ7T_RELEAS_HOMOL,");
    q.SQL().Add("       CFG.VQ7T_VERSAO_PRODU, CFG.VQ7T_DETVER_PRODU, CFG.VQ7T_RELEAS_PRODU,");
    q.SQL().Add("       CFG.VQ7T_REGRA_ATUALIZACAO, CFG.MAI_FR, CFG.MAI_TO");
    q.SQL().Add("  FROM KV_CFG CFG");
    TConfiguracoesLoadDAO::AbreQuery();
}
