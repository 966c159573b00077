/*
 * Loads instalments together with the header data of their sale. Both public constructors end in
 * the private one, which creates the query and calls Inicia; the search by checkout transaction
 * first runs a query of its own to turn the transaction into a branch, sequence and instalment.
 * AbreQuery then builds the statement from the stored filters, and CarregaLista turns each row
 * into a record through NewRecebimento, which shares its column mapping with the document reader.
 */
#include "fiscal/documents/KVURecebimentoLoadDAO.h"

#include "fiscal/documents/KVURecebimentoDAO.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"

// The filters are only stored here and List is created empty; loading has to wait until the
// subclass has set Query.
TRecebimentoLoadDAO::TRecebimentoLoadDAO(std::string pFilial, std::string pSequencia, std::string pParcela,
                                         std::string pSubparcela, bool pSomenteAbertas)
    : FFilial(std::move(pFilial)), FSequencia(std::move(pSequencia)), FSubparcela(std::move(pSubparcela)),
      FParcela(std::move(pParcela)), FSomenteAbertas(pSomenteAbertas) {
    List = std::make_unique<TLista>();
}

void TRecebimentoLoadDAO::AbreQuery() {
    TListDAO::AbreQuery();
}

// Reads the current row without moving the query. Besides the KV_REC columns of the shared
// mapping, the statement has to return CODSER and NUMNOT of the sale.
std::unique_ptr<TRecebimento> TRecebimentoLoadDAO::NewRecebimento() {
    TDbQuery& q = *Query;
    auto r = recebimentodao::NovoRecebimento(q);
    auto doc = std::make_unique<TDocEmitido>();
    doc->Filial = q.FieldByName("CODFIL").AsString();
    doc->Sequen = q.FieldByName("SEQUEN").AsString();
    doc->SerieInterna = q.FieldByName("CODSER").AsString();
    const std::string numero = Trim(q.FieldByName("NUMNOT").AsString());
    // A blank number becomes 0 and is not converted; " 00123 " gives 123.
    doc->Documento = numero.empty() ? 0 : StrToInt(numero);
    // Here the record takes over the document, so each one stays valid without help from the
    // caller.
    r->AssumeDocEmitido(std::move(doc));
    return r;
}

void TRecebimentoLoadDAO::CarregaLista() {
    // With no rows the list stays empty, and First is not called.
    if (Eof())
        return;
    First();
    while (!Eof()) {
        List->Add(NewRecebimento());
        Next();
    }
}

TRecebimentoLoadQueryDAO::TRecebimentoLoadQueryDAO(const std::string& pFilial, const std::string& pSequencia,
                                                   const std::string& pParcela, const std::string& pSubParcela,
                                                   bool pSomenteAbertas, TTransacaoBancoDAO* pTransacao)
    : TRecebimentoLoadQueryDAO(TFiltro{pFilial, pSequencia, pParcela, pSubParcela, pSomenteAbertas}, pTransacao) {}

// The lookup runs as an argument of the delegated constructor, before the object exists, which is
// why it is static. If it raises, nothing has been built yet.
TRecebimentoLoadQueryDAO::TRecebimentoLoadQueryDAO(int64_t pIdTransacao, int pNumeroInstalacao,
                                                   TTransacaoBancoDAO* pTransacao)
    : TRecebimentoLoadQueryDAO(ParcelaDaTransacao(pIdTransacao, pNumeroInstalacao, pTransacao), pTransacao) {}

TRecebimentoLoadQueryDAO::TRecebimentoLoadQueryDAO(const TFiltro& pFiltro, TTransacaoBancoDAO* pTransacao)
    : TRecebimentoLoadDAO(pFiltro.Filial, pFiltro.Sequencia, pFiltro.Parcela, pFiltro.Subparcela,
                          pFiltro.SomenteAbertas) {
    // Query must be set before Inicia, because AbreQuery dereferences it. The class is final, so
    // virtual calls made from this body reach its own AbreQuery.
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    Inicia();
}

// Goes from the checkout transaction to its sale and on to the sale's instalments. The instalment
// number goes back as text, the form the filter keeps it in.
TRecebimentoLoadQueryDAO::TFiltro TRecebimentoLoadQueryDAO::ParcelaDaTransacao(int64_t pIdTransacao,
                                                                               int pNumeroInstalacao,
                                                                               TTransacaoBancoDAO* pTransacao) {
    auto q = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR");
        sql.Add("  FROM KV_LID LID");
        sql.Add(" INNER JOIN KV_VEN VEN ON VEN.CODFIL = LID.CODFIL AND VEN.NUMECF = LID.NUMECF AND VEN.TRN_ID = "
                "LID.TRN_ID");
        sql.Add(" INNER JOIN KV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN");
        sql.Add(" WHERE LID.VQ7_ID = :VQ7_ID AND LID.INSTAL = :INSTAL");
        sql.SetParam("VQ7_ID", static_cast<long long>(pIdTransacao));
        sql.SetParam("INSTAL", pNumeroInstalacao);
    }
    q->Open();
    if (q->IsEmpty())
        throw TKorvelException("Recebimento(s) não localizado(s)");
    // Only the first row is used. The empty sub-instalment together with true makes AbreQuery ask
    // for the open rows of that one instalment.
    return TFiltro{q->FieldByName("CODFIL").AsString(), q->FieldByName("SEQUEN").AsString(),
                   q->FieldByName("NUMPAR").AsString(), std::string(), true};
}

void TRecebimentoLoadQueryDAO::AbreQuery() {
    TDbQuery& q = *Query;
    // Emptied first, so that opening again does not append a second statement to the old text.
    q.SQL().Clear();
    TSqlAdd sql(&q, false);
    sql.Add("select REC.*, VEN.NUMNOT, VEN.CODSER from KV_REC REC INNER JOIN KV_VEN VEN on VEN.CODFIL = REC.CODFIL and "
            "VEN.SEQUEN = REC.SEQUEN");
    sql.Add("where REC.CODFIL = :CODFIL and REC.SEQUEN = :SEQUEN");
    // Each filter adds its line only when given. With instalment "02", no sub-instalment and only
    // open rows wanted, the statement ends in NUMPAR = 2 and FLGEST = 'A'.
    if (!FParcela.empty())
        sql.Add("and REC.NUMPAR = :NUMPAR");
    if (!FSubparcela.empty())
        sql.Add("and REC.SUBPAR = :SUBPAR");
    // A sub-instalment asked for is read whatever its situation.
    if (FSubparcela.empty() && FSomenteAbertas)
        sql.Add("and REC.FLGEST = 'A'");
    sql.SetParam("SUBPAR", FSubparcela);
    sql.SetParam("CODFIL", FFilial);
    sql.SetParam("SEQUEN", FSequencia);
    // NUMPAR is a number in this schema.
    if (!FParcela.empty())
        sql.SetParam("NUMPAR", StrToInt(Trim(FParcela)));
    TRecebimentoLoadDAO::AbreQuery();
}
