// The partner document's save checks and page rules against the private cluster with the demo customers, without
// a window: what the screen shows is given as the document's choices, and a screen of the test's records the pages,
// focuses and messages the rules ask for.
#include "sales/customers/DocumentoParceiro.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/customers/tests/TelaParceiroTeste.h"
#include "sales/foundation/KVUNovoCodigo.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

// Takes the partner document through loading, checking and saving with a recording screen in place
// of a window. The document works on the data module's rows and on a set of choices that say what
// the screen shows, and it reports back through pages, focuses, messages and steps that the tests
// compare. Le loads a demo customer, Escolhas derives matching choices from it, and Valida runs
// the checks one by one. The later tests call ExecutaGravacao for the whole save. Permissions, the
// current partner and the partner services live outside the fixture, so they are put back after
// each test.
class DocumentoParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        // The current partner is shared state outside the fixture. It is cleared here and in
        // TearDown so that no test starts with a partner another one left.
        DefineParceiroAtual("", "");
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        // The document is given the module and the screen to work on, so both must exist first and
        // outlast it.
        documento = std::make_unique<TDocumentoParceiro>(*dm, tela);
    }
    void TearDown() override {
        // Released in the reverse of the building order: the document works on the module's data
        // sets, so it goes first.
        documento.reset();
        dm.reset();
        // Removes the callbacks a test installed. They may refer to variables of a test body that
        // has already ended.
        korvel::test::LimpaServicosParceiro();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Grants exactly the permissions listed and withdraws all the others. Numbers start at 1 while
    // the list starts at 0, so permission 158 sits at index 157. A number must lie between 1 and
    // QuantidadePermissoes, since nothing here checks it.
    static void Permite(const std::vector<int>& pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    // The configuration and the partner's own rows of branch 001, as the screen reads them.
    void Le(const char* pCodigo) {
        // Reopened so that a change a test made to the configuration table is seen.
        dm->Cfg.Close();
        dm->Cfg.Open();
        for (TDbDataSet* d : {&dm->Clientes, &dm->Enderecos, &dm->SPC}) {
            d->Close();
            d->ParamByName("FILCLI").SetAsString("001");
            d->ParamByName("CODCLI").SetAsString(pCodigo);
            d->Open();
        }
        // Leaves the customer in edit state, so a test can assign fields at once, as a user typing
        // in the screen would.
        dm->Clientes.Edit();
    }
    // The screen's choices as it shows the loaded customer.
    TDocumentoParceiro::TEscolhas Escolhas() {
        TDataSet& c = dm->Clientes;
        TDocumentoParceiro::TEscolhas e;
        e.TipoPessoa = c.FieldByName("FLGTIP").AsInteger();
        e.TipoDocumento = 0;
        e.TextoTipoDocumento = "IE";
        e.Filial = "001";
        e.Nome = c.FieldByName("NOMCLI").AsString();
        e.Sobrenome = c.FieldByName("ULTNOM").AsString();
        e.Documento = c.FieldByName("NUMDOC").AsString();
        e.Inscricao = c.FieldByName("INSEST").AsString();
        e.Pais = e.PaisEndereco = "1058";
        e.NomePaisEndereco = "BRASIL";
        return e;
    }
    // Every check the document runs, in the save's order; false when the save is refused.
    bool Valida(const TDocumentoParceiro::TEscolhas& pEscolhas) {
        TDocumentoParceiro& d = *documento;
        d.IniciaValidacao(pEscolhas);
        if (!d.ValidaInicio())
            return false;
        d.ValidaFinanceiro();
        d.ValidaPessoa();
        if (d.ValidaConfiguraveisAtivo()) {
            d.ValidaConfiguraveis();
            d.ValidaEnderecos();
        }
        d.ValidaCamposLivres();
        d.ValidaRelacoes();
        d.ValidaListas();
        // The second phase runs only once Decide has accepted, because the right side is skipped
        // when the left is false.
        return d.Decide() && d.SegundaFase();
    }

    // Declared before the document, so it is destroyed after it, and the document never outlives
    // the screen it reports to.
    korvel::test::TTelaParceiroTeste tela;
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TDocumentoParceiro> documento;
};

TEST_F(DocumentoParceiroDb, AnErrorShowsThePageOfItsFieldAndOneMessage) {
    Le("  7001");
    TDocumentoParceiro::TEscolhas e = Escolhas();
    // Only the choice is emptied and the row keeps its name, so the refusal shows that the check
    // reads what the screen gives.
    e.Nome.clear();
    EXPECT_FALSE(Valida(e));
    EXPECT_EQ(tela.Paginas, std::vector<TPaginaParceiro>{pgIdentificacao});
    ASSERT_EQ(tela.Avisos.size(), 1u);
    EXPECT_THAT(tela.Avisos[0].Texto, HasSubstr("Preencha o Nome do Parceiro."));
    EXPECT_EQ(tela.Avisos[0].Caption, "Aviso");
    // the address page's postal code is checked once per Brazilian address
    EXPECT_EQ(tela.CepsConferidos, dm->Enderecos.RecordCount());
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(DocumentoParceiroDb, ADocumentOfAnotherPartnerIsRefusedWithTheFocusInIt) {
    Le("  7001");
    TDocumentoParceiro::TEscolhas e = Escolhas();
    e.Documento = "11444777000161";
    // The number is put in the row as well as in the choices, so that the two agree as they would
    // after typing.
    dm->Clientes.FieldByName("NUMDOC").SetAsString(e.Documento);
    // Answers ready for questions asked on the way, so that none of them ends the save before the
    // duplicate is found.
    tela.Respostas = {idYes, idYes, idYes};
    EXPECT_FALSE(Valida(e));
    ASSERT_FALSE(tela.Avisos.empty());
    // Other messages may come before it, so only the last message and the last page are compared.
    EXPECT_EQ(tela.Avisos.back().Texto, "A Identificação informado para o parceiro já foi utilizado.");
    ASSERT_FALSE(tela.Paginas.empty());
    EXPECT_EQ(tela.Paginas.back(), pgIdentificacao);
    EXPECT_EQ(tela.Focos, std::vector<std::string>{"DBNUMDOC"});
}

TEST_F(DocumentoParceiroDb, ThePagesPermissionsAreCopiedWhenTheScreenShowsAndToldByTheScreen) {
    struct Caso {
        const char* Descricao;
        std::vector<int> Permissoes;
        TDocumentoParceiro::TAcessoPagina Acesso;
        std::vector<std::string> Financeiro, ContaCorrente;
    };
    // Without 158 the pages are refused, with it they can be read, and adding 159 lets them be
    // changed. In the first case 165 and 45 are held without 158, and the messages then name what
    // the user may alter. Each page lists its own: two items for the financial page and one for
    // the current account.
    const Caso casos[] = {
        {"without 158",
         {1, 165, 45},
         TDocumentoParceiro::tsNega,
         {"Usuário com as seguintes permissões: \n\r- Alterar plano padrão\n\r- Alterar limite de CC\n\rporém, sem "
          "permissão para visualizar os dados financeiros."},
         {"Usuário com as seguintes permissões: \n\r- Altera Limite de C/C\n\rporém, sem permissão para alterar os "
          "dados de conta corrente."}},
        {"without any",
         {1},
         TDocumentoParceiro::tsNega,
         {"Usuário sem permissão para visualizar dados financeiros."},
         {"Usuário sem permissão para visualizar dados de conta corrente."}},
        {"to see only",
         {1, 158},
         TDocumentoParceiro::tsConsulta,
         {"Usuário sem permissão para alterar dados financeiros."},
         {"Usuário sem permissão para alterar dados de conta corrente."}},
        {"to change", {1, 158, 159}, TDocumentoParceiro::tsAltera, {}, {}},
    };
    for (const Caso& c : casos) {
        Permite(c.Permissoes);
        // AcessoFinanceiro answers from this copy, not from the session, so it must be taken again
        // after each Permite.
        documento->CopiaPermissoesPaginas();
        const TDocumentoParceiro::TAcessoPagina acesso = documento->AcessoFinanceiro();
        EXPECT_EQ(acesso, c.Acesso) << c.Descricao;
        for (const bool financeiro : {true, false}) {
            // Empties the record in place. The document keeps working on the same screen object,
            // so each page's messages are seen alone.
            tela = {};
            if (financeiro)
                documento->AvisaFinanceiro(acesso);
            else
                documento->AvisaContaCorrente(acesso);
            std::vector<std::string> textos;
            for (const auto& a : tela.Avisos) {
                textos.push_back(a.Texto);
                EXPECT_EQ(a.Caption, "Aviso Permissão") << c.Descricao;
            }
            EXPECT_EQ(textos, financeiro ? c.Financeiro : c.ContaCorrente) << c.Descricao;
            // Only a refused page sends the user back to identification. Read-only access gives a
            // message and stays on the page.
            EXPECT_EQ(tela.Paginas, acesso == TDocumentoParceiro::tsNega ? std::vector<TPaginaParceiro>{pgIdentificacao}
                                                                         : std::vector<TPaginaParceiro>{})
                << c.Descricao;
        }
    }
    // given after the screen showed, they count from its next showing
    Permite({1});
    documento->CopiaPermissoesPaginas();
    // The session now holds everything needed, but the copy still has permission 1 alone, so both
    // pages stay refused.
    Permite({1, 158, 159, 193});
    EXPECT_EQ(documento->AcessoFinanceiro(), TDocumentoParceiro::tsNega);
    EXPECT_FALSE(documento->EntraVeiculos());
    for (const bool veiculos : {false, true}) {
        Permite(veiculos ? std::vector<int>{1, 193} : std::vector<int>{1});
        documento->CopiaPermissoesPaginas();
        // The refused entry above also left a message, which would spoil the count below.
        tela = {};
        EXPECT_EQ(documento->EntraVeiculos(), veiculos);
        EXPECT_EQ(tela.Avisos.size(), veiculos ? 0u : 1u);
    }
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(DocumentoParceiroDb, ANewRowTakesItsDefaultsAndTheValidatedDocumentGivesThePersonType) {
    dm->Cfg.Close();
    dm->Cfg.Open();
    // The length and kind of document decide the person type: none or an 11-digit CPF gives 0, a
    // 14-digit CNPJ gives 1.
    const struct {
        const char* Documento;
        int Tipo;
    } casos[] = {{"", 0}, {"39053344705", 0}, {"11444777000161", 1}};
    for (const auto& c : casos)
        for (const bool score : {false, true}) {
            documento->PreencheNovo("001", "  7999", c.Documento, score);
            TDataSet& r = dm->Clientes;
            EXPECT_TRUE(documento->Carga.Novo);
            EXPECT_EQ(r.FieldByName("NUMDOC").AsString(), c.Documento);
            EXPECT_EQ(r.FieldByName("FLGTIP").AsInteger(), c.Tipo) << c.Documento;
            // The flag is the inverse of the argument: with score it is F, without it T.
            EXPECT_EQ(r.FieldByName("EDICRE").AsString(), score ? "F" : "T");
            EXPECT_EQ(r.FieldByName("SIGNAT").AsInteger(), 2);
            EXPECT_EQ(r.FieldByName("GLOBAL").AsString(), "I");
            // Drops the row before the next round, so the same code can be used six times without
            // ever being stored.
            dm->Clientes.Cancel();
        }
}

TEST_F(DocumentoParceiroDb, TheRelationsAreReadInTheLettersOrder) {
    // T is inserted before F, so the expected "FT" cannot come from the order of insertion. Rows
    // that already exist are left alone, so the test does not depend on the demo customer's own
    // relations.
    Exec("INSERT INTO KV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  7002', 'T'), ('001', '  7002', 'F')"
         " ON CONFLICT DO NOTHING");
    Le("  7002");
    documento->LeRelacoes();
    EXPECT_EQ(documento->Carga.Relacoes, "FT");
}

TEST_F(DocumentoParceiroDb, TheCreditBureauFlagsAreNormalised) {
    // One flag for each case: a null and an unknown letter both become F, while a T must be kept.
    Exec("UPDATE kv_spc SET tem_tc = NULL, tem_cc = 'X', carloj = 'T' WHERE codcli = '  7001'");
    Le("  7001");
    documento->NormalizaSPC();
    EXPECT_EQ(dm->SPC.FieldByName("TEM_TC").AsString(), "F");
    EXPECT_EQ(dm->SPC.FieldByName("TEM_CC").AsString(), "F");
    EXPECT_EQ(dm->SPC.FieldByName("CARLOJ").AsString(), "T");
}

// A customer created as the registration screen creates one and saved by the document alone: a missing surname and
// an invalid CPF refuse the save and write nothing, then the customer and its address are stored and read again.
TEST_F(DocumentoParceiroDb, ANewCustomerIsCreatedAndSavedWithoutAWindow) {
    // Everything outside this list is refused, so the save has to succeed with these seven
    // permissions.
    Permite({1, 2, 45, 148, 152, 159, 222});
    // as the demo store: the partner's document required, an invalid one refused
    Exec("UPDATE KV_CFG SET VLDCLIEXT = 'F', USADOC = 'T', VALIDA_NUMDOC = 'T'");
    std::vector<std::string> davs;
    int simulacoes = 0;
    // Both callbacks capture local variables by reference, so they are valid only while this test
    // body runs.
    korvel::test::ParceiroTeste().AtualizaSimulacao = [&] { ++simulacoes; };
    korvel::test::ParceiroTeste().ParceiroDAV = [&](const std::string& f, const std::string& c) {
        davs.push_back(f + "|" + c);
    };
    // Read after the update above, so the rules use the changed settings.
    dm->Cfg.Close();
    dm->Cfg.Open();
    documento->LeCreditScore();
    const double numero = NovoCodigo(true, "CLI", "Parceiro", "", true, 6, "001", "CODCLI", "FILCLI", dm->Clientes);
    // Stops here if no number was given, since every later key is built from it.
    ASSERT_GT(numero, 0);
    // The number arrives as a floating-point value. It is made whole and padded on the left to six
    // characters, the width of the stored codes: 7003 would become "  7003".
    const std::string codigo = PadLeft(std::to_string(static_cast<long long>(numero)), 6);

    // the new row loaded as the screen loads it: its defaults, its credit-bureau row, a first address, its relatives,
    // then the new customer's defaults and its accounts
    documento->LeCliente(true, "001", codigo);
    documento->BtnNovoClick(false, "1058");
    documento->AbreContas("001", codigo);
    TDataSet& c = dm->Clientes;
    TDataSet& e = dm->Enderecos;
    ASSERT_EQ(e.RecordCount(), 1);
    EXPECT_EQ(e.FieldByName("NUMEND").AsInteger(), 1);
    // With no validated document the customer is a physical person, whose first address is a
    // residence. It also serves for billing, correspondence and invoices, as the three flags show.
    EXPECT_EQ(e.FieldByName("TIPEND").AsString() + "|" + e.FieldByName("DESEND").AsString(), "11|RESIDÊNCIA");
    for (const char* campo : {"ENDCOB", "ENDCOR", "USA_NF"})
        EXPECT_EQ(e.FieldByName(campo).AsString(), "T") << campo;
    EXPECT_EQ(c.FieldByName("ESTRAN").AsString(), "F");
    EXPECT_EQ(c.FieldByName("CODPAI").AsString(), "1058");
    EXPECT_EQ(e.FieldByName("CODPAI").AsString(), "1058");
    EXPECT_EQ(dm->SPC.FieldByName("CONSPC").AsString(), "F");
    // A Brazilian customer needs no change of person type, so nothing has been asked of the screen
    // yet.
    EXPECT_TRUE(tela.Passos.empty());
    using TValores = std::initializer_list<std::pair<const char*, std::string>>;
    // Every value is assigned as text, and each field turns it into its own type.
    const auto poe = [](TDataSet& pDados, TValores pValores) {
        for (const auto& [campo, valor] : pValores)
            pDados.FieldByName(campo).SetAsString(valor);
    };

    // typed: the name, a CPF whose check digits are wrong, the address the postal code finds and its number
    c.FieldByName("NOMCLI").SetAsString("CLIENTE");
    // The digits 123456789 call for the check digits 09, so the 00 typed here fails on the second
    // one.
    c.FieldByName("NUMDOC").SetAsString("12345678900");
    poe(e, {{"CODCEP", "29010"},
            {"CODLOG", "130"},
            {"ENDERE", "SETE DE SETEMBRO"},
            {"BAIRRO", "CENTRO"},
            {"NOMCID", "Vitória"},
            {"SIGEST", "ES"},
            {"CODIBG", "3205309"},
            {"NUMERO", "77"}});
    // One attempt to save. The choices are taken afresh from the rows, so a field corrected
    // between attempts is picked up, and the screen's record is emptied, so texts and focuses
    // belong to the last attempt only. An EAbort counts as a refusal, just like a false result,
    // while any other exception fails the test.
    const auto grava = [&] {
        TDocumentoParceiro::TEscolhas es;
        es.TipoPessoa = 0;
        es.Filial = "001";
        es.Nome = c.FieldByName("NOMCLI").AsString();
        es.Sobrenome = c.FieldByName("ULTNOM").AsString();
        es.Documento = c.FieldByName("NUMDOC").AsString();
        es.Pais = es.PaisEndereco = "1058";
        es.NomePaisEndereco = "BRASIL";
        tela = {};
        try {
            return documento->ExecutaGravacao(es);
        } catch (const EAbort&) {
            return false;
        }
    };
    const auto textos = [&] {
        std::vector<std::string> t;
        for (const auto& a : tela.Avisos)
            t.push_back(a.Texto);
        return t;
    };
    const std::string chave = "FILCLI = '001' AND CODCLI = '" + codigo + "'";
    const auto valor = [&](const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); };

    EXPECT_FALSE(grava());
    // The CPF is wrong as well but is not mentioned yet: the missing surname stops the save before
    // the document is verified.
    EXPECT_EQ(textos(), std::vector<std::string>{"\n\rPreencha o Sobrenome do Parceiro."});
    // A refusal must not lose what was typed, since the user goes on from the same rows.
    EXPECT_EQ(c.FieldByName("NOMCLI").AsString(), "CLIENTE");
    EXPECT_EQ(e.FieldByName("NUMERO").AsString(), "77");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KV_CLI WHERE " + chave), "0");

    c.FieldByName("ULTNOM").SetAsString("DA ESTRADA");
    // With the surname given, the attempt gets as far as the document, and that is now the only
    // complaint.
    EXPECT_FALSE(grava());
    EXPECT_EQ(textos(), std::vector<std::string>{"Número de Identificação inválido. Verifique!"});
    ASSERT_FALSE(tela.Focos.empty());
    EXPECT_EQ(tela.Focos.back(), "DBNUMDOC");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KV_CLI WHERE " + chave), "0");

    // The refused save may have left the row in either state, and a field can be assigned only
    // while the row is being edited.
    if (!IsEditing(c))
        c.Edit();
    // Here the check digits 30 do follow from the first nine, so the same check lets the save
    // through.
    c.FieldByName("NUMDOC").SetAsString("73190562830");
    ASSERT_TRUE(grava()) << ::testing::PrintToString(textos());
    EXPECT_TRUE(textos().empty()) << ::testing::PrintToString(textos());
    // The final 2 was never typed: it is the SIGNAT default given to every new row.
    EXPECT_EQ(valor("SELECT NOMCLI || '|' || ULTNOM || '|' || NUMDOC || '|' || SIGNAT FROM KV_CLI WHERE " + chave),
              "CLIENTE|DA ESTRADA|73190562830|2");
    EXPECT_EQ(valor("SELECT ENDERE || ',' || NUMERO || ' ' || CODCEP || CODLOG FROM KV_END WHERE " + chave),
              "SETE DE SETEMBRO,77 29010130");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KV_SPC WHERE " + chave), "1");
    // read again, the screen back to browsing, the callers told
    EXPECT_FALSE(documento->Carga.Novo);
    EXPECT_EQ(c.FieldByName("CODCLI").AsString(), codigo);
    EXPECT_FALSE(IsEditing(c));
    EXPECT_EQ(e.RecordCount(), 1);
    // The full list in order. The record was emptied at the start of this attempt, so steps from
    // the refused ones cannot appear.
    EXPECT_EQ(tela.Passos,
              (std::vector<std::string>{"ConferePortadores", "ConfereCaracterizacoes", "PassaTemposSPC",
                                        "GravaCaracterizacoes", "TerminaGravacao", "ImprimeFichaGravada"}));
    EXPECT_EQ(tela.Questionarios, std::vector<std::string>{"001|" + codigo});
    // The counter and the list below are never reset between attempts, so one entry each also
    // proves that the two refused saves told the callers nothing.
    EXPECT_EQ(simulacoes, 1);
    EXPECT_EQ(davs, std::vector<std::string>{"001|" + codigo});
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

// A new customer's first address and defaults follow the validated document and the country: a CNPJ makes a legal
// person whose first address is the head office with the document; a foreign country makes a physical person, which
// the screen is asked to show.
TEST_F(DocumentoParceiroDb, ANewCustomerFollowsItsValidatedDocumentAndCountry) {
    Permite({1});
    // Both cases use the same CNPJ. With Brazil the type is 1. With a foreign country it falls to
    // 0 and the screen is asked to show the change, while the first address stays a head office.
    const struct {
        const char* Documento;
        bool Estrangeiro;
        const char* Pais;
        const char *Tipo, *TipoEndereco, *Estran;
        std::vector<std::string> Passos;
    } casos[] = {{"11444777000161", false, "1058", "1", "12|SEDE", "F", {}},
                 {"11444777000161", true, "0132", "0", "12|SEDE", "T", {"MostraTipoPessoa"}}};
    for (const auto& caso : casos) {
        tela = {};
        // Must be set before LeCliente, which takes the person type, the kind of address and the
        // address's document from it.
        documento->DocumentoValidado = caso.Documento;
        documento->LeCliente(true, "001", " 99990");
        documento->BtnNovoClick(caso.Estrangeiro, caso.Pais);
        TDataSet &c = dm->Clientes, &e = dm->Enderecos;
        EXPECT_TRUE(documento->Carga.Novo);
        EXPECT_EQ(c.FieldByName("FLGTIP").AsString(), caso.Tipo) << caso.Pais;
        EXPECT_EQ(c.FieldByName("ESTRAN").AsString(), caso.Estran) << caso.Pais;
        EXPECT_EQ(c.FieldByName("CODPAI").AsString(), caso.Pais);
        ASSERT_EQ(e.RecordCount(), 1);
        EXPECT_EQ(e.FieldByName("TIPEND").AsString() + "|" + e.FieldByName("DESEND").AsString(), caso.TipoEndereco);
        EXPECT_EQ(e.FieldByName("NUMDOC").AsString(), caso.Documento);
        EXPECT_EQ(e.FieldByName("CODPAI").AsString(), caso.Pais);
        // The highest address number in use has to count the address just created, as the next one
        // is numbered from it.
        EXPECT_EQ(documento->MaiorNumeroEndereco, 1);
        EXPECT_EQ(tela.Passos, caso.Passos) << caso.Pais;
        // a second address waits for the first's kind to be given
        e.FieldByName("TIPEND").Clear();
        EXPECT_FALSE(documento->btIncluiEnderecoClick());
        ASSERT_EQ(tela.Avisos.size(), 1u);
        EXPECT_EQ(tela.Avisos[0].Texto, "Informe os dados do endereço.");
        EXPECT_EQ(tela.Avisos[0].Caption, "Aviso");
        EXPECT_EQ(tela.Avisos[0].Tipo, TTipoMensagem::Erro);
        EXPECT_EQ(e.RecordCount(), 1);
        // Cancel drops the edit in progress and CancelUpdates the posted rows still in the cache.
        // Both are needed, or the next case would begin with this one's customer, address and
        // credit-bureau row.
        for (TDataSet* d : {&c, static_cast<TDataSet*>(&e), static_cast<TDataSet*>(&dm->SPC)}) {
            d->Cancel();
            d->CancelUpdates();
        }
    }
}

} // namespace
