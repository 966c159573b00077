// The DAV screen's pre-save checks over the items and the closing rules on the private cluster.
#include "sales/dav/tests/PedixVerificacoesTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;
using R = TRegraAutorizacao;

class VerificacoesItens : public VerificacoesPedix {
protected:
    void SetUp() override {
        VerificacoesPedix::SetUp();
        t->PassaItens = true;
        // Two open items at 10.00, taken at the counter of the DAV's branch (the consumer-sale customer may buy
        // them); the others cancelled.
        TDataSet& itens = dmPedix().qr_Item;
        int n = 0;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            itens.Edit();
            DefineValores(itens, {{"FLGEST", Variant(std::string(++n <= 2 ? "A" : "C"))},
                                  {"TIPENT", Variant(std::string("0"))},
                                  {"FILRES", Variant(std::string("001"))},
                                  {"QTDITE", Variant(1.0)},
                                  {"VLRITE", Variant(10.0)},
                                  {"VLRENT", Variant(10.0)},
                                  {"VLRCUS", Variant(10.0)},
                                  {"ISEICM", Variant(0.0)},
                                  {"TAXDES", Variant(0.0)},
                                  {"PROMOC", Variant(std::string("N"))},
                                  {"DESCRI", Variant(std::string("Produto ") + std::to_string(n))},
                                  {"DESMAT", Variant(std::string("Produto ") + std::to_string(n))},
                                  {"SUBTRI", Variant(std::string("00"))},
                                  {"USALOT", Variant(std::string("F"))},
                                  {"FLGPON", Variant::Null()},
                                  {"CONTRO", Variant(std::string("F"))}});
            itens.Post();
        }
        Define(H(), {{"TIPENT", Variant(std::string("0"))},
                     {"PLA_VLRMIN", Variant(0.0)},
                     {"PLA_VLRMAX", Variant(100000.0)},
                     {"PLA_PRAMIN", Variant(0)},
                     {"PLA_PRAMAX", Variant(1000)},
                     {"PLA_PZOMIN", Variant(0)},
                     {"PLA_PZOMAX", Variant(1000)}});
        H().Post();
    }
};

TEST_F(VerificacoesItens, PedidoDeDemonstracao) {
    EXPECT_EQ(Verifica(), std::nullopt);
    EXPECT_EQ(Pedidos(), TPedidos{});
}

} // namespace
