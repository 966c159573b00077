// The DAV list of the fiscal files and the look-ups of one DAV by another key than its number.
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO_comum.h"
#include "fiscal/dataaccess/signatures/KVUAssinaturaSQL.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUTransacao.h"

using namespace orcamentodao;
using colunas::Inteiro;
using colunas::SomenteT;

namespace {

// Each name is read through the alias of its joined table and comes back with that alias in front,
// so FILECF of DECF is returned as DECFFILECF.
const char* const ColunasECF[] = {"FILECF", "NUMECF", "SERECF", "ECFMFA", "ECFTIP",
                                  "MARECF", "MODECF", "VSWECF", "DSWECF", "CODORI"};
const char* const ColunasCliente[] = {"FILCLI", "CODCLI", "NOMCLI", "NUMDOC", "ULTNOM", "FLGTIP"};
const char* const ColunasPrimeiroItem[] = {"CODFIL",     "TIPPED", "NUMPED",     "COOVEN", "NUMITE",
                                           "ECFVEN",     "QTDITE", "VLRITE",     "DESCON", "VLRPGT",
                                           "FLGEST_PAF", "FLGEST", "NUMITE_PAF", "DATINC"};

// "A.C AS AC, ..." of the columns.
std::string Apelidos(const std::string& pAlias, std::span<const char* const> pColunas) {
    // Each column brings its own leading comma, so the result can follow a column that ends
    // without one. Alias CLI with FILCLI and CODCLI gives ", CLI.FILCLI AS CLIFILCLI, CLI.CODCLI
    // AS CLICODCLI"; no columns give an empty string.
    std::string sql;
    for (const char* coluna : pColunas)
        sql += ", " + pAlias + "." + coluna + " AS " + pAlias + coluna;
    return sql;
}

} // namespace

// Joins each DAV to its first item, branch, ECF and client, so that one row carries the data of
// them all. The two flags decide which parameters the text contains, so LoadListOrcamento derives
// them from the same arguments it binds.
std::string TOrcamentoDAO::SqlLoadListOrcamento(bool pUmTipo, bool pUmaFilial) {
    TLinhasSQL sql;
    sql.Add("SELECT " + CamposOrcamentoSQL());
    sql.Add("     , ORC.NUMPED_PAF AS ORCNUMPED_PAF, ORC.CODFIL AS ORCCODFIL, ORC.TIPPED AS ORCTIPPED,");
    sql.Add("       ORC.VLRTOT AS ORCVLRTOT, ORC.CODEMP AS ORCCODEMP, ORC.NUMPED AS ORCNUMPED,");
    sql.Add("       ORC.PED_EM AS ORCPEDEM, ORC.COOORC AS ORCCOOORC, ORC.NUMECF AS ORCNUMECF,");
    sql.Add("       DFIL.CGCFIL AS DFILCGCFIL" + Apelidos("DECF", ColunasECF) + ",");
    // These pieces are joined without separators and the client columns below start without a
    // comma, so the pieces have to bring the commas themselves. Anything added here must keep to
    // that.
    sql.Add("       " + CampoAssinaturaSQL("ORC", "ASSINA", false) + CampoAssinaturaSQL("IOR", "ASSINA", false) +
            CampoAssinaturaSQL("CLI", "ASSINA", false) + CampoAssinaturaSQL("DECF", "ASSINA", false));
    sql.Add("       " + CampoAssinaturaSQL("UID_ORC", "ASSINA", false) +
            CampoAssinaturaSQL("UID_IOR", "ASSINA", false) + CampoAssinaturaSQL("UID_CLI", "ASSINA", false) +
            CampoAssinaturaSQL("UID_DECF", "ASSINA", false));
    sql.Add("       " + CamposUidSQL("UID_ORC", false) + " " + CamposUidSQL("UID_IOR", false) + " " +
            CamposUidSQL("UID_DECF", false) + " " + CamposUidSQL("UID_CLI", false));
    std::string cliente = Apelidos("CLI", ColunasCliente);
    // The leading ", " is cut off because the pieces before already close with a comma; the item
    // columns after it keep theirs.
    sql.Add("       " + cliente.substr(2) + Apelidos("IOR", ColunasPrimeiroItem));
    sql.Add("  FROM KV_ORC ORC");
    sql.Add(" INNER JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = "
            "ORC.NUMPED");
    // Keeps the item with the lowest number: of items 3, 5 and 8 the one numbered 3. Without this
    // condition a DAV would come back once per item. As the join is an inner one, a DAV with no
    // items is left out.
    sql.Add("       AND IOR.NUMITE = (SELECT MIN(IORI.NUMITE) FROM KV_IOR IORI WHERE IORI.CODFIL = ORC.CODFIL");
    sql.Add("                            AND IORI.TIPPED = ORC.TIPPED AND IORI.NUMPED = ORC.NUMPED)");
    sql.Add(" INNER JOIN TD_FIL DFIL ON ORC.CODFIL = DFIL.CODFIL");
    // An outer join, since a DAV whose NUMECF matches no ECF must still be listed; its DECF
    // columns are then NULL. A DAV without its branch or client row drops out.
    sql.Add("  LEFT JOIN TD_ECF DECF ON ORC.CODFIL = DECF.FILECF AND ORC.NUMECF = DECF.NUMECF");
    sql.Add(" INNER JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI");
    sql.Add(JoinUidSQL("ORC", "CODUID") + JoinUidSQL("IOR", "CODUID") + JoinUidSQL("DECF", "CODUID") +
            JoinUidSQL("CLI", "CODUID"));
    sql.Add(" WHERE ORC.PED_EM BETWEEN :DATINI AND :DATFIM");
    // Without a single type, both DAV types are written in as constants and :TIPPED does not occur
    // in the text.
    sql.Add(pUmTipo ? "   AND ORC.TIPPED = :TIPPED" : "   AND ORC.TIPPED IN ('O', 'S')");
    sql.Add("   AND ORC.CODFIL = :CODFIL", pUmaFilial);
    sql.Add(" ORDER BY ORC.NUMPED, ORC.PED_EM");
    return sql.Texto;
}

