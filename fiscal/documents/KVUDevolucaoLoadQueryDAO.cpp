/*
 * Finds what is still returnable of past sales and builds one TDevolucao per sale with its
 * returnable items. The public constructors only arrange their arguments into TFiltros; the
 * private one stores them, creates the list and the query and then starts the load. AbreQuery
 * turns the stored filters into one SELECT that works out the quantities in SQL, CarregaLista
 * groups the rows by sale, and the two New methods copy the current row of the shared Query.
 * GetRemessasVinculadas runs a query of its own and creates a further loader for each shipment
 * note it finds, gathering their results into one list.
 */
#include "fiscal/documents/KVUDevolucaoLoadQueryDAO.h"

#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// The returnable quantity by the item's stock handling: a shipment item ('C') its own rule, a reserving item
// ('R') its pending quantity unless linked shipments are being returned, any other sold minus returned.
std::string QuantidadeDevolver(bool pDevolveVinculo) {
    // The text refers to columns of the derived table SUB, so it fits only the outer SELECT and
    // WHERE of AbreQuery.
    std::string s = "CASE WHEN SUB.LANEST = 'C' THEN QTDDEVREM ";
    // With 10 sold, 2 returned and 3 pending, an 'R' item yields 3 here; when pDevolveVinculo is
    // true this branch is left out and the ELSE yields 10 - 2 = 8.
    if (!pDevolveVinculo)
        s += "WHEN SUB.LANEST = 'R' THEN SUB.QTDPEN ";
    return s + "ELSE SUB.QTDMOV-SUB.QTDDEVOLVIDA END";
}

// The quantity of a row in the unit it was sold in. Rows not sold in packages hold EMBQTD NULL, or 0 as the
// document writer stores it; both mean the plain quantity.
std::string Quantidade(const std::string& pAlias) {
    // NULLIF turns 0 into NULL so that COALESCE falls through: EMBQTD 0 with QTDMOV 5 gives 5,
    // while EMBQTD 2 with QTDMOV 24 gives 2.
    return "COALESCE(NULLIF(" + pAlias + ".EMBQTD,0)," + pAlias + ".QTDMOV)";
}

// The rows of KV_IVE that point to the item IVE.
constexpr const char* kDevolucoes =
    "FROM KV_IVE DEV WHERE DEV.FILORI = IVE.CODFIL AND DEV.NUMORI = IVE.SEQUEN AND DEV.ITEORI = IVE.NUMITE";

} // namespace

// TFiltros is filled by position and takes the user's code before the user's branch, the reverse
// of the parameters. These are all strings, so a swapped pair would compile unnoticed. The
// document filters stay empty, which leaves the partner as the restriction.
TDevolucaoLoadQueryDAO::TDevolucaoLoadQueryDAO(const std::string& pFilial, const std::string& pECF,
                                               const std::string& pFilialUsuario, const std::string& pCodigoUsuario,
                                               const std::string& pFilialParceiro, const std::string& pCodigoParceiro,
                                               bool pSomenteEletronicas, bool pDevolveVinculo,
                                               TTransacaoBancoDAO* pTransacao)
    : TDevolucaoLoadQueryDAO(TFiltros{pFilial,
                                      pECF,
                                      pCodigoUsuario,
                                      pFilialUsuario,
                                      pFilialParceiro,
                                      pCodigoParceiro,
                                      pSomenteEletronicas,
                                      {},
                                      {},
                                      {},
                                      {},
                                      {},
                                      pDevolveVinculo},
                             pTransacao) {}

// Here too the positions differ from the parameters: the ECF of the sale goes before its branch.
// The sequence stays empty, and that is what makes AbreQuery search by ECF, series and number.
TDevolucaoLoadQueryDAO::TDevolucaoLoadQueryDAO(const std::string& pFilial, const std::string& pECF,
                                               const std::string& pFilialUsuario, const std::string& pCodigoUsuario,
                                               const std::string& pFilialNF, const std::string& pECFNF,
                                               const std::string& pSerieNF, const std::string& pNumeroNF,
                                               bool pSomenteEletronicas, bool pDevolveVinculo,
                                               TTransacaoBancoDAO* pTransacao)
    : TDevolucaoLoadQueryDAO(TFiltros{pFilial,
                                      pECF,
                                      pCodigoUsuario,
                                      pFilialUsuario,
                                      {},
                                      {},
                                      pSomenteEletronicas,
                                      pECFNF,
                                      pFilialNF,
                                      pSerieNF,
                                      pNumeroNF,
                                      {},
                                      pDevolveVinculo},
                             pTransacao) {}

