#pragma once

// The pre-save checks' fixtures: the demo DAV with a header that passes every rule, the requests the run leaves in
// the authorisation's rows and the refusal it raises. The checks run on a document of their own datasets
// (VerificacoesDocumento) answered by the recording screen (pages, fields, questions, the observation limits, the
// authorisation's rows and last user); the save and the window's own answers run on the screen (VerificacoesPedix),
// whose document answers the same recording screen unless the case gives the window its answers back.
#include "sales/dav/tests/DocumentoCalculoTeste.h"
#include "sales/dav/tests/PedixCalculoTeste.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/SolicitacoesAutorizacao.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUKorvelException.h"

#include <optional>
#include <set>
#include <tuple>

namespace korvel::test {

// The items pass is left out: the save's cases keep the demo's items as they are, which the items' rules would refuse.
class TPedixVerificacoes : public TPedixCalculo {
public:
    void CheckPedidoItens() override {}
};

// On a document the items pass is counted; without PassaItens it is left out (the header cases keep the demo's items
// as they are, which the items' rules would refuse), with it the items pass and the closing rules run too.
class TDocumentoVerificacoes : public TDocumentoCalculo {
public:
    using TDocumentoCalculo::TDocumentoCalculo;
    bool PassaItens = false;
    int PassesItens = 0;
    void CheckPedidoItens() override {
        ++PassesItens;
        if (PassaItens)
            TDocumentoPedix::CheckPedidoItens();
    }
};

using TPedido = std::tuple<int, std::string, double>;
using TPedidos = std::set<TPedido>;

inline TfrmAutorizacao& Autorizacao() {
    return JanelaPesquisa<TfrmAutorizacao>("TfrmAutorizacao");
}

inline TDateTime Hoje(int dias) {
    return TDateTime(Date().Val + dias);
}

// The values of a header that passes every rule.
inline void CabecalhoValido(TDataSet& cab) {
    DefineValores(cab, {{"FLGEST", Variant(std::string("A"))},
                        {"FILCLI", Variant(std::string("001"))},
                        {"CODCLI", Variant(std::string("000001"))},
                        {"CLI_SIGNAT", Variant(2)},
                        {"CLI_NUMDOC", Variant::Null()},
                        {"TIPENT", Variant(std::string("1"))},
                        {"ENDENT", Variant::Null()},
                        {"ENDCOB", Variant::Null()},
                        {"ENDFAT", Variant::Null()},
                        {"DATENT", Variant(Hoje(1))},
                        {"DATPRI", Variant(Hoje(30))},
                        {"FILCODPLA", Variant(std::string("001000010"))},
                        {"FILPGT", Variant(std::string("001"))},
                        {"CODPGT", Variant(std::string("000010"))},
                        {"TOTITE", Variant(100.0)},
                        {"VLRTOT", Variant(100.0)},
                        {"VLRPAR", Variant(100.0)},
                        {"QTDPAR", Variant(1)},
                        {"SINAL", Variant(0.0)},
                        {"VLRFRE", Variant(0.0)},
                        {"VLRFRE_CALC", Variant(0.0)},
                        {"VLRDES", Variant(0.0)},
                        {"VLRDES_DESC", Variant(0.0)},
                        {"VLRDES_ACRE", Variant(0.0)},
                        {"TAXDES_DESC", Variant(0.0)},
                        {"TAXDES_ACRE", Variant(0.0)},
                        {"TAXDES", Variant(0.0)},
                        {"TOTSUB", Variant(0.0)},
                        {"VLRSAD", Variant(0.0)},
                        {"TOTPRM", Variant(0.0)},
                        {"PLA_PRIIDE", Variant(0)},
                        {"PLA_PARMIN", Variant(0)},
                        {"PLA_PARMAX", Variant(99)},
                        {"PLA_DE1MIN", Variant(-5.0)},
                        {"PLA_DE1MAX", Variant(5.0)},
                        {"PLA_ENTVLR", Variant(std::string("T"))},
                        {"PLA_PRIMIN", Variant(0)},
                        {"PLA_PRIMAX", Variant(1000)},
                        {"PLA_JURTOT", Variant(0.0)},
                        {"PLACAT", Variant::Null()},
                        {"CODSER", Variant::Null()},
                        {"FILPRE", Variant(std::string("001"))},
                        {"CODPRE", Variant(1)}});
}

inline std::string Mensagem(TRegraAutorizacao r, const std::vector<std::string>& pecas = {}) {
    return MensagemAutorizacao(r, pecas);
}

class VerificacoesPedix : public korvel::test::TotaisPedix {
public:
    TTelaPedixRegistrada registrada;
    // The window's own message boxes, for a fixture that gives the window its answers back.
    int Resposta = idOK;
    std::vector<std::string> Mensagens;

protected:
    std::unique_ptr<TPedixCalculo> NovaTela() override { return std::make_unique<TPedixVerificacoes>(); }