// Runs the list query and builds one TOrcamento per row, in query order. An empty result gives
// nullptr and not an empty list, so callers must test the pointer.
std::unique_ptr<TKorvelList<TOrcamento>> TOrcamentoDAO::LoadListOrcamento(const std::string& pFilial, TDateTime pDatIni,
                                                                          TDateTime pDatFim,
                                                                          TEnumTipoPedido pTipoPedido,
                                                                          bool pCarregaItens, bool pCarregaAlteracoes) {
    const bool umTipo = pTipoPedido == TEnumTipoPedido::tpDAV || pTipoPedido == TEnumTipoPedido::tpDAVOS;
    const bool umaFilial = !Trim(pFilial).empty();
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add(SqlLoadListOrcamento(umTipo, umaFilial));
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipoPedido));
        // Every end of day is its last millisecond, so that nothing stamped in the day's last second is left out.
        sql.SetParam("DATINI", pDatIni == 0 ? TDateTime() : RecodeTime(pDatIni, 0, 0, 0, 0), true);
        // A date of 0 is left alone; recoding it would turn it into 23:59:59.999 of day 0. For a
        // real date the recoding matters because BETWEEN compares the time too, and a last day at
        // 00:00 would cut off everything stamped later that day.
        sql.SetParam("DATFIM", pDatFim == 0 ? TDateTime() : RecodeTime(pDatFim, 23, 59, 59, 999), true);
    });
    if (q->IsEmpty())
        return nullptr;
    const TColunasConsulta colunas(*q);
    // Created once before the loop and passed to each MontaOrcamento call by pointer, so it has to
    // outlive the loop.
    TConsultasReusadas reuso;
    auto lista = std::make_unique<TKorvelList<TOrcamento>>();
    for (; !q->Eof(); q->Next())
        lista->Add(MontaOrcamento(colunas, pCarregaItens, pCarregaAlteracoes, &reuso));
    return lista;
}

