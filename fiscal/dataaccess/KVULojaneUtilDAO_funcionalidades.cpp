/*
 * Answers what an installation has switched on and how it is set up: features from KV_FUN,
 * defaults from KV_CFG, and a few look-ups in code tables. Settings go through Configuracao, which
 * opens a query on the configuration row, and where text is wanted through Texto, which turns a
 * missing row into an empty string. Getters that return an object treat an empty branch column as
 * "not configured" and give back nullptr; otherwise the caller owns a new object. Two things
 * outlive a call: the query kept in FConsultaFuncionalidade and the customer key kept in
 * ChaveParceiroVendaConsumidor.
 */
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUIdentificadorSQL.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUProdutoServicoDAO.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUCartao.h"
#include "shared/domain/KVUPacoteDeTrabalho.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUTabelaDePrecos.h"
#include "shared/domain/KVUTipoDeEquipamento.h"

namespace {

// One row of the configuration with the named columns; the caller reads it while it lives. Some are asked for every
// item written (the request origin): prepared once per session.
std::unique_ptr<TDbQuery> Configuracao(TConexaoLojaneBancoDAO* pDB, const std::string& pColunas) {
    // The column list becomes part of the statement text and is not bound, so pass only fixed
    // lists, as the callers here do. There is no WHERE: the table is taken to hold a single row.
    return AbreConsultaLojane(
        pDB, [&](TSqlAdd& sql) { sql.Add("SELECT " + pColunas + " FROM KV_CFG"); }, true);
}

// With no row the column is not touched and the result is empty, so callers cannot tell a missing
// configuration from a blank value.
std::string Texto(TDbQuery& q, const char* pColuna) {
    return q.IsEmpty() ? std::string() : q.FieldByName(pColuna).AsString();
}

} // namespace

// The returned reference belongs to the member query, so the count is read before the next call
// runs it again with another name.
bool TLojaneUtilDAO::GetExisteFuncionalidade(const std::string& pNomeFun) {
    // Asked for every item of a sale: the query is kept, prepared once per session.
    TDbQuery& q = ReabreConsultaLojane(FConsultaFuncionalidade, FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_FUN WHERE NOMFUN LIKE :NOMFUN");
        // The trailing % makes this a prefix test: "NUMNOT" also finds "NUMNOT_GUA".
        sql.SetParam("NOMFUN", pNomeFun + "%");
    });
    return q.FieldByName("QTD").AsInteger() > 0;
}

// When several names share the prefix, the first in name order decides and the others are not
// looked at. No matching row means inactive.
bool TLojaneUtilDAO::GetFuncionalidadeAtiva(const std::string& pNomeFun) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT NOMFUN, DATFUN,");
        // TRUNC drops the time on both sides, so a feature dated today at 18:00 is already active
        // this morning. A null DATFUN fails the comparison and falls to 'F'.
        sql.Add("       CASE WHEN TRUNC(DATFUN) <= TRUNC(Agora()) THEN 'T' ELSE 'F' END AS FUNATI");
        sql.Add("  FROM KV_FUN WHERE NOMFUN LIKE :NOMFUN ORDER BY NOMFUN");
        sql.SetParam("NOMFUN", pNomeFun + "%");
    });
    return !q->IsEmpty() && CampoT(q->FieldByName("FUNATI"));
}

TEnumMensageriaDfe TLojaneUtilDAO::GetMensageriaDfe(const std::string& pCodfil) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The inner SELECT yields null both for an unknown branch and for a branch with no system
        // of its own, so COALESCE covers the two cases with the configuration's value.
        sql.Add("SELECT COALESCE((SELECT FIL.SISDFE FROM TD_FIL FIL WHERE FIL.CODFIL = :CODFIL), CFG.SISDFE)");
        sql.Add("       AS SISDFE");
        sql.Add("  FROM KV_CFG CFG");
        sql.SetParam("CODFIL", PreencheDireita(pCodfil, U' ', 3));
    });
    // The statement selects from KV_CFG, so without a configuration row even a branch's own value
    // is not returned, and 0 is what gets converted.
    return TEnum::MensageriaDfeFromInt(q->IsEmpty() ? 0 : q->FieldByName("SISDFE").AsInteger());
}

