/*
 * Stores and reads customers' equipment in KV_EQP. Insert and update build their text from
 * ColunasEquipamento and bind it through SetParamEquipamento, which also looks up the address and
 * refuses the write when none is found. The insert first draws a new Sequen, so Filial must
 * already be set. LerEquipamento fills only the identifying fields of the equipment type and
 * address, not their contents.
 */
#include "fiscal/documents/KVUEquipamentoDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUEquipamento.h"
#include "shared/domain/KVUTransacao.h"

namespace {

// KV_EQP, in the table's sequence; the key comes first.
const char* const ColunasEquipamento[] = {"codfil", "sequen", "filteq", "seqteq", "signat", "filcli",
                                          "codcli", "filend", "numend", "numser", "deseqp", "desmar"};
// The first two columns, codfil and sequen, form the key; the update starts its SET list after
// them.
constexpr int kChave = 2;

void ExigeParticipante(const TTransacao* pTransacao) {
    if (!pTransacao || !pTransacao->Participante)
        throw TKorvelException("Transação ou participante do equipamento não informado.");
}

} // namespace

TLojaneUtilDAO* TEquipamentoDAO::Util() const {
    return GetLojaneUtilDAO(Controlador);
}

void TEquipamentoDAO::InserirEquipamento(TEquipamento& pEquipamento, TTransacao* pTransacao) {
    ExigeParticipante(pTransacao);
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), true);
        std::string colunas, valores;
        for (const char* c : ColunasEquipamento) {
            // The lists grow side by side, "codfil, sequen" against ":codfil, :sequen", so names
            // and parameters stay in step.
            colunas += (colunas.empty() ? "" : ", ") + std::string(c);
            valores += (valores.empty() ? ":" : ", :") + std::string(c);
        }
        sql.Add("INSERT INTO KV_EQP (" + colunas + ") VALUES (" + valores + ")");
        sql.MoveToQuery();
        // Has to come before the binding, which reads Sequen; the object keeps the new number even
        // if the address search then throws.
        GeraChaveEquipamento(pEquipamento);
        SetParamEquipamento(pEquipamento, *pTransacao, sql);
    }
    q->ExecSQL();
}

void TEquipamentoDAO::AtualizarEquipamento(TEquipamento& pEquipamento, TTransacao* pTransacao) {
    ExigeParticipante(pTransacao);
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), true);
        std::string atribuicoes;
        // From index 2 on, giving "filteq = :filteq, seqteq = :seqteq" and so on; the key columns
        // appear only in the WHERE.
        for (int i = kChave; i < static_cast<int>(std::size(ColunasEquipamento)); ++i)
            atribuicoes +=
                (atribuicoes.empty() ? "" : ", ") + std::string(ColunasEquipamento[i]) + " = :" + ColunasEquipamento[i];
        sql.Add("UPDATE KV_EQP SET " + atribuicoes + " WHERE codfil = :codfil AND sequen = :sequen");
        sql.MoveToQuery();
        SetParamEquipamento(pEquipamento, *pTransacao, sql);
    }
    q->ExecSQL();
}

std::unique_ptr<TEquipamento> TEquipamentoDAO::LerEquipamento(const std::string& pFilial, const std::string& pSequen) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(
            "SELECT codfil, sequen, filteq, seqteq, signat, filcli, codcli, filend, numend, numser, deseqp, desmar");
        sql.Add("  FROM KV_EQP WHERE codfil = :codfil AND sequen = :sequen");
        sql.SetParam("codfil", pFilial);
        sql.SetParam("sequen", pSequen);
    });
    if (q->IsEmpty())
        return nullptr;
    const auto texto = [&](const char* coluna) { return q->FieldByName(coluna).AsString(); };
    auto e = std::make_unique<TEquipamento>(TEquipamentoHelper::MontaChave(pFilial, pSequen));
    e->Filial = texto("codfil");
    e->Sequen = texto("sequen");
    // SetParamEquipamento recognises a type by its Chave, so the key is set only when the row
    // names one.
    if (!texto("filteq").empty()) {
        TTipoDeEquipamento* tipo = e->TipoDeEquipamento();
        tipo->Chave = TTipoDeEquipamentoHelper::MontaChave(texto("filteq"), texto("seqteq"));
        tipo->Filial = texto("filteq");
        tipo->Sequen = texto("seqteq");
    }
    e->Signat = q->FieldByName("signat").AsInteger();
    // FilCli and CodCli are taken over only along with an address branch.
    if (!texto("filend").empty()) {
        TEndereco* endereco = e->Endereco();
        const int numend = q->FieldByName("numend").AsInteger();
        endereco->Chave = TEnderecoHelper::MontaChave(texto("filend"), numend);
        endereco->CodFil = texto("filend");
        endereco->NumEnd = numend;
        endereco->FilCli = texto("filcli");
        endereco->CodCli = texto("codcli");
    }
    e->NumeroSerie = texto("numser");
    e->DescricaoEquipamento = texto("deseqp");
    e->DescricaoMarcaLivre = texto("desmar");
    return e;
}

