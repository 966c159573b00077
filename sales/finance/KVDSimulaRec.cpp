/*
 * Reads a customer's open instalments with their values corrected to a date and sums the ones
 * ticked in CONSIDERAR. Monta writes one query for both the rows on screen and the auxiliary set;
 * the latter gives corrected values at another date without touching the ticks. AbreParcelas has
 * to run first, since Totaliza and Marca work on the rows it leaves open and return at once when
 * there are none. lidas_ remembers the customer and date of that read and decides which route
 * Totaliza takes.
 */
#include "sales/finance/KVDSimulaRec.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/RegistroFormularios.h"

#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace {

constexpr const char* kChave[] = {"CODFIL", "SEQUEN", "NUMPAR", "SUBPAR"};

using TChaveParcela = std::tuple<std::string, std::string, std::string, std::string>;

// SUBPAR is trimmed so that a blank-padded value and an empty one give the same key; without that,
// rows of the two queries could fail to pair.
TChaveParcela Chave(TDataSet& pDados) {
    return {pDados.FieldByName("CODFIL").AsString(), pDados.FieldByName("SEQUEN").AsString(),
            pDados.FieldByName("NUMPAR").AsString(), Trim(pDados.FieldByName("SUBPAR").AsString())};
}

// Each part falls back to an empty text because in SQL one NULL operand turns the whole || result
// NULL. With CODSER 1, NUMECF 2, NUMNOT 345 and CNT_RO 7 the text is 1/2-345[7]; without the
// counter it is 1/2-345.
std::string Documento(bool pComContador) {
    std::string venda = "COALESCE(VEN.CODSER, '') || '/' || COALESCE(VEN.NUMECF, '') || '-' || "
                        "COALESCE(TRIM(VEN.NUMNOT), '')";
    if (pComContador)
        venda += " || CASE WHEN COALESCE(VEN.CNT_RO, 0) > 0 THEN '[' || VEN.CNT_RO || ']' ELSE '' END";
    return venda + " AS VENDA";
}

// The ticked rows summed, each adding the corrected value pCorrigido finds for it (none when it gives nothing).
template <class F> TTotaisSimulacao SomaMarcadas(TDataSet& pParcelas, F&& pCorrigido) {
    TTotaisSimulacao t;
    const TBookmark marca = pParcelas.GetBookmark();
    pParcelas.DisableControls();
    for (pParcelas.First(); !pParcelas.Eof(); pParcelas.Next()) {
        if (pParcelas.FieldByName("CONSIDERAR").AsString() != "T")
            continue;
        t.Valor += pParcelas.FieldByName("VALOR").AsFloat();
        // The face value has already been added, so a ticked row without a corrected value still
        // counts in Valor but leaves Corrigido as it was.
        if (const std::optional<double> c = pCorrigido(pParcelas))
            t.Corrigido += *c;
    }
    if (pParcelas.BookmarkValid(marca))
        pParcelas.GotoBookmark(marca);
    pParcelas.EnableControls();
    return t;
}

} // namespace

TTotaisSimulacao SomaParcelasMarcadas(TDataSet& pParcelas, TDataSet& pAuxiliar) {
    if (!pParcelas.Active() || !pAuxiliar.Active())
        return {};
    std::map<TChaveParcela, double> corrigidos;
    // pAuxiliar is read once into a map, so its cursor ends past the last row; should a key
    // repeat, the last row read wins.
    for (pAuxiliar.First(); !pAuxiliar.Eof(); pAuxiliar.Next())
        corrigidos[Chave(pAuxiliar)] = pAuxiliar.FieldByName("VALATU").AsFloat();
    return SomaMarcadas(pParcelas, [&](TDataSet& pLinha) -> std::optional<double> {
        if (auto c = corrigidos.find(Chave(pLinha)); c != corrigidos.end())
            return c->second;
        return std::nullopt;
    });
}

TTotaisSimulacao SomaParcelasMarcadas(TDataSet& pParcelas) {
    if (!pParcelas.Active())
        return {};
    return SomaMarcadas(
        pParcelas, [](TDataSet& pLinha) -> std::optional<double> { return pLinha.FieldByName("VALATU").AsFloat(); });
}

