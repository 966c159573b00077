#pragma once

#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/products/tests/ServicosProdutosTeste.h"
#include "sales/shell/Sessao.h"

namespace korvel::test {

// The product finders' set-up: the search fixture with the finders' demo rows, the login at branch 001, stock
// validation on and the balances of the branch's own stock.
class ProdutosBanco : public PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING");
        Exec("SELECT carrega_demo_produtos_busca()");
        Exec("UPDATE kv_cfg SET filmat_aux = NULL, codmat_aux = NULL, codcor_aux = NULL, codtam_aux = NULL");
        Sessao().FilialAtual = "001";
        Sessao().VLDESTEXT = false;
        Sessao().VALIDA_ESTOQUE_PEDIX = true;
        // as with no DAV screen open
        ValoresPedixTeste() = {};
    }
    void TearDown() override {
        LimpaValoresPedixTeste();
        ReiniciaSessao();
        PesquisaBanco::TearDown();
    }
};

} // namespace korvel::test