void TEquipamentoDAO::GeraChaveEquipamento(TEquipamento& pEquipamento) {
    pEquipamento.Sequen = ProximaSequenciaEquipamento(pEquipamento.Filial);
    // The key is built from the new Sequen, so it has to follow the line above.
    pEquipamento.Chave = TEquipamentoHelper::MontaChave(pEquipamento.Filial, pEquipamento.Sequen);
}

std::string TEquipamentoDAO::ProximaSequenciaEquipamento(const std::string& pFilial) {
    return Util()->ProximoCodigo("KV_EQP", pFilial);
}

void TEquipamentoDAO::SetParamEquipamento(TEquipamento& pEquipamento, const TTransacao& pTransacao, TSqlAdd& pSqlAdd) {
    // Step 1.
    pSqlAdd.SetParam("codfil", pEquipamento.Filial);
    pSqlAdd.SetParam("sequen", pEquipamento.Sequen);
    TTipoDeEquipamento* tipo = pEquipamento.TipoDeEquipamento();
    const bool comTipo = !tipo->Chave.empty();
    // A type without a key is bound as two empty texts, whatever its branch and number hold.
    pSqlAdd.SetParam("filteq", comTipo ? tipo->Filial : std::string());
    pSqlAdd.SetParam("seqteq", comTipo ? tipo->Sequen : std::string());
    pSqlAdd.SetParam("signat", pEquipamento.Signat);

    // Step 2.
    TEndereco& endereco = *pEquipamento.Endereco();
    const TParceiro& participante = *pTransacao.Participante;
    // Branch and code are taken as a pair: with FilCli "001" and a blank CodCli both come from the
    // participant, so the two sources are not mixed.
    const bool doEndereco = !Trim(endereco.FilCli).empty() && !Trim(endereco.CodCli).empty();
    pSqlAdd.SetParam("filcli", doEndereco ? endereco.FilCli : participante.FilCli);
    pSqlAdd.SetParam("codcli", doEndereco ? endereco.CodCli : participante.CodCli);

    // Step 3.
    TEnderecoDAO* enderecos = Util()->EnderecoDAO();
    // The first identification that is complete picks the search: address branch and number, then
    // the checkout key, then the document. There is no second try, so a code that is not found
    // does not fall back to the document.
    const TParceiroChaveCheckout* ck = endereco.ChaveAlternativaParceiro();
    bool achou = false;
    if (!endereco.CodFil.empty() && endereco.NumEnd != 0)
        achou = enderecos->BuscaEndereco(endereco, participante, TEnumTipoBuscaParceiro::tbCodigo);
    else if (ck && !ck->Filial.empty() && !ck->NumeroECF.empty() && endereco.ChaveAlternativaEndereco != 0)
        achou = enderecos->BuscaEndereco(endereco, participante, TEnumTipoBuscaParceiro::tbCodigoCheckout);
    else if (!endereco.Documento.empty())
        achou = enderecos->BuscaEndereco(endereco, participante, TEnumTipoBuscaParceiro::tbDocumento);
    // Also reached when the address has none of the three identifications, since achou then stays
    // false.
    if (!achou)
        throw TKorvelException("Endereço do partipante do equipamento não localizado.");

    // Step 4.
    pSqlAdd.SetParam("filend", endereco.CodFil);
    // An address identified by checkout key or document had no complete branch and number before
    // the search, so both are bound after it.
    pSqlAdd.SetParam("numend", endereco.NumEnd);
    pSqlAdd.SetParam("numser", pEquipamento.NumeroSerie);
    pSqlAdd.SetParam("deseqp", pEquipamento.DescricaoEquipamento);
    pSqlAdd.SetParam("desmar", pEquipamento.DescricaoMarcaLivre);
}