// Both flags are fixed at false: documents of whatever model are accepted, and 'R' items give
// their pending quantity.
TDevolucaoLoadQueryDAO::TDevolucaoLoadQueryDAO(const std::string& pFilial, const std::string& pECF,
                                               const std::string& pFilialUsuario, const std::string& pCodigoUsuario,
                                               const std::string& pFilialNF, const std::string& pSequenciadorNF,
                                               TTransacaoBancoDAO* pTransacao)
    : TDevolucaoLoadQueryDAO(TFiltros{pFilial,
                                      pECF,
                                      pCodigoUsuario,
                                      pFilialUsuario,
                                      {},
                                      {},
                                      false,
                                      {},
                                      pFilialNF,
                                      {},
                                      {},
                                      pSequenciadorNF,
                                      false},
                             pTransacao) {}

// pTransacao is dereferenced at once, so it must not be null; it is kept as a plain pointer for
// GetRemessasVinculadas and must outlive this object. Inicia has to come last, because the
// overrides use List, Query and the filters. Called from this body, virtual calls reach this
// class's overrides, which they would not do from the base constructor.
TDevolucaoLoadQueryDAO::TDevolucaoLoadQueryDAO(const TFiltros& pFiltros, TTransacaoBancoDAO* pTransacao)
    : FTransacao(pTransacao) {
    List = std::make_unique<TLista>();
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    GuardaFiltros(pFiltros);
    Inicia();
}

// The branch AbreQuery filters sales by is FFilialNF, not FFilial.
void TDevolucaoLoadQueryDAO::GuardaFiltros(const TFiltros& f) {
    FFilial = f.Filial;
    FECF = f.ECF;
    FCodigoUsuario = f.CodigoUsuario;
    FFilialUsuario = f.FilialUsuario;
    FFilialParceiro = f.FilialParceiro;
    FCodigoParceiro = f.CodigoParceiro;
    FSomenteEletronicas = f.SomenteEletronicas;
    FECFNF = f.ECFNF;
    FFilialNF = f.FilialNF;
    FSerieNF = f.SerieNF;
    FNumeroNF = f.NumeroNF;
    FSequenciadorNF = f.SequenciadorNF;
    FDevolveVinculo = f.DevolveVinculo;
}