TdmSimulaRec::TdmSimulaRec(TDbConnection* pConexao) : conexao_(pConexao) {
    qr_Parceiro.SQL().Add("SELECT DISTINCT NOMCLI FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    // the ticks live in the cache and are never written
    qr_Parcelas.SetCachedUpdates(true);
}

TDbConnection& TdmSimulaRec::Conexao() {
    TDbConnection& c = ConexaoGeral(conexao_);
    // Reassigned on every call, so a connection set by UsaConexao reaches the queries at the next
    // opening. The cast relies on DataSets() listing TDbDataSet members only.
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(&c);
    return c;
}

bool TdmSimulaRec::AbreParceiro(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    qr_Parceiro.Close();
    qr_Parceiro.ParamByName("FILCLI").SetAsString(pFilCli);
    qr_Parceiro.ParamByName("CODCLI").SetAsString(pCodCli);
    qr_Parceiro.Open();
    if (qr_Parceiro.IsEmpty()) {
        qr_Parceiro.Close();
        return false;
    }
    return true;
}

void TdmSimulaRec::Monta(TDbDataSet& pQuery, bool pAuxiliar, const std::string& pFilCli, const std::string& pCodCli,
                         TDateTime pData) {
    pQuery.Close();
    pQuery.SQL().Clear();
    // The initial tick depends on AGORA() in the query, not on :DATA: an instalment due yesterday
    // starts as T, one due today as F. :DATA only feeds CALCRECATU.
    std::string texto =
        "SELECT CAST(CASE WHEN TRUNC(REC.DATVEN) < TRUNC(AGORA()) THEN 'T' ELSE 'F' END AS CHAR(1)) AS CONSIDERAR, "
        "REC.DATVEN AS VENCIMENTO, REC.VLRPAR AS VALOR, VEN.CODFIL AS FILIAL, " +
        Documento(!pAuxiliar) +
        ", REC.NUMPAR || '-' || COALESCE(TRIM(REC.SUBPAR), '') AS PARCELA, VEN.DATHOR AS DATAVENDA, "
        "CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, 0, :DATA) AS VALATU, PLA.APEPGT AS PLANO, "
        "REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR";
    if (!pAuxiliar)
        texto += ", PLA.DESANT, OPERACAOCAIXA('REC', REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR) AS OPEREC";
    texto += " FROM KV_REC REC INNER JOIN KV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN"
             " LEFT JOIN KV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT"
             " WHERE REC.FLGEST = 'A' AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL AND VEN.FILCLI = :FILCLI"
             " AND VEN.CODCLI = :CODCLI ORDER BY REC.DATVEN";
    pQuery.SQL().Add(texto);
    pQuery.ParamByName("FILCLI").SetAsString(pFilCli);
    pQuery.ParamByName("CODCLI").SetAsString(pCodCli);
    pQuery.ParamByName("DATA").SetAsDateTime(pData);
}

bool TdmSimulaRec::AbreParcelas(const std::string& pFilCli, const std::string& pCodCli, TDateTime pData) {
    Conexao();
    Monta(qr_Parcelas, false, pFilCli, pCodCli, pData);
    qr_Parcelas.Open();
    lidas_ = {pFilCli, pCodCli, pData};
    // An empty result is closed, which makes Totaliza return zeros and Marca do nothing until a
    // later read finds rows.
    if (qr_Parcelas.IsEmpty()) {
        qr_Parcelas.Close();
        return false;
    }
    for (int i = 0; i < qr_Parcelas.FieldCount(); ++i)
        qr_Parcelas.Fields(i).SetReadOnly(UpperCase(qr_Parcelas.Fields(i).FieldName()) != "CONSIDERAR");
    for (const char* c : {"VALOR", "VALATU"})
        DefineFormatoCampo(qr_Parcelas.FieldByName(c), 12, 2, false, 2);
    return true;
}

TTotaisSimulacao TdmSimulaRec::Totaliza(const std::string& pFilCli, const std::string& pCodCli, TDateTime pData) {
    if (!qr_Parcelas.Active())
        return {};
    // the rows on screen already hold VALATU at their own date
    if (lidas_.FilCli == pFilCli && lidas_.CodCli == pCodCli && lidas_.Data == pData)
        return SomaParcelasMarcadas(qr_Parcelas);
    // The same conditions are queried again at pData, so an instalment that stopped meeting them
    // since AbreParcelas has no pair here: it adds to Valor and not to Corrigido.
    Conexao();
    Monta(qr_ParcelaAux, true, pFilCli, pCodCli, pData);
    qr_ParcelaAux.Open();
    const TTotaisSimulacao t = SomaParcelasMarcadas(qr_Parcelas, qr_ParcelaAux);
    qr_ParcelaAux.Close();
    return t;
}

void TdmSimulaRec::Marca(TMarcacao pMarcacao) {
    TDataSet& p = qr_Parcelas;
    if (!p.Active() || p.IsEmpty())
        return;
    const TBookmark marca = p.GetBookmark();
    p.DisableControls();
    for (p.First(); !p.Eof(); p.Next()) {
        const bool marcada = p.FieldByName("CONSIDERAR").AsString() == "T";
        // DesmarcaTodas matches neither comparison and so gives false. For ticks T, F, T, Inverte
        // yields F, T, F, while MarcaTodas edits just the middle row.
        const bool nova = pMarcacao == TMarcacao::Inverte ? !marcada : pMarcacao == TMarcacao::MarcaTodas;
        if (nova == marcada)
            continue;
        p.Edit();
        p.FieldByName("CONSIDERAR").SetAsString(nova ? "T" : "F");
        p.Post();
    }
    if (p.BookmarkValid(marca))
        p.GotoBookmark(marca);
    p.EnableControls();
}

void TdmSimulaRec::Fecha() {
    qr_Parcelas.Close();
    qr_ParcelaAux.Close();
    qr_Parceiro.Close();
}

void RegistraModuloSimulaRec() {
    // Registered under the same name that dmSimulaRec() asks for; change both together.
    GaranteModulo<TModuloDados<TdmSimulaRec>>("TdmSimulaRec");
}

TdmSimulaRec& dmSimulaRec() {
    return ModuloDados<TdmSimulaRec>("TdmSimulaRec");
}
