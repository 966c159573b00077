#pragma once

#include "platform/db/TDbQuery.h"

#include <string>

// The queries of the customer restriction check, on the older connection.
class Tdmres {
public:
    explicit Tdmres(TDbConnection* pConexao);

    TDbConnection& Conexao() { return *conexao_; }

    TDbQuery qrres, qrcli, qrDinCliExt, qrinscli, qrinsend, qrend, qrcep, qrProximo;

    // The branch's highest customer code plus one, right-aligned in six characters.
    std::string ProximoCodigoCliente(const std::string& pFilial);
    // Copies the external customer of the open qrDinCliExt into KV_CLI; false when no row was written.
    bool InsereCliente();
    // Copies its first address into KV_END, the city found by postal code when there is one.
    void InsereEndereco();

private:
    TDbConnection* conexao_;
};