    void SetUp() override {
        TotaisPedix::SetUp();
        t = static_cast<TPedixVerificacoes*>(tela.get());
        t->UsaTela(&registrada);
        registrada.Linhas = &Autorizacao();
        Exec("SELECT carrega_demo_dav_verificacoes()");
        TSessao& s = Sessao();
        s.UsuarioNivel = 2;
        s.PAPHOTO = false;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        TdmPedix& dm = dmPedix();
        for (TDbDataSet* q : {&dm.qr_CFG, &dm.qu_Serie, &dm.qr_Plano}) {
            q->Close();
            q->Open();
        }
        t->Editavel = true;
        t->Precos.ChecaTabelaPreco = true;
        t->Precos.FilialPrecoTela = t->Precos.FilialPrecoComparar = "001";
        t->Precos.CodigoPrecoTela = t->Precos.CodigoPrecoComparar = "1";
        Controle<TMappedComboBox>(*t, "EditFilial").SetValue("001");
        // A header that passes every rule: the consumer-sale customer, plan 000010 with wide limits.
        CabecalhoValido(H());
        H().Post();
        respostas_ = std::make_unique<TMessageAnswererScope>([this](const TMessageRequest& r) {
            Mensagens.push_back(r.Caption + ": " + r.Text);
            return Resposta;
        });
    }
    void TearDown() override {
        t->UsaTela(nullptr);
        respostas_.reset();
        TotaisPedix::TearDown();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    static TDataSet& H() { return dmPedix().qr_Pedido; }

    // The run: the refusal's text (empty for a silent stop), nothing when it passed.
    std::optional<std::string> Verifica() {
        try {
            t->CheckPedido();
            return std::nullopt;
        } catch (const TKorvelException& e) {
            return std::string(e.what());
        }
    }

    static TPedidos Pedidos() {
        TPedidos p;
        TDataSet& aut = Autorizacao().qrAUT;
        for (aut.First(); !aut.Eof(); aut.Next())
            p.insert({aut.FieldByName("TIPAUT").AsInteger(), aut.FieldByName("COMPLE").AsString(),
                      aut.FieldByName("TAXDES").AsFloat()});
        return p;
    }

    std::string Consulta(const std::string& sql) {
        std::string linhas;
        for (const std::string& linha : Rows(dmGeral().Db, sql))
            linhas += linha + "\n";
        return linhas;
    }

    TPedixVerificacoes* t = nullptr;
    std::unique_ptr<TMessageAnswererScope> respostas_;
};

// The pre-save checks on a document of its own datasets: DAV 00000012 with the same header, its requests in the
// recording screen's own authorisation rows, the screen's state as the window gives it (its branch, the price table's
// and the delivery type's fields shown, the delivery types read).
class VerificacoesDocumento : public TotaisDocumento {
public:
    TTelaPedixRegistrada& registrada = tela;

protected:
    std::unique_ptr<TDocumentoCalculo> NovoDocumento() override {
        return std::make_unique<TDocumentoVerificacoes>(tela, dmGeral().Db);
    }

    void SetUp() override {
        TotaisDocumento::SetUp();
        t = static_cast<TDocumentoVerificacoes*>(doc.get());
        atual_ = &Dm();
        Exec("SELECT carrega_demo_dav_verificacoes()");
        TSessao& s = Sessao();
        s.UsuarioNivel = 2;
        s.PAPHOTO = false;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        TdmPedix& dm = Dm();
        for (TDbDataSet* q : {&dm.qr_CFG, &dm.qu_Serie, &dm.qr_Plano}) {
            q->Close();
            q->Open();
        }
        t->Editavel = true;
        t->Precos.ChecaTabelaPreco = true;
        t->Precos.FilialPrecoTela = t->Precos.FilialPrecoComparar = "001";
        t->Precos.CodigoPrecoTela = t->Precos.CodigoPrecoComparar = "1";
        t->FilialPedido = "001";
        t->TabelaPrecoVisivel = true;
        t->TipoEntregaVisivel = true;
        t->TiposEntrega = CarregaTiposEntrega(dm.Conexao());
        CabecalhoValido(H());
        H().Post();
    }
    void TearDown() override {
        atual_ = nullptr;
        TotaisDocumento::TearDown();
    }

public:
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TDataSet& H() { return Dm().qr_Pedido; }
    // The authorisation's rows the run leaves.
    TDbDataSet& Aut() { return tela.LinhasAutorizacao().Solicitacoes; }
    TDbDataSet& Vdd() { return tela.LinhasAutorizacao().Vendedores; }
    // The data module of the case running, for the helpers outside the fixture.
    static TdmPedix& Dados() { return *atual_; }

    std::optional<std::string> Verifica() {
        try {
            t->CheckPedido();
            return std::nullopt;
        } catch (const TKorvelException& e) {
            return std::string(e.what());
        }
    }
    TPedidos Pedidos() {
        TPedidos p;
        TDataSet& aut = Aut();
        for (aut.First(); !aut.Eof(); aut.Next())
            p.insert({aut.FieldByName("TIPAUT").AsInteger(), aut.FieldByName("COMPLE").AsString(),
                      aut.FieldByName("TAXDES").AsFloat()});
        return p;
    }
    std::string Consulta(const std::string& sql) {
        std::string linhas;
        for (const std::string& linha : Rows(dmGeral().Db, sql))
            linhas += linha + "\n";
        return linhas;
    }

    TDocumentoVerificacoes* t = nullptr;

private:
    inline static TdmPedix* atual_ = nullptr;
};

// Item numite of the case's document takes the values, posted.
inline void ItemDoc(int numite, const TValores& valores) {
    TDataSet& itens = VerificacoesDocumento::Dados().qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(numite)));
    DefineValores(itens, valores);
    itens.Post();
}

inline void Item(int numite, const TValores& valores) {
    TDataSet& itens = dmPedix().qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(numite)));
    DefineValores(itens, valores);
    itens.Post();
}

} // namespace korvel::test