// Finds a DAV by the TRNECF and TRN_ID on its own row, whereas CarregaOrcamentoPeloIdTransacao
// goes through KV_LID. The first row is used, and neither items nor changes are loaded.
std::unique_ptr<TOrcamento> TOrcamentoDAO::CarregaOrcamentoPeloIdNoServidor(const std::string& pFilial,
                                                                            const std::string& pNumeroECF,
                                                                            int64_t pTrnId) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + CamposOrcamentoSQL());
        sql.Add("  FROM KV_ORC ORC");
        sql.Add(" WHERE ORC.CODFIL = :CODFIL AND ORC.TRNECF = :TRNECF AND ORC.TRN_ID = :TRN_ID");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("TRNECF", pNumeroECF);
        sql.SetParam("TRN_ID", static_cast<long long>(pTrnId));
    });
    if (q->IsEmpty())
        return nullptr;
    return MontaOrcamento(TColunasConsulta(*q), false, false);
}

// Looks the DAV up by its transaction and copies just the stored number into the caller's object.
// When nothing is found, the object stays untouched.
bool TOrcamentoDAO::CarregaNumeroPedidoPeloIdNoServidor(TOrcamento& pOrcamento) {
    // The cast is unchecked: the object must already hold a transaction, and it must be a
    // TTransacao.
    const auto& transacao = static_cast<const TTransacao&>(*pOrcamento.Transacao());
    auto achado = CarregaOrcamentoPeloIdNoServidor(pOrcamento.Filial, transacao.NumeroECF, transacao.IdNoServidor);
    if (!achado)
        return false;
    pOrcamento.SetNumeroPedido(achado->NumeroPedido());
    return true;
}

// Uses NUMPED_RE as the key, together with the branch and type the caller has to fill in
// beforehand. Just the number is written back.
bool TOrcamentoDAO::CarregaOrcamentoPeloNumPedReNoServidor(TOrcamento& pOrcamento) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + CamposOrcamentoSQL());
        sql.Add("  FROM KV_ORC ORC");
        sql.Add(" WHERE ORC.CODFIL = :CODFIL AND ORC.NUMPED_RE = :NUMPED_RE AND ORC.TIPPED = :TIPPED");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pOrcamento.Filial);
        sql.SetParam("NUMPED_RE", pOrcamento.NumeroPedidoRE());
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pOrcamento.TipoPedido));
    });
    if (q->IsEmpty())
        return false;
    auto achado = MontaOrcamento(TColunasConsulta(*q), false, false);
    pOrcamento.SetNumeroPedido(achado->NumeroPedido());
    return true;
}

// Loads one item without its full DAV and gives it a header filled with nothing but the key
// arguments. The result is nullptr when no such item exists.
std::unique_ptr<TOrcamentoItem> TOrcamentoDAO::carregaItemOrcamentoResumido(const std::string& pFilial,
                                                                            TEnumTipoPedido pTipped,
                                                                            const std::string& pNumeroPedido,
                                                                            int pNumeroItem) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + CamposItemSQL());
        sql.Add("  FROM KV_IOR IOR");
        sql.Add(
            " WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.NUMITE = :NUMITE");
        // Decides between rows that share an item number: the one with the lowest NUMITE_PAF is
        // read, the rest are ignored.
        sql.Add(" ORDER BY IOR.NUMITE_PAF");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipped));
        sql.SetParam("NUMPED", pNumeroPedido);
        sql.SetParam("NUMITE", pNumeroItem);
    });
    if (q->IsEmpty())
        return nullptr;
    auto orcamento = std::make_shared<TOrcamento>();
    orcamento->Filial = pFilial;
    orcamento->TipoPedido = pTipped;
    orcamento->SetNumeroPedido(pNumeroPedido);
    // The header pointer is moved into the item, so the local one must not be used from here on.
    auto item = std::make_unique<TOrcamentoItem>(std::move(orcamento), true, true);
    const TColunasConsulta c(*q);
    item->NumeroItem = Inteiro(c["NUMITE"]);
    item->OrdemItem = Inteiro(c["ORDITE"]);
    item->vUnitario = c["VLRITE"].AsCurrency();
    item->vTotal = c["VLRCUS"].AsCurrency();
    item->QtdItem = c["QTDITE"].AsCurrency();
    item->SituacaoItemOrcamento = TEnum::SituacaoItemOrcamentoFromStr(c["FLGEST"].AsString());
    item->QtdEntregue = c["QTDENT"].AsCurrency();
    item->vEntregue = c["VLRENT"].AsCurrency();
    item->vTotalSemDesc = c["VLRPGT"].AsCurrency();
    item->Encomendado = SomenteT(c["FLGENC"]);
    return item;
}
