#pragma once

#include "fiscal/intake/KVUFabricaCheckoutDAO.h"
#include "fiscal/intake/KVUTransacaoLoadDAO.h"
#include "fiscal/intake/tests/LeituraTransacao.h" // C
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

// The transactions of a text, read as the CF-e SAT authoriser reads them.
inline std::unique_ptr<TKorvelList<TTransacao>> CarregaTransacoes(const std::string& pXml) {
    TFabricaCheckoutDAO fabrica(TEnumTipoConexao::tcXML, pXml);
    std::unique_ptr<TTransacaoLoadDAO> dao = fabrica.GetTransacaoDAO();
    return dao->newTransacoes();
}

// A document of the given "Transacao" elements.
inline std::string Documento(const std::string& pTransacoes) {
    return "<Transacoes Filial=\"001\" ECF=\"003\">" + pTransacoes + "</Transacoes>";
}

inline std::string ArquivoDeTeste(const std::string& pNome) {
    std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/fiscal/intake/tests/data/" + pNome, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The transactions of a checked-in fixture, by their Id.
struct TCargaFixture {
    std::unique_ptr<TKorvelList<TTransacao>> Lista;
    std::map<std::string, TTransacao*> PorId;

    explicit TCargaFixture(const std::string& pNome) : Lista(CarregaTransacoes(ArquivoDeTeste(pNome))) {
        for (const auto& t : *Lista)
            PorId[t->Chave] = t.get();
    }
    TTransacao& operator[](const std::string& pId) const {
        auto it = PorId.find(pId);
        if (it == PorId.end())
            throw Exception("Transação " + pId + " ausente do fixture");
        return *it->second;
    }
};

// The message of what the work raised, "" when it raised nothing.
template <class F> std::string ErroDe(F work) {
    try {
        work();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}