// The inner SELECT yields one row per sold item with its quantities already in comparable units;
// the outer one derives QTDDEV from them and keeps the positive ones. Optional conditions are
// added together with their parameters, so that no parameter is set without its placeholder in the
// text.
void TDevolucaoLoadQueryDAO::AbreQuery() {
    TDbQuery& q = *Query;
    q.SQL().Clear();
    TSqlAdd sql(&q, false);
    // Used both as a column and in the final WHERE, since SQL does not let a WHERE refer to an
    // alias of its own SELECT. Building it once keeps the shown quantity and the filter identical.
    const std::string qtddev = QuantidadeDevolver(FDevolveVinculo);
    sql.Add("SELECT SUB.*, " + qtddev + " AS QTDDEV FROM (");
    sql.Add("SELECT VEN.CODFIL, VEN.SEQUEN, VEN.SIGNAT, IVE.NUMITE, IVE.LANEST,");
    // A zero rate is replaced by that of the originating sale when that sale has FINANC 'T': own 0
    // and origin 3 give 3, own 2 stays 2. Without an origin VORI is all NULL, the test fails and
    // the own rate remains. COMISS follows the same rule but takes the rate from the originating
    // item.
    sql.Add("CASE WHEN VORI.FINANC='T' AND VEN.PERCOM=0 THEN COALESCE(VORI.PERCOM,0) ELSE VEN.PERCOM END AS PERCOM,");
    sql.Add("CASE WHEN VORI.FINANC='T' AND VEN.PERENT=0 THEN COALESCE(VORI.PERENT,0) ELSE VEN.PERENT END AS PERENT,");
    sql.Add("CASE WHEN VORI.FINANC='T' AND IVE.COMISS=0 THEN COALESCE(IORI.COMISS,0) ELSE IVE.COMISS END AS COMISS,");
    // A unit value equal to the line total with a quantity above 1 is taken as a total and
    // divided: VLRUNI 90, VLRMOV 90 and QTDMOV 3 give 30. ABS lets negative quantities qualify as
    // well.
    sql.Add("CASE WHEN IVE.VLRUNI = IVE.VLRMOV AND ABS(" + Quantidade("IVE") + ") > 1");
    sql.Add("THEN ROUND(IVE.VLRMOV/IVE.QTDMOV,4) ELSE IVE.VLRUNI END AS VLRUNI,");
    // TRUNC drops the time from DATHOR, without which the equality with a plain due date would
    // fail. The leading space in ' 0' is part of the compared value. The sum is NULL when nothing
    // matches.
    sql.Add("(SELECT SUM(REC.VLRPAR) FROM KV_REC REC WHERE REC.CODFIL=VEN.CODFIL AND REC.SEQUEN=VEN.SEQUEN");
    sql.Add("AND REC.SUBPAR = ' 0' AND REC.DATVEN=TRUNC(VEN.DATHOR)) AS VLRPRI,");
    sql.Add("CASE WHEN IVE.EMBORI IS NULL THEN IVE.QTDMOV ELSE IVE.EMBQTD END AS QTDMOV,");
    // Brings the pending quantity to the unit of QTDMOV above: 24 units in 2 packages make 12 per
    // package, so 12 pending become 1. A NULL pending quantity becomes 0.
    sql.Add("COALESCE(IVE.QTDPEN/(CASE WHEN IVE.EMBORI IS NULL THEN 1 ELSE ROUND(IVE.QTDMOV/IVE.EMBQTD,4) END),0) "
            "AS QTDPEN,");
    // The linked rows are added with their sign, so returns, stored as negative quantities, reduce
    // the result: 10 shipped and a row of -4 leave 6.
    sql.Add(Quantidade("IVE") + "+COALESCE((SELECT SUM(" + Quantidade("DEV") + ") " + kDevolucoes +
            " AND DEV.SITMOV = 'N' AND DEV.LANEST IN ('C') AND DEV.SITKIT IN ('2','3')),0) AS QTDDEVREM,");
    // Only negative rows count as returns, and ABS makes their sum positive for the later
    // subtraction: -2 and -3 give 5, so 8 sold leave 3. Positive rows pointing to the same item
    // are left out.
    sql.Add("COALESCE((SELECT ABS(SUM(" + Quantidade("DEV") + ")) " + kDevolucoes +
            " AND DEV.SITMOV = 'N' AND DEV.QTDMOV < 0),0) AS QTDDEVOLVIDA,");
    sql.Add("COALESCE((SELECT SUM(" + Quantidade("DEV") + ") " + kDevolucoes +
            " AND DEV.LANEST IN ('C') AND DEV.SITKIT IN ('2','3')),0) AS QTDREM");
    sql.Add("FROM KV_VEN VEN");
    sql.Add("INNER JOIN KV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN");
    // These must stay LEFT JOINs: an item that points to no earlier document would otherwise
    // vanish from the result.
    sql.Add("LEFT JOIN KV_VEN VORI ON VORI.CODFIL = IVE.FILORI AND VORI.SEQUEN = IVE.NUMORI");
    sql.Add("LEFT JOIN KV_IVE IORI ON IORI.CODFIL = IVE.FILORI AND IORI.SEQUEN = IVE.NUMORI AND IORI.NUMITE = "
            "IVE.ITEORI");
    // Supplies MODNOT for the electronic filter below; being an inner join, it also drops sales
    // whose series has no row in TD_SER.
    sql.Add("INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER");
    // Lets each condition that follows start with AND, whichever of the optional ones are present.
    sql.Add("WHERE 1=1");
    // The branch alone decides whether the partner filter applies; a partner code without a branch
    // has no effect.
    if (!FFilialParceiro.empty()) {
        sql.Add("AND VEN.FILCLI = :FILCLI");
        sql.Add("AND VEN.CODCLI = :CODCLI");
        sql.SetParam("FILCLI", FFilialParceiro);
        sql.SetParam("CODCLI", FCodigoParceiro);
    }
    // Within the branch a sequence takes precedence over ECF, series and number. Without a branch
    // none of these is applied, not even the sequence.
    if (!FFilialNF.empty()) {
        sql.Add("AND VEN.CODFIL = :CODFIL");
        sql.SetParam("CODFIL", FFilialNF);
        if (!FSequenciadorNF.empty()) {
            sql.Add("AND VEN.SEQUEN = :SEQUEN");
            sql.SetParam("SEQUEN", FSequenciadorNF);
        } else {
            sql.Add("AND VEN.NUMECF = :NUMECF");
            sql.Add("AND VEN.CODSER = :CODSER");
            sql.Add("AND VEN.NUMNOT = :NUMNOT");
            sql.Add("AND VEN.CNT_RO = :CNT_RO");
            sql.SetParam("NUMECF", FECFNF);
            sql.SetParam("CODSER", FSerieNF);
            sql.SetParam("NUMNOT", FNumeroNF);
            // A search by number reaches only sales with CNT_RO 0; a search by sequence does not
            // have this condition.
            sql.SetParam("CNT_RO", 0);
        }
    }
    if (FSomenteEletronicas)
        sql.Add("AND SER.MODNOT IN ('55','59','65')");
    // In SQL a comparison with NULL is not true, so a NULL in FLGEST, SITKIT or SITMOV excludes
    // the row just as the rejected value does.
    sql.Add("AND VEN.FLGEST <> 'C'");
    sql.Add("AND IVE.SITKIT <> '1'");
    sql.Add("AND IVE.SITMOV <> 'C'");
    sql.Add(") SUB");
    // Fully returned items drop out here, and a sale left with no items gets no TDevolucao at all.
    sql.Add("WHERE " + qtddev + " > 0");
    TDevolucaoLoadDAO::AbreQuery();
}

