#pragma once

#include "fiscal/intake/KVUSangriaOuReforcoLoadDAO.h"

#include <memory>
#include <string>

class TTransacaoBancoDAO;

// The open transit legs ('A') of one document id, loaded while it is made.
class TSangriaOuReforcoLoadQueryDAO final : public TSangriaOuReforcoLoadDAO {
public:
    TSangriaOuReforcoLoadQueryDAO(const std::string& pDocumento, TTransacaoBancoDAO* pTransacao);

    std::string Documento;

    void AbreQuery() override;
    void CarregaLista() override;
    std::unique_ptr<TSangriaOuReforco> newSangriaOuReforco() override;
};
