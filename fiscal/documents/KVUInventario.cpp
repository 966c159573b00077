/*
 * Holds the header of a stock count, keeps its key in step with branch and sequence, and
 * translates its situation to and from the stored letter. The three translations share one table,
 * so a new situation needs just one more row there.
 */
#include "fiscal/documents/KVUInventario.h"

#include <array>
#include <string_view>

namespace {

struct TCodigoSituacaoInventario {
    TEnumSituacaoInventario Situacao;
    std::string_view Letra;
    std::string_view Texto;
};

// The array size is part of the type, so adding a situation means raising the 3 as well.
constexpr std::array<TCodigoSituacaoInventario, 3> SituacoesInventario{{
    {TEnumSituacaoInventario::siAberto, "A", "Aberto"},
    {TEnumSituacaoInventario::siEncerrado, "E", "Encerrado"},
    {TEnumSituacaoInventario::siCancelado, "C", "Cancelado"},
}};

} // namespace

TInventario::~TInventario() = default;

std::unique_ptr<TInventario> TInventario::NewInventario(const std::string& pFilial, const std::string& pSequencia,
                                                        std::unique_ptr<TEstoque> pEstoque,
                                                        std::unique_ptr<TUsuario> pUsuarioCriador,
                                                        TDateTime pDataCriacao, const std::string& pCodigoExterno,
                                                        const std::string& pDescricao) {
    auto inv = std::make_unique<TInventario>();
    // The setters build the key; assigning FFilial or FSequencia directly would leave Chave stale.
    inv->SetFilial(pFilial);
    inv->SetSequencia(pSequencia);
    inv->Situacao = TEnumSituacaoInventario::siAberto;
    inv->UsuarioCriador = std::move(pUsuarioCriador);
    inv->DataCriacao = pDataCriacao;
    inv->Descricao = pDescricao;
    inv->CodigoExterno = pCodigoExterno;
    inv->Estoque = std::move(pEstoque);
    inv->DataEncerramento = TDateTime();
    inv->DataAtualizacao = Now();
    return inv;
}

void TInventario::SetFilial(const std::string& pFilial) {
    FFilial = pFilial;
    MontaChave();
}

void TInventario::SetSequencia(const std::string& pSequencia) {
    FSequencia = pSequencia;
    MontaChave();
}

void TInventario::MontaChave() {
    // "01" and "000123" give "01000123". Items copy this key when their number is set, so branch
    // and sequence should be final before items are made.
    Chave = FFilial + FSequencia;
}

std::string TInventario::GetSituacaoToString() const {
    for (const auto& s : SituacoesInventario)
        if (s.Situacao == Situacao)
            return std::string(s.Letra);
    return std::string();
}

std::string TInventario::GetSituacaoToText() const {
    for (const auto& s : SituacoesInventario)
        if (s.Situacao == Situacao)
            return std::string(s.Texto);
    return "Indefinido";
}

void TInventario::SetSituacao(const std::string& pValue) {
    // Set first, so an unmatched letter does not keep the earlier situation. The comparison is
    // exact: "E" closes the count, "e" leaves it open.
    Situacao = TEnumSituacaoInventario::siAberto;
    for (const auto& s : SituacoesInventario)
        if (s.Letra == pValue)
            Situacao = s.Situacao;
}