void TDevolucaoLoadQueryDAO::CarregaLista() {
    if (Eof())
        return;
    First();
    for (; !Eof(); Next()) {
        // Must be built exactly as the key NewDevolucao gives its object, or the lookup would miss
        // and each item would get a separate TDevolucao. Because of the lookup, the rows of one
        // sale need not be adjacent, and the query sets no order.
        const std::string chave = Query->FieldByName("CODFIL").AsString() + Query->FieldByName("SEQUEN").AsString();
        TDevolucao* devolucao = List->GetPelaChave(Variant(chave));
        if (!devolucao) {
            auto nova = NewDevolucao();
            // The plain pointer is taken before the move, which leaves nova empty; it is still
            // needed to attach the item.
            devolucao = nova.get();
            List->Add(std::move(nova));
        }
        NewItemDevolucao(devolucao);
    }
}

// Reads the row the query stands on without moving it, so the rates come from the first row met
// for the sale.
std::unique_ptr<TDevolucao> TDevolucaoLoadQueryDAO::NewDevolucao() {
    TDbQuery& q = *Query;
    auto d = std::make_unique<TDevolucao>(q.FieldByName("CODFIL").AsString() + q.FieldByName("SEQUEN").AsString());
    d->PerComissaoParcelas = q.FieldByName("PERCOM").AsCurrency();
    d->PerComissaoEntrada = q.FieldByName("PERENT").AsCurrency();
    return d;
}

