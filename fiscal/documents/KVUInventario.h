#pragma once

#include "fiscal/documents/KVUInventarioItem.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUEstoque.h"
#include "shared/domain/KVUUsuario.h"

#include <memory>
#include <string>

// "A" open, "E" closed, "C" cancelled.
enum class TEnumSituacaoInventario { siAberto, siEncerrado, siCancelado };

// The header of one stock count of a branch (KV_INV); its key is Filial + Sequencia.
class TInventario : public TKorvelObject {
public:
    TInventario() = default;
    ~TInventario() override;

    // Open, with no closing user, closing date 0 and DataAtualizacao now.
    static std::unique_ptr<TInventario> NewInventario(const std::string& pFilial, const std::string& pSequencia,
                                                      std::unique_ptr<TEstoque> pEstoque,
                                                      std::unique_ptr<TUsuario> pUsuarioCriador, TDateTime pDataCriacao,
                                                      const std::string& pCodigoExterno, const std::string& pDescricao);

    const std::string& Filial() const noexcept { return FFilial; }
    const std::string& Sequencia() const noexcept { return FSequencia; }
    // Each rebuilds the key.
    void SetFilial(const std::string& pFilial);
    void SetSequencia(const std::string& pSequencia);

    TEnumSituacaoInventario Situacao = TEnumSituacaoInventario::siAberto;
    // The letter; empty for any other value.
    std::string GetSituacaoToString() const;
    // "Aberto", "Encerrado", "Cancelado", else "Indefinido".
    std::string GetSituacaoToText() const;
    // From the letter; any other text gives siAberto.
    void SetSituacao(const std::string& pValue);

    std::unique_ptr<TUsuario> UsuarioCriador;
    TDateTime DataCriacao;
    std::string Descricao;
    std::unique_ptr<TUsuario> UsuarioEncerrante;
    TDateTime DataEncerramento;
    // Keyed by its integer code as text.
    std::unique_ptr<TEstoque> Estoque;
    std::string CodigoExterno;
    TDateTime DataAtualizacao;
    TKorvelList<TInventarioItem> ItemList;

private:
    void MontaChave();

    std::string FFilial;
    std::string FSequencia;
};
