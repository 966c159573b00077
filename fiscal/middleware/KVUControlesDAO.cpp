/*
 * Reads and writes the dates kept in the controles table, within the caller's transaction.
 * GetControles loads both; the two update methods each store one through GravaData.
 */
#include "fiscal/middleware/KVUControlesDAO.h"

#include "platform/rtl/Exception.h"
#include "shared/db/KVUSQLAD.h"

TControlesDAO::TControlesDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    // Without a transaction there is no connection to take, and Conn stays null.
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

std::unique_ptr<TControles> TControlesDAO::GetControles(bool pBloqueia) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT ctl_ultatustatus, ctl_ultdatnfse FROM controles");
    sql.Add(" LIMIT 1");
    // The row lock lasts until the transaction ends, so a locked read and the update that follows
    // belong in the same one.
    sql.Add(" FOR UPDATE", pBloqueia);
    q->Open();
    // The row must already exist: nothing in this class inserts it.
    if (q->IsEmpty())
        throw Exception("Nenhum registro encontrado na tabela controles do Middleware.");
    auto c = std::make_unique<TControles>();
    c->UltimaAtualizacaoStatus = q->FieldByName("ctl_ultatustatus").AsDateTime();
    c->UltimaAtualizacaoNFSe = q->FieldByName("ctl_ultdatnfse").AsDateTime();
    return c;
}

// pColuna is one of the two fixed column names of the table.
void TControlesDAO::GravaData(const char* pColuna, TDateTime pData) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        // A column name cannot be a query parameter, so it is joined into the text. There is no
        // WHERE, as the table holds a single row.
        sql.Add(std::string("UPDATE controles SET ") + pColuna + " = :DATA");
        sql.SetParam("DATA", pData, true);
        q->ExecSQL();
    } catch (const EDbError& e) {
        throw Exception("Erro ao gravar data da última atualização de status: " + e.Message());
    }
}

void TControlesDAO::AtualizaDataStatus(const TControles& pControles) {
    GravaData("ctl_ultatustatus", pControles.UltimaAtualizacaoStatus);
}

void TControlesDAO::UpdUltimaAtualizacaoNFSe(const TControles& pControles) {
    GravaData("ctl_ultdatnfse", pControles.UltimaAtualizacaoNFSe);
}