// Items of one sale share the same key; NumiteDocOrigem tells them apart. pDevolucao takes
// ownership, so the returned pointer is only for access and must not be deleted.
TDevolucaoItem* TDevolucaoLoadQueryDAO::NewItemDevolucao(TDevolucao* pDevolucao) {
    TDbQuery& q = *Query;
    auto i = std::make_unique<TDevolucaoItem>(q.FieldByName("CODFIL").AsString() + q.FieldByName("SEQUEN").AsString());
    i->FilialDocOrigem = q.FieldByName("CODFIL").AsString();
    i->SequenDocOrigem = q.FieldByName("SEQUEN").AsString();
    i->NumiteDocOrigem = q.FieldByName("NUMITE").AsInteger();
    i->SigNatDocOrigem = q.FieldByName("SIGNAT").AsInteger();
    i->QtdDevolver = q.FieldByName("QTDDEV").AsCurrency();
    i->QtdDevolvida = q.FieldByName("QTDDEVOLVIDA").AsCurrency();
    i->PerComissao = q.FieldByName("COMISS").AsCurrency();
    i->QtdPendente = q.FieldByName("QTDPEN").AsCurrency();
    i->QtdDevRemessa = q.FieldByName("QTDDEVREM").AsCurrency();
    i->QtdRemessa = q.FieldByName("QTDREM").AsCurrency();
    TDevolucaoItem* item = i.get();
    pDevolucao->Itens.Add(std::move(i));
    return item;
}

// Follows the item links from the shipments back to the given sale, then loads each note found
// through a separate loader. The notes are read with a local query, so the rows of Query are not
// disturbed.
std::unique_ptr<TKorvelList<TDevolucao>> TDevolucaoLoadQueryDAO::GetRemessasVinculadas(const std::string& pCodFil,
                                                                                       const std::string& pSequen) {
    auto q = TFuncoesUniDAC::CriaQuery(FTransacao->Conn());
    {
        TSqlAdd sql(q.get(), false);
        // DISTINCT reduces a note with several linked items to one row; without it the note would
        // be loaded, and its returns listed, once per item.
        sql.Add("SELECT DISTINCT VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.CNT_RO,");
        sql.Add("VEN.CHAVEA, TO_CHAR(VEN.DATHOR,'DD/MM/YYYY') AS DATHOR");
        sql.Add("FROM KV_VEN VEN");
        sql.Add("INNER JOIN KV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN");
        sql.Add("INNER JOIN KV_IVE IVEFAT ON IVEFAT.CODFIL = IVE.FILORI AND IVEFAT.SEQUEN = IVE.NUMORI AND "
                "IVEFAT.NUMITE = IVE.ITEORI");
        sql.Add("INNER JOIN KV_VEN VENFAT ON VENFAT.CODFIL = IVEFAT.CODFIL AND VENFAT.SEQUEN = IVEFAT.SEQUEN");
        sql.Add("WHERE VENFAT.CODFIL = :CODFIL");
        sql.Add("AND VENFAT.SEQUEN = :SEQUEN");
        sql.Add("AND IVE.SITMOV = 'N'");
        sql.Add("AND IVE.LANEST = 'C'");
        // Takes only sale items of which part is no longer pending: QTDMOV 10 with QTDPEN 6
        // qualifies, with QTDPEN 10 it does not.
        sql.Add("AND IVEFAT.QTDPEN < IVEFAT.QTDMOV");
        sql.SetParam("CODFIL", pCodFil);
        sql.SetParam("SEQUEN", pSequen);
    }
    q->Open();
    std::unique_ptr<TKorvelList<TDevolucao>> lista;
    for (; !q->Eof(); q->Next()) {
        FFilial = FFilialNF = q->FieldByName("CODFIL").AsString();
        FECF = FECFNF = q->FieldByName("NUMECF").AsString();
        FSerieNF = q->FieldByName("CODSER").AsString();
        FNumeroNF = q->FieldByName("NUMNOT").AsString();
        FSomenteEletronicas = false;
        FFilialParceiro.clear();
        FCodigoParceiro.clear();
        // The constructor already performs the load, so the result can be taken on the next line.
        // The last false makes 'R' items of the note use their pending quantity.
        TDevolucaoLoadQueryDAO remessa(FFilial, FECF, FFilialUsuario, FCodigoUsuario, FFilialNF, FECFNF, FSerieNF,
                                       FNumeroNF, false, false, FTransacao);
        auto registros = remessa.LiberaLista();
        // Extract shortens the source list, so taking index 0 until it is empty moves every entry
        // in order; an advancing index would skip entries.
        while (registros->Count() > 0) {
            if (!lista)
                lista = std::make_unique<TKorvelList<TDevolucao>>();
            lista->Add(registros->Extract(0));
        }
    }
    return lista;
}