// The key is read once and then served from the public field, so a value put there beforehand wins
// and a later change in KV_CFG goes unnoticed. While both columns are blank the field stays empty
// and the next call queries again.
std::string TLojaneUtilDAO::getChaveParceiroVendaConsumidor() {
    if (ChaveParceiroVendaConsumidor.empty()) {
        auto q = Configuracao(FDB, "VC_FILCLI, VC_CODCLI");
        // Branch first, then code, with no separator: "001" and "000123" give "001000123".
        ChaveParceiroVendaConsumidor = Texto(*q, "VC_FILCLI") + Texto(*q, "VC_CODCLI");
    }
    return ChaveParceiroVendaConsumidor;
}

// Fills in only the identity of the plan (key, branch, code); its other data is not loaded here.
std::unique_ptr<TPlanoDePagamento> TLojaneUtilDAO::GetPlanoDePagamentoAVista() {
    auto q = Configuracao(FDB, "VC_FILPGT, VC_CODPGT");
    const std::string filial = Texto(*q, "VC_FILPGT");
    if (filial.empty())
        return nullptr;
    const std::string codigo = Texto(*q, "VC_CODPGT");
    auto plano = std::make_unique<TPlanoDePagamento>(filial + codigo);
    plano->Filial = filial;
    plano->Codigo = codigo;
    return plano;
}

std::unique_ptr<TTabelaDePrecos> TLojaneUtilDAO::GetTabelaDePrecos() {
    auto q = Configuracao(FDB, "FILPRE, CODPRE");
    const std::string filial = Texto(*q, "FILPRE");
    if (filial.empty())
        return nullptr;
    // The code is taken as text for the key and as a number for Codigo: branch "001" with code 12
    // gives the key "00112" and Codigo 12.
    auto tabela = std::make_unique<TTabelaDePrecos>(filial + Texto(*q, "CODPRE"));
    tabela->Filial = filial;
    tabela->Codigo = q->FieldByName("CODPRE").AsInteger();
    return tabela;
}

std::unique_ptr<TTipoDeEquipamento> TLojaneUtilDAO::GetTipoEquipamentoPadrao() {
    auto q = Configuracao(FDB, "FILTEQ, SEQTEQ");
    const std::string filial = Texto(*q, "FILTEQ");
    if (filial.empty())
        return nullptr;
    const std::string sequen = Texto(*q, "SEQTEQ");
    // The key comes from the type's own helper, unlike the plain joining used for the payment plan
    // and the price table.
    auto tipo = std::make_unique<TTipoDeEquipamento>(TTipoDeEquipamentoHelper::MontaChave(filial, sequen));
    tipo->Filial = filial;
    tipo->Sequen = sequen;
    return tipo;
}

std::unique_ptr<TPacoteDeTrabalho> TLojaneUtilDAO::GetProjetoPadrao() {
    auto q = Configuracao(FDB, "FILPRJ, SEQPRJ");
    const std::string filial = Texto(*q, "FILPRJ");
    if (filial.empty())
        return nullptr;
    const std::string sequen = Texto(*q, "SEQPRJ");
    auto pacote = std::make_unique<TPacoteDeTrabalho>(TPacoteDeTrabalhoHelper::MontaChave(filial, sequen));
    pacote->Filial = filial;
    pacote->Sequen = sequen;
    return pacote;
}

// ProdutoServicoDAO must be set before this is called on an installation that has the product
// configured, since reading it unset raises. With no product configured, the early return comes
// first and the sub-DAO is not needed.
std::unique_ptr<TProdutoServico> TLojaneUtilDAO::GetProdutoPadraoCreditoICMS() {
    auto q = Configuracao(FDB, "FILMAT_TRA, CODMAT_TRA, CODCOR_TRA, CODTAM_TRA");
    // Trimmed so that a branch column holding only blanks also counts as not configured.
    const std::string filmat = Trim(Texto(*q, "FILMAT_TRA"));
    if (filmat.empty())
        return nullptr;
    return ProdutoServicoDAO()->carregaProdutoServico(filmat, Texto(*q, "CODMAT_TRA"),
                                                      StrToIntDef(Trim(Texto(*q, "CODCOR_TRA")), 0),
                                                      StrToIntDef(Trim(Texto(*q, "CODTAM_TRA")), 0), false);
}

bool TLojaneUtilDAO::AgrupaProdutoImpressaoNF() {
    auto q = Configuracao(FDB, "CKPAAGRUPA");
    // Only an exact "T" switches grouping on; a blank value or a missing row leaves it off.
    return Texto(*q, "CKPAAGRUPA") == "T";
}

