#pragma once

#include "fiscal/middleware/tests/LojaTeste.h"

#include <memory>
#include <string>

// A vault record of a plain NFC-e of branch 001, checkout 5, series 1.
inline std::unique_ptr<TGuarda> NotaTeste(int numnot, const std::string& cnpj = "11222333000181") {
    auto g = std::make_unique<TGuarda>();
    g->CNPJ = cnpj;
    g->SetCodfil("001");
    g->SetNumecf("5");
    g->SetCodser("1");
    g->Numnot = numnot;
    g->ModeloFiscal = TEnumModeloDocumento::mdNFCe;
    g->Operacao = TEnumOperacaoGuarda::ogVenda;
    g->XMLSefaz = "<NFe>" + std::to_string(numnot) + "</NFe>";
    return g;
}

// A migrated store with a vault DAO on its connection.
class GuardaTeste : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        dao = TFabricaMiddlewareDAO::GetGuardaDAO(Transacao());
    }
    // A vault row stored by this store.
    std::unique_ptr<TGuarda> Guardada(int numnot, const std::string& cnpj = "11222333000181") {
        auto g = NotaTeste(numnot, cnpj);
        EXPECT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk);
        return g;
    }
    // The copy of a vault row as another store sends it: its own Id there, a document this store does not
    // hold.
    static std::unique_ptr<TGuarda> GuardaDeFora(int numnot, const std::string& cnpj = "99888777000166") {
        auto g = NotaTeste(numnot, cnpj);
        g->Id = 7000 + numnot;
        g->DataInclusao = EncodeDateTime(2026, 11, 30, 17, 0, 0, 0);
        return g;
    }
    // Such a copy that the store refuses to keep: it lacks the branch code.
    static std::unique_ptr<TGuarda> GuardaRecusada(int numnot) {
        auto g = GuardaDeFora(numnot);
        g->SetCodfil("");
        return g;
    }
    // The count of rows seen from another connection: only what was committed.
    int ConfirmadasFora(const std::string& tabela) {
        auto outra = Conecta();
        TDbQuery q(outra->Conn());
        q.SQL().Add("SELECT count(*) FROM " + tabela);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    std::unique_ptr<TGuardaDAO> dao;
};
