#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <cstdint>
#include <memory>
#include <string>

class TDbConnection;

// One delivery type of the chain (a TD_ENT row), keyed by its code.
class TTipoEntrega : public TKorvelObject {
public:
    explicit TTipoEntrega(const std::string& pChave);

    std::string Codigo;        // TIPENT, "0" to "7"
    std::string Descricao;     // DESENT
    bool Ativo = false;        // ENTATI = "T"
    int Prazo = -1;            // PRZENT in days; -1 until loaded
    std::string PrazoTexto;    // PRZENT trimmed; empty without a lead time
    uint8_t EntregaFilial = 0; // ENTFIL: 0 the item's choice, 1 and 2 fix the reserve branch

    // 0, 1 and 2 stay; any other value is 0.
    static uint8_t EntregaFilialDeInteiro(int valor);
};

class TTipoEntregaList : public vendalo::TKorvelList<TTipoEntrega> {
public:
    void Adiciona(std::unique_ptr<TTipoEntrega> pItem, const std::string& pChave);
    // Nothing for an unknown or empty key.
    TTipoEntrega* Localiza(const std::string& pChave) const;
};

// Every row of TD_ENT as a delivery type keyed by TIPENT; the caller owns the list.
std::unique_ptr<TTipoEntregaList> CarregaTiposEntrega(TDbConnection& pConexao);
