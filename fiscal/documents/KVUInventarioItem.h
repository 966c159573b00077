#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUProdutoServico.h"

#include <memory>
#include <string>

// One counted grade cell of a stock count (KV_IIN). Its key is the count's key followed by the item number.
class TInventarioItem : public TKorvelObject {
public:
    // pInventario must be a TInventario: "Classe Inválida esperado TInventario" otherwise.
    TInventarioItem(int pNumeroItem, TKorvelObject* pInventario);

    TKorvelObject* Inventario() const noexcept { return FInventario; } // not owned
    int NumeroItem() const noexcept { return FNumeroItem; }
    // Rebuilds the key.
    void SetNumeroItem(int pNumeroItem);

    std::unique_ptr<TProdutoServico> Produto;
    Currency QuantEstoque;
    Currency QuantReservada;
    Currency PrimeiraContagem;
    Currency SegundaContagem;
    Currency TerceiraContagem;
    Currency QuartaContagem;
    Currency UltimaContagem;
    std::string CodigoExterno;

private:
    TKorvelObject* FInventario;
    int FNumeroItem = 0;
};