TEnumRegraCodigoFiscal TLojaneUtilDAO::RegraCodigoFiscal() {
    auto q = Configuracao(FDB, "REGRA_CODFIS");
    return TEnum::RegraCodigoFiscalFromInt(q->IsEmpty() ? 0 : q->FieldByName("REGRA_CODFIS").AsInteger());
}

// The replacement cost default covers only a missing row. When the row exists its text goes to the
// conversion, even if blank.
TEnumTipoValorProduto TLojaneUtilDAO::GetTipoValorProdutoTransferencia() {
    auto q = Configuracao(FDB, "VALORTRANSFERENCIA");
    if (q->IsEmpty())
        return TEnumTipoValorProduto::TEnumTipoValorProduto_CustoDeReposicao;
    return TEnum::TipoValorProdutoFromStr(q->FieldByName("VALORTRANSFERENCIA").AsString());
}

TEnumOrigemRequisicaoExterna TLojaneUtilDAO::GetOrigemRequisicaoExterna() {
    auto q = Configuracao(FDB, "ORICRE");
    return TEnum::OrigemRequisicaoExternaFromStr(Texto(*q, "ORICRE"));
}

int TLojaneUtilDAO::GetCCDevolucao() {
    auto q = Configuracao(FDB, "CC_DEVOLUCAO");
    return q->IsEmpty() ? 0 : q->FieldByName("CC_DEVOLUCAO").AsInteger();
}

std::string TLojaneUtilDAO::GetRBPath() {
    auto q = Configuracao(FDB, "RBPATH");
    return Texto(*q, "RBPATH");
}

// Finds a card by description, or by the acquirer's document, or by the flag code for the given
// type. The conditions are joined with OR and the lowest CODTAB wins, so a document match with a
// smaller code is preferred to a description match. Returns nullptr when nothing matches.
std::unique_ptr<TCartao> TLojaneUtilDAO::GetCartao(const std::string& pDescricao, const std::string& pTipo,
                                                   const std::string& pCNPJ, const std::string& pCodigoBandeira) {
    const std::string descricao = Trim(pDescricao);
    const std::string cnpj = Trim(pCNPJ);
    const std::string bandeira = Trim(pCodigoBandeira);
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CAR.CODTAB, CAR.DESOUT, CAR.TAXCAR, CAR.TAXDEB, CAR.DIACAR, CAR.DIADEB, CLI.NUMDOC,");
        sql.Add("       CAR.CODCRE");
        sql.Add("  FROM TD_CAR CAR");
        // An outer join keeps cards that have no registered acquirer; they can still match by
        // description or flag.
        sql.Add("  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = CAR.FILADM AND CLI.CODCLI = CAR.CODADM");
        if (descricao.empty()) {
            sql.Add(" WHERE (CAR.DESOUT IS NULL)");
        } else {
            // The parenthesis closes after the optional rate test, so that test limits the
            // description match alone. Description "ouro" with type "D" becomes (UPPER(CAR.DESOUT)
            // LIKE '%OURO%' AND CAR.TAXDEB > 0). The text "NÃO IDENTIFICADO" is searched without
            // regard to rates.
            std::string grupo = " WHERE (UPPER(CAR.DESOUT) LIKE :DESOUT";
            if (descricao != "NÃO IDENTIFICADO") {
                if (pTipo == "D")
                    grupo += " AND CAR.TAXDEB > 0";
                else if (pTipo == "C")
                    grupo += " AND CAR.TAXCAR > 0";
            }
            sql.Add(grupo + ")");
        }
        if (!cnpj.empty())
            sql.Add("    OR (CLI.NUMDOC = :NUMDOC)");
        if (!bandeira.empty() && pTipo == "D")
            sql.Add("    OR (CAR.BANDEB = :BANDEB)");
        if (!bandeira.empty() && pTipo == "C")
            sql.Add("    OR (CAR.BANCRE = :BANCRE)");
        sql.Add(" ORDER BY CAR.CODTAB");
        // All four values are set whether or not their conditions were added above, so a new
        // optional condition needs no matching branch here.
        sql.SetParam("DESOUT", "%" + AnsiUpperCase(descricao) + "%");
        sql.SetParam("NUMDOC", cnpj);
        sql.SetParam("BANDEB", bandeira);
        sql.SetParam("BANCRE", bandeira);
    });
    if (q->IsEmpty())
        return nullptr;
    auto cartao = std::make_unique<TCartao>();
    cartao->Codigo = q->FieldByName("CODTAB").AsInteger();
    cartao->Descricao = q->FieldByName("DESOUT").AsString();
    cartao->TaxaCredito = q->FieldByName("TAXCAR").AsCurrency();
    cartao->TaxaDebito = q->FieldByName("TAXDEB").AsCurrency();
    cartao->DiasCredito = q->FieldByName("DIACAR").AsInteger();
    cartao->DiasDebito = q->FieldByName("DIADEB").AsInteger();
    cartao->CNPJCredenciadora = q->FieldByName("NUMDOC").AsString();
    cartao->CodigoCredenciadora = q->FieldByName("CODCRE").AsString();
    return cartao;
}

TEnumClassificacaoDeTipoDeTarefa TLojaneUtilDAO::GetClassificacaoDoTipoDeTarefa(int pCodigoTipo) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT tipcws FROM td_cws WHERE codtab = :codtab");
        sql.SetParam("codtab", pCodigoTipo);
    });
    // A type that is not in the table counts as valid for both classifications.
    if (q->IsEmpty())
        return TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Ambos;
    return TEnum::ClassificacaoDeTipoDeTarefaFromStr(q->FieldByName("tipcws").AsString());
}

bool TLojaneUtilDAO::TemFidelizacao(int pCodTab) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT 1 FROM TD_FID WHERE CODTAB = :CODTAB");
        sql.SetParam("CODTAB", pCodTab);
    });
    return !q->IsEmpty();
}

std::string TLojaneUtilDAO::GetDescricaoTD(const std::string& pNomeTabela, const std::string& pNomeColunaDescricao,
                                           const std::string& pNomeColunaChave, int pValorColunaChave) {
    // Names cannot be bound as parameters, so they pass through IdentificadorSQL, and this happens
    // before the query is opened. The fixed alias lets Texto read the result whatever the column
    // is called.
    const std::string sqlTexto = "SELECT " + IdentificadorSQL(pNomeColunaDescricao) + " AS DESCRICAO FROM " +
                                 IdentificadorSQL(pNomeTabela) + " WHERE " + IdentificadorSQL(pNomeColunaChave) +
                                 " = :CHAVE";
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(sqlTexto);
        sql.SetParam("CHAVE", pValorColunaChave);
    });
    return Texto(*q, "DESCRICAO");
}

// The calculation itself is the database function DespesaOperacional; this method checks the
// arguments and passes them on. The checks come first because the product and the price table are
// dereferenced while binding.
Currency TLojaneUtilDAO::GetDespesaOperacional(const std::string& pTipo, const std::string& pCodFil,
                                               const TProdutoServico* pProduto, const TTabelaDePrecos* pTabPre) {
    if (pTipo != "F" && pTipo != "V")
        throw TKorvelException("Tipo de Despesa Operacional deve ser \"F - Fixa\" ou \"V - Variável\".");
    if (pProduto == nullptr)
        throw TKorvelException("Produto não informado.");
    if (pTabPre == nullptr)
        throw TKorvelException("Tabela de Preço não informada.");
    // The product's classes are stored as texts; a class 0 is none.
    const auto classe = [](int pValor) { return pValor == 0 ? std::string() : IntToStr(pValor); };
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The casts state the text type of the class and department arguments, which may arrive
        // empty: classes 12, 0, 3, 0 are bound as "12", "", "3", "".
        sql.Add(
            "SELECT DespesaOperacional(:TIPO, :FILPRE, :CODPRE, CAST(:CLASS1 AS VARCHAR), CAST(:CLASS2 AS VARCHAR),");
        sql.Add(
            "       CAST(:CLASS3 AS VARCHAR), CAST(:CLASS4 AS VARCHAR), CAST(:DEPART AS VARCHAR), :CODFIL) AS PERDPO");
        sql.Add("  FROM DUAL");
        sql.SetParam("TIPO", pTipo);
        sql.SetParam("FILPRE", pTabPre->Filial);
        sql.SetParam("CODPRE", pTabPre->Codigo);
        sql.SetParam("CLASS1", classe(pProduto->Classe1));
        sql.SetParam("CLASS2", classe(pProduto->Classe2));
        sql.SetParam("CLASS3", classe(pProduto->Classe3));
        sql.SetParam("CLASS4", classe(pProduto->Classe4));
        sql.SetParam("DEPART", classe(pProduto->Departamento));
        sql.SetParam("CODFIL", pCodFil);
    });
    return q->IsEmpty() ? Currency() : q->FieldByName("PERDPO").AsCurrency();
}
