// The return service's first steps: taking in and checking a return over a saved sale, with a migrated store.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/db/TDbQuery.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

namespace {

using namespace korvel::test;

// Runs f and gives back the text of the exception it raises, or an empty string when it ends
// normally. That is why the cases compare with "" to say that a step was accepted. Only exceptions
// derived from std::exception are caught.
std::string Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// What every request sets when the case does not say otherwise.
void Preenche(TServicoDevolucao& s, TDevolucao& d) {
    // The service gets the address of the caller's return, not an object of its own, so the return
    // has to be declared before the service and live as long as it is used.
    s.In_Devolucao = &d;
    s.In_FilialEmissao = "001";
    s.In_ECFEmissao = "001";
    s.In_FilialUsuario = "001";
    s.In_CodigoUsuario = "  1";
    s.In_MotivoDevolucaoChave = 1;
    // Zero counts as an informed type here. The value that stands for not informed is -999, as the
    // entry cases show, so replacing 0 by -999 would make Inicializa refuse the request.
    s.In_TipoCCC = 0;
}

// Builds a request against a sale of branch 001, with one item for each sold item number in pItens
// and one unit to give back of each. pSigNat is the version of the sale the request claims to have
// read. The default 1 matches the sale as the fixture saves it, and any other value is refused
// while the version is compared.
std::unique_ptr<TDevolucao> Devolucao(const std::string& pSequen, std::initializer_list<int> pItens, int pSigNat = 1) {
    auto d = std::make_unique<TDevolucao>("001" + pSequen);
    for (int numite : pItens) {
        auto i = std::make_unique<TDevolucaoItem>("001" + pSequen);
        i->FilialDocOrigem = "001";
        i->SequenDocOrigem = pSequen;
        i->NumiteDocOrigem = numite;
        i->SigNatDocOrigem = pSigNat;
        i->QtdDevolver = Currency(1);
        d->Itens.Add(std::move(i));
    }
    return d;
}

// Each row spoils a valid request and names the one message expected. Rows that spoil several
// fields at once pin down the order: with branch and user both missing the branch is reported, and
// with user, reason and account type missing the user is. The service gets neither a connection
// nor connection data, so these refusals must come before a store is needed.
TEST(ServicoDevolucaoEntrada, ChecksComeInTheirOrderAndEndTheRunWithEveryStatusEmpty) {
    const struct {
        std::function<void(TServicoDevolucao&)> Ajusta;
        const char* Mensagem;
    } casos[] = {
        {[](TServicoDevolucao& s) {
             // A single space rather than an empty string, so the row also shows that a blank
             // branch is treated as missing.
             s.In_FilialEmissao = " ";
             s.In_CodigoUsuario.clear();
         },
         "Filial de emissão está vazia. [Inicializa]"},
        {[](TServicoDevolucao& s) { s.In_ECFEmissao.clear(); }, "ECF de emissão está vazio. [Inicializa]"},
        {[](TServicoDevolucao& s) {
             s.In_FilialUsuario.clear();
             s.In_MotivoDevolucaoChave = 0;
             s.In_TipoCCC = -999;
         },
         "Usuário não foi informado. [Inicializa]"},
        {[](TServicoDevolucao& s) { s.In_MotivoDevolucaoChave = 0; },
         "Motivo da devolução não foi informado. [Inicializa]"},
        {[](TServicoDevolucao& s) { s.In_TipoCCC = -999; }, "Tipo da C/C não foi informado. [Inicializa]"},
        {[](TServicoDevolucao& s) {
             // The type is missing here too, yet the quantity is what gets reported: with
             // In_GeraFinanceiro off the account type is not demanded, and the run goes on to the
             // check of the items.
             s.In_TipoCCC = -999;
             s.In_GeraFinanceiro = false;
             (*s.In_Devolucao->Itens[0]).QtdDevolver = Currency();
         },
         "Quantidade a devolver deve ser maior que zero."},
    };
    for (const auto& c : casos) {
        // The return and the service are new for each row because Ajusta changes both, and a field
        // spoiled by one row would otherwise decide the message of the next.
        auto d = Devolucao("1", {1});
        TServicoDevolucao s(nullptr, nullptr);
        Preenche(s, *d);
        c.Ajusta(s);
        // Devolve does not let the refusal out as an exception. It ends the run and puts the
        // message, behind a fixed prefix, in Retorno, which is where the next check looks for it.
        s.Devolve(TEnumOperacaoServicoLojane::opCompleta);
        const TRetServicoDevolucao& r = s.Out_RetornoDevolucao();
        EXPECT_EQ(r.Retorno, std::string("**ABORTE** Erro ao processar devolução: ") + c.Mensagem);
        // Joining the eight status and message fields and comparing with "" tests them together:
        // one character in any of them breaks the equality. An empty status means that its step
        // was not reached.
        EXPECT_EQ(r.GravacaoGuardaStatus + r.GravacaoLojaneStatus + r.ValidacaoXMLStatus + r.GravacaoXMLStatus +
                      r.GravacaoGuardaMsg + r.GravacaoLojaneMsg + r.ValidacaoXMLMsg + r.GravacaoXMLMsg,
                  "");
    }
}

// Base of the database cases. It keeps a back office in d, a separate migrated store in loja, an
// open connection to the back office and one saved sale, whose Sequen the cases use to build
// requests and to change rows behind the service's back.
class ServicoDevolucao : public ::testing::Test {
protected:
    // The order matters: the registers go in before the sale that uses them, the store is migrated
    // before anything reads guarda, and the sale is saved before its row is completed by SQL.
    // Derived fixtures call this first because their own rows refer to the sale and to the
    // natures.
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        CadastroLeitura(d);
        // Nature 30 (3102) names 1201 and 2201 as its return codes and 1949 and 2949 as its
        // reversal codes. Nature 31 is the row for 1201, so a return of the sale ends with nature
        // 31. That row has no reverse codes of its own. Reason 1 supplies the text Defeito that
        // later appears in the note's remarks.
        d.Exec(R"(
INSERT INTO td_nat (codtab, natden, natfor, natred, natref, natesd, natesf, tribut, movest, financ)
VALUES (30, 3102, 3102, '1201', '2201', '1949', '2949', 'T', 'T', 'T'),
       (31, 1201, 2201, NULL, NULL, NULL, NULL, 'T', 'T', 'T');
INSERT INTO td_dev (codtab, desdev, muldev) VALUES (1, 'Defeito', 0);
)");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // The store starts from the Empty template and gets its structure from MigraBase. This
        // connection is local to SetUp, so it does not stay open during the cases.
        auto migracao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, Loja(), loja.Name(), loja.User(), "");
        TFabricaMiddlewareDAO::GetBaseDAO(migracao->TransacaoBancoDAO())->MigraBase();
        auto t = NovaNFeImportacao(2);
        con->StartTransaction();
        const TRetorno r = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFe)
                               ->PersisteDocumentoEmitido(*t->Doc, &t->Configuracoes, nullptr, false);
        // The commit comes before the assertion on the result, so the connection is out of the
        // transaction even when the save reports an error. It is also what makes the sale visible
        // to d and to services that open their own connection.
        con->Commit();
        ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
        sequen = t->Doc->Sequen;
        // This goes straight to the table, not through the save, and so leaves the sale's version
        // as it was: requests with the default version 1 still match. The key written here is the
        // one the return note must later quote as its reference.
        d.Exec("UPDATE kv_ven SET chavea = '35260311222333000181550010000004561000004567', filcob = '001', endcob = 2, "
               "filfat = '001', endfat = 2 WHERE sequen = '" +
               sequen + "'");
    }
    // The connection is closed by hand, before the environment it was opened in is released.
    // Leaving it to the destructor would close it only after LiberaAmbienteDocumentos had run.
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }
    std::string Loja() const { return loja.Host() + ":" + loja.Port(); }
    // Prepares a service for one return, with the vault pointing to the migrated store and the
    // financial steps switched off. Cases about receivables turn In_GeraFinanceiro on again
    // afterwards. With a null pDB the caller must also fill In_BancodeDados, since the service
    // then has to open its own connection.
    std::unique_ptr<TServicoDevolucao> Servico(TDevolucao& pDevolucao, TConexaoLojaneBancoDAO* pDB) {
        auto s = std::make_unique<TServicoDevolucao>(pDB, nullptr);
        Preenche(*s, pDevolucao);
        s->In_GeraFinanceiro = false;
        s->In_GuardaLocal.host = Loja();
        s->In_GuardaLocal.database = loja.Name();
        s->In_GuardaLocal.usuario = loja.User();
        return s;
    }
    // A number read from the migrated store; the statement names its column n.
    int Guarda(const std::string& pSql) {
        // A new connection for each reading sees only what other sessions have committed, so a
        // count of zero or one here speaks of what a run really left in the store, not of work
        // still pending in its transaction.
        auto c = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, Loja(), loja.Name(), loja.User(), "");
        auto q = TFuncoesUniDAC::CriaQuery(c->Conn());
        TSqlAdd(q.get(), false).Add(pSql);
        q->Open();
        return q->FieldByName("n").AsInteger();
    }
    // Counts the client sessions on the back office; the filter on backend_type leaves out the
    // server's own workers, which come and go by themselves. The fixture's sessions are counted as
    // well, so the number only means something against an earlier reading.
    int Conexoes() {
        return d.Inteiro("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + d.db.Name() +
                         "' AND backend_type = 'client backend'");
    }

    DaoTestDatabase d;
    PgTestDatabase loja{PgTestTemplate::Empty};
    // Declared after the databases, so that even without the reset in TearDown it would be
    // destroyed before them.
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::string sequen;
};

// Shows both kinds of connection. One handed in belongs to the caller: the service may work on it
// inside an open transaction, but its end must neither close the connection nor finish the
// transaction. One the service opens from In_BancodeDados is its own, and must disappear with it.
TEST_F(ServicoDevolucao, GivenConnectionIsLeftAsItWasAndAnOwnOneIsClosed) {
    auto dev = Devolucao(sequen, {1});
    con->StartTransaction();
    {
        auto s = Servico(*dev, con.get());
        s->Inicializa();
        EXPECT_EQ(s->DB(), con.get());
        // Preenche put the reason on the service only, so finding it on the return shows that
        // Inicializa passed it on. The next check shows that a single return also enters the list
        // the later steps walk through.
        EXPECT_EQ(dev->MotivoChave, 1);
        ASSERT_EQ(s->Out_ListaDevolucao().size(), 1u);
    }
    EXPECT_TRUE(con->InTransaction());
    con->Rollback();
    EXPECT_TRUE(con->VerificaConexao());

    const int antes = Conexoes();
    {
        auto s = Servico(*dev, nullptr);
        s->In_BancodeDados.FTipo = 1;
        s->In_BancodeDados.FHost = d.Servidor();
        s->In_BancodeDados.FDatabase = d.db.Name();
        s->In_BancodeDados.FUsuario = d.db.User();
        s->Inicializa();
        ASSERT_NE(s->DB(), nullptr);
        EXPECT_NE(s->DB(), con.get());
        // Exactly one more session than before: the service opened a connection, and only one. The
        // closing brace below then destroys the service, which is what has to bring the count
        // back.
        EXPECT_EQ(Conexoes(), antes + 1);
    }
    // The server ends the session a moment after the client leaves.
    for (int i = 0; i < 200 && Conexoes() != antes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop above waits 50 ms between readings and gives up after 200 of them, about 10
    // seconds. A session that is never closed therefore fails this line instead of hanging the
    // run.
    EXPECT_EQ(Conexoes(), antes);
}

// Follows what CarregaNotasOrigem does with a request: it ties each item to its sold item, loads
// the sale once for all items, compares versions, and refuses unknown items and sales with
// messages that spell out the branch, the Sequen and the item.
TEST_F(ServicoDevolucao, SourceSaleIsLoadedOnceAndItsVersionComparedOnlyWhenAsked) {
    auto dev = Devolucao(sequen, {1, 2});
    auto s = Servico(*dev, con.get());
    s->Inicializa();
    s->CarregaNotasOrigem(dev.get());
    const TDocEmitidoItem* primeiro = dev->Itens[0]->DocEmitidoItem;
    const TDocEmitidoItem* segundo = dev->Itens[1]->DocEmitidoItem;
    ASSERT_NE(primeiro, nullptr);
    ASSERT_NE(segundo, nullptr);
    EXPECT_EQ(primeiro->NumeroItem, 1);
    EXPECT_EQ(segundo->NumeroItem, 2);
    // Equal addresses, not just equal contents: both sold items hang from one loaded sale, so what
    // is changed through one item is seen through the other.
    EXPECT_EQ(primeiro->DocEmitido, segundo->DocEmitido);

    // Version 7 against a saved version of 1 stands for a request read from a sale that has since
    // changed. The same return is used twice, first refused and then accepted, so the control mode
    // is the only difference between the two calls.
    auto mudada = Devolucao(sequen, {1}, 7);
    EXPECT_EQ(Mensagem([&] { s->CarregaNotasOrigem(mudada.get()); }),
              "Requisição de devolução já solicitada ou nota de origem foi alterada por outro usuário. Verifique ou "
              "tente pesquisar novamente!");
    // In this mode the version is not compared. It stays set for the two cases below, which shows
    // that a missing item and a missing sale are still refused without the comparison.
    s->In_ControleAlteracao = TEnumControleAlteracaoDev::caTabelaLock;
    EXPECT_EQ(Mensagem([&] { s->CarregaNotasOrigem(mudada.get()); }), "");

    auto semItem = Devolucao(sequen, {9});
    EXPECT_EQ(Mensagem([&] { s->CarregaNotasOrigem(semItem.get()); }),
              "Item da Nota de origem \"001/" + sequen +
                  "-9\" não localizado. Verifique ou tente pesquisar novamente!");
    auto semNota = Devolucao("999", {1});
    EXPECT_EQ(Mensagem([&] { s->CarregaNotasOrigem(semNota.get()); }),
              "Nota de origem \"001/999\" não localizada. Verifique ou tente pesquisar novamente!");
}

// The same refusal as for a made-up version, reached by a real change: the version is read, the
// DAO's AtualizaSigNat raises it by one, and the request still carries the old number. With
// version 1 read and 2 now stored, the request must be refused.
TEST_F(ServicoDevolucao, RequestReadBeforeTheSalesVersionMovedOnIsRefused) {
    const int lida = d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'");
    auto dev = Devolucao(sequen, {1}, lida);
    // Branch and Sequen are all the DAO gets, so the two together have to be enough to find the
    // sale whose version is raised.
    TDocEmitido venda;
    venda.Filial = "001";
    venda.Sequen = sequen;
    ASSERT_EQ(TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdVazio)
                  ->AtualizaSigNat(venda)
                  .Tipo,
              tfOk);
    EXPECT_EQ(d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'"), lida + 1);
    auto s = Servico(*dev, con.get());
    s->Inicializa();
    // Searching backwards from position 0 can only match at the very beginning, so a result of 0
    // means that the message starts with this text. The other cases use the same form where the
    // rest of the message varies.
    EXPECT_EQ(Mensagem([&] { s->CarregaNotasOrigem(dev.get()); }).rfind("Requisição de devolução já solicitada", 0),
              0u);
}

// Takes ValidaDevolucao through its order of checks. The rows spoiled on the way are not repaired:
// when the partner is reported, item 1 still has quantity zero, and when the nature is reported,
// the partner is still missing. So the reverse nature is checked before the partner, and the
// partner before the items.
TEST_F(ServicoDevolucao, ValidationOfPartnerNaturesAndItems) {
    auto dev = Devolucao(sequen, {1, 2});
    auto s = Servico(*dev, con.get());
    s->Inicializa();
    s->CarregaNotasOrigem(dev.get());
    EXPECT_EQ(Mensagem([&] { s->ValidaDevolucao(); }), "");
    ASSERT_NE(s->Natureza(), nullptr);
    // Nature 31 is the row found through the 1201 that the sale's nature 30 names as its reverse.
    // The nature and the reason are looked up during validation and kept by the service for the
    // steps that build the note.
    EXPECT_EQ(s->Natureza()->Chave, "31");
    ASSERT_NE(s->MotivoDevolucao(), nullptr);

    // Problems of the sold items come together, each block closed by "\n\n".
    d.Exec("UPDATE kv_ive SET qtdmov = 0 WHERE numite = 1");
    d.Exec("UPDATE kv_ive SET sitipi = '04', codenq = '999' WHERE numite = 2");
    // A new return and a new service are needed to see the changed rows, since the first return
    // already holds the sold items it loaded before the updates.
    auto itens = Devolucao(sequen, {1, 2});
    auto comItens = Servico(*itens, con.get());
    comItens->Inicializa();
    comItens->CarregaNotasOrigem(itens.get());
    EXPECT_EQ(
        Mensagem([&] { comItens->ValidaDevolucao(); }),
        "\\n\\n- Item 1 da venda de origem está com a quantidade zerada.\\n\\n- Produto  - Produto 32 não possui "
        "um código de enquadramento do IPI válido (CST: 04 - CENQ: 999 - Faixa válida: \"001 a 099\")\\n Preencha "
        "essa informação no KVBackOffice em: Principal >>> Produtos >>> Cadastro >>> Impostos >>> Federais\\n\\n");

    // A sale to the consumer partner needs a partner on the return.
    d.Exec("UPDATE kv_ven SET codcli = '     1' WHERE sequen = '" + sequen + "'");
    auto consumidor = Devolucao(sequen, {1});
    auto semParceiro = Servico(*consumidor, con.get());
    semParceiro->Inicializa();
    semParceiro->CarregaNotasOrigem(consumidor.get());
    EXPECT_EQ(Mensagem([&] { semParceiro->ValidaDevolucao(); }).rfind("Parceiro da venda não definido", 0), 0u);

    d.Exec("UPDATE td_nat SET natred = NULL WHERE codtab = 30");
    // The same return as before, now with a new service. The sale still has the consumer as its
    // partner, so getting the message about the nature instead shows which check comes first.
    auto semReversa = Servico(*consumidor, con.get());
    semReversa->Inicializa();
    semReversa->CarregaNotasOrigem(consumidor.get());
    EXPECT_EQ(Mensagem([&] { semReversa->ValidaDevolucao(); }),
              "Natureza reversa não definida para o CFOP: 3102 / 3102. \\nInforme em KVConfig > Venda > Natureza > "
              "Selecione a Natureza > Natureza Reversa. [CriaNotasDevolucao]");
}

} // namespace

namespace {

// Adds what the building of a note needs from the issuing branch and runs the steps up to
// CriaNotasDevolucao in one call. Cases change rows of the sale first, call Nota, and then compare
// the resulting note.
class NotasDevolucao : public ServicoDevolucao {
protected:
    void SetUp() override {
        ServicoDevolucao::SetUp();
        // The issuing branch in the normal regime, with its own partner.
        d.Exec("UPDATE td_fil SET serdev = '1 ', regtri = 'N' WHERE codfil = '001'");
        d.Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '     0', 'Loja Centro')");
        // The row for 1949, the reversal code of nature 30, just as nature 31 is the row for its
        // return code 1201. With it both kinds of operation can reach a nature of their own.
        d.Exec(
            "INSERT INTO td_nat (codtab, natden, natfor, tipnat, tribut, movest, financ) VALUES (32, 1949, 2949, 'J', "
            "'T', 'T', 'T')");
        d.Exec("UPDATE td_nat SET tipnat = 'D' WHERE codtab = 31");
    }
    // The return built for pItens with pQuantidade each.
    TDocEmitido& Nota(TDevolucao& pDevolucao,
                      TEnumDevolucaoTipoOperacao pTipo = TEnumDevolucaoTipoOperacao::dtoDevolucao) {
        // Set before the first step, because the kind decides both the sign of the values and
        // which reverse code the note takes.
        pDevolucao.TipoOperacao = pTipo;
        servico = Servico(pDevolucao, con.get());
        servico->Inicializa();
        servico->CarregaNotasOrigem(&pDevolucao);
        servico->ValidaDevolucao();
        servico->CriaNotasDevolucao();
        // EXPECT and not ASSERT, since the fatal form needs a function without a return value.
        EXPECT_NE(pDevolucao.NotaDevolucao, nullptr);
        return *pDevolucao.NotaDevolucao;
    }
    std::unique_ptr<TServicoDevolucao> servico;
};

TEST_F(NotasDevolucao, ReturnedShareOfEveryValueWithTheSignOfTheKind) {
    const struct {
        TEnumDevolucaoTipoOperacao Tipo;
        const char *Quantidade, *SemIPI, *BaseICMS, *ValorICMS;
    } casos[] = {
        {TEnumDevolucaoTipoOperacao::dtoDevolucao, "-1.0000", "-25.0000", "-25.0000", "-4.5000"},
        {TEnumDevolucaoTipoOperacao::dtoEstorno, "1.0000", "25.0000", "25.0000", "4.5000"},
    };
    for (const auto& c : casos) {
        auto dev = Devolucao(sequen, {1, 2});
        TDocEmitido& nota = Nota(*dev, c.Tipo);
        ASSERT_EQ(nota.Itens()->Count(), 2);
        const TDocEmitidoItem& i = *(*nota.Itens())[0];
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.Quantidade)), c.Quantidade);
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorTotalSemIPI)), c.SemIPI);
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.BaseICMS)), c.BaseICMS);
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorICMS)), c.ValorICMS);
        EXPECT_EQ(nota.Modelo, TEnumModeloDocumento::mdNFe);
        EXPECT_EQ(nota.SerieInterna, "1 ");
        EXPECT_EQ(nota.SerieFiscal, "1");
        // The flag tells the two kinds apart on the note itself: it is set for an ordinary return
        // and clear for a reversal.
        EXPECT_EQ(nota.Devolucao, c.Tipo != TEnumDevolucaoTipoOperacao::dtoEstorno);
        // Two items of one NF-e reference it once.
        ASSERT_EQ(nota.ListaDocumentoFiscalReferenciado.size(), 1u);
        // The list holds references of different kinds behind a common base, and the cast gives
        // null for another kind. The null check after it thus also proves that an NF-e is
        // referenced as an NF-e and not as a coupon.
        const auto* ref =
            dynamic_cast<const TDocumentoFiscalReferenciadoNFe*>(nota.ListaDocumentoFiscalReferenciado[0].get());
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->ChaveAcessoNfe, "35260311222333000181550010000004561000004567");
        // The branch and the invoicing address are both in SP: the in-state codes.
        EXPECT_EQ(i.Cfop, c.Tipo == TEnumDevolucaoTipoOperacao::dtoEstorno ? "1949" : "1201");
        EXPECT_EQ(i.CST_IPI, "49");
        EXPECT_EQ(i.OrigemItem, 1);
        // The remark gathers data from several places: number, date, total and seller from the
        // sale, and the reason's description from the row of td_dev. The comparison is exact, so
        // spacing and the decimal comma count too.
        EXPECT_EQ(nota.Observacao.Texto(),
                  "Nota Origem: 1     456 Data: 15/03/2026 Valor :202,00 Mot :Defeito Vendedor : Bruno");
    }
}

} // namespace

namespace {

// Three variations on one sale. The updates add up, so the later blocks run on the package data of
// the first, with the PIS rate and the series changed; this makes each difference in the results
// attributable to the latest update.
TEST_F(NotasDevolucao, PackagesPisMinimumCouponSeriesAndAnotherState) {
    // Sold in packages: 2 packages of 12; one package back is half of every value.
    d.Exec("UPDATE kv_ive SET qtdmov = 24, embqtd = 2, sitpis = '01', perpis = 1.65, baspis = 0.01, vlrpis = 0.01, "
           "substt = 10 WHERE numite = 1");
    {
        auto dev = Devolucao(sequen, {1});
        const TDocEmitidoItem& i = *(*Nota(*dev).Itens())[0];
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.Quantidade)), "-1.0000");
        // The quantity is counted in packages and the taxed quantity in units: 24 units in 2
        // packages make 12 in each, so one package back is -1 and -12. The share is 1/2, which
        // turns 100.00 into 50.00 and the ST of 10 into 5.00.
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.QuantidadeTributada)), "-12.0000");
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorTotalSemIPI)), "-50.0000");
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorST)), "-5.0000");
        // A share below a cent on a positive rate is a cent.
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.BasePIS)), "0.0100");
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorPIS)), "0.0100");
        EXPECT_EQ(i.CST_PIS, "50");
    }
    d.Exec("UPDATE kv_ive SET perpis = 0 WHERE numite = 1");
    d.Exec("UPDATE kv_ven SET codser = 'CF' WHERE sequen = '" + sequen + "'");
    {
        auto dev = Devolucao(sequen, {1});
        const TDocEmitidoItem& i = *(*Nota(*dev).Itens())[0];
        // The sold PIS value is still 0.01, but with a rate of zero the one-cent minimum does not
        // apply. The ST on the next line falls to zero although the sold item still carries 10,
        // which is the effect of the series CF.
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorPIS)), "0.0000");
        EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorST)), "0.0000");
    }
    // A partner in another state takes the out-of-state code.
    auto dev = Devolucao(sequen, {1});
    // A partner put on the return beforehand takes the place of the sale's own. The only data that
    // matters here is the state of its address: RJ against the branch's SP changes the code from
    // 1201 to 2201 and gives the destination state for the taxes.
    dev->Parceiro = std::make_unique<TParceiro>("001    77");
    auto endereco = std::make_unique<TEndereco>("0012");
    endereco->SiglaUF = "RJ";
    dev->Parceiro->EnderecoList().Add(std::move(endereco));
    TDocEmitido& nota = Nota(*dev);
    EXPECT_EQ((*nota.Itens())[0]->Cfop, "2201");
    EXPECT_EQ(nota.EnderecoDeEntrega->SiglaUF, "RJ");
    EXPECT_EQ(nota.ImpostosUFDestino->SiglaUF(), "RJ");
}

} // namespace

namespace {

// Looks at a refusal in the middle of the run. The note has already been built when ValidaXML
// refuses it, but numbering, back-office write and sending have not begun, so their statuses are
// empty and both stores hold as many rows as before.
TEST_F(NotasDevolucao, APreValidationRefusalReservesAndWritesNothing) {
    auto dev = Devolucao(sequen, {2});
    auto s = Servico(*dev, con.get());
    d.Exec("INSERT INTO td_ecf (codtab, filecf, numecf, porecf) VALUES (1, '001', '001', 5)");
    const int vendas = d.Inteiro("SELECT count(*) FROM kv_ven");
    s->Devolve(TEnumOperacaoServicoLojane::opCompleta);
    const TRetServicoDevolucao& r = s->Out_RetornoDevolucao();
    EXPECT_EQ(r.Retorno, "**ABORTE** ERRO");
    EXPECT_EQ(r.ValidacaoXMLStatus, "**ABORTE**");
    // The last 12 characters are the blank and the bracketed name of the step. Only the ending is
    // compared, because the reason in front of it may vary.
    EXPECT_EQ(r.ValidacaoXMLMsg.substr(r.ValidacaoXMLMsg.size() - 12), " [ValidaXML]") << r.ValidacaoXMLMsg;
    EXPECT_EQ(r.GravacaoGuardaStatus + r.GravacaoLojaneStatus + r.GravacaoXMLStatus, "");
    ASSERT_NE(dev->NotaDevolucao, nullptr);
    EXPECT_EQ(dev->NotaDevolucao->Itens()->Count(), 1);
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ven"), vendas);
    EXPECT_EQ(Guarda("SELECT count(*) AS n FROM guarda"), 0);
    EXPECT_TRUE(con->VerificaConexao());
}

} // namespace

namespace {

// Item 2 brings 25.25 back from a sale of 202.00, which is one eighth. The bonus of 10.00 given
// for that sale is taken back in the same proportion, 1.25, as a new bonus tied to the return note
// and to the partner of the original one.
TEST_F(NotasDevolucao, SatSaleBonusAndAnItemWithoutReverseNature) {
    d.Exec("UPDATE kv_ven SET modnot = '59' WHERE sequen = '" + sequen + "'");
    d.Exec(
        "INSERT INTO kv_bon (codfil, sequen, filusu, codusu, filcli, codcli, datope, vlrlan, filven, seqven, histor) "
        "VALUES ('001', '1', '001', '000001', '001', '    77', '2026-03-15', 10, '001', '" +
        sequen + "', 'Compra premiada')");
    {
        auto dev = Devolucao(sequen, {2});
        TDocEmitido& nota = Nota(*dev);
        EXPECT_EQ(nota.ObservacaoFiscal.Texto().rfind(
                      "SAT Origem: 15/03/2026 10:20:30 - 35260311222333000181550010000004561000004567", 0),
                  0u);
        ASSERT_EQ(nota.ListaBonus.size(), 1u);
        const TBonus& bonus = *nota.ListaBonus[0];
        EXPECT_EQ(bonus.Historico, "Devolução: Compra premiada");
        // Of the sale's 202.00 the note takes back 25.25, and as much of its bonus of 10.00.
        EXPECT_EQ(fmt::format("{:.4f} {:.4f}", CurrToDouble(nota.TotalDocumento()), CurrToDouble(bonus.Valor)),
                  "-25.2500 -1.2500");
        EXPECT_EQ(bonus.DocEmitido(), &nota);
        EXPECT_EQ(bonus.Parceiro->CodCli, "    77");
    }
    // An item whose own CFOP has a nature without reverse codes.
    d.Exec(
        "INSERT INTO td_nat (codtab, natden, natfor, tribut, movest, financ) VALUES (33, 3101, 3101, 'T', 'T', 'T')");
    // Gives item 2 a CFOP of its own, so its reverse is looked for in nature 33, which has none.
    // The sale's nature is still complete, so ValidaDevolucao lets the request through, and the
    // refusal comes from CriaNotasDevolucao, naming the item.
    d.Exec("UPDATE kv_ive SET natfis = '3101' WHERE numite = 2");
    auto dev = Devolucao(sequen, {1, 2});
    EXPECT_EQ(Mensagem([&] { Nota(*dev); }),
              "Natureza reversa do Item 2 não definida. \\n\\n\\Informe em KVConfig > Venda > Natureza > Selecione a "
              "Natureza > Natureza Reversa. [CriaNotasDevolucao]");
}

} // namespace

namespace {

// For a sale to the consumer the partner of the return comes from the checkout transaction.
// Partner and transaction are locals referred to by address, so they must outlive the calls on the
// service.
TEST_F(ServicoDevolucao, ConsumerSaleTakesThePartnerOfTheCheckoutTransaction) {
    d.Exec("UPDATE kv_ven SET codcli = '     1' WHERE sequen = '" + sequen + "'");
    auto dev = Devolucao(sequen, {1});
    TParceiro doCheckout;
    doCheckout.Documento = "12345678909";
    doCheckout.RazaoSocial = "Maria da Silva";
    auto endereco = std::make_unique<TEndereco>("**1");
    endereco->SetDDD("11");
    endereco->SetTelefone("55550000");
    doCheckout.EnderecoList().Add(std::move(endereco));
    dev->ParceiroTrn = &doCheckout;
    TTransacao transacao;
    TParceiro consumidor("001     1");
    transacao.Participante = &consumidor;

    auto s = Servico(*dev, con.get());
    s->In_Transacao = &transacao;
    s->Inicializa();
    s->CarregaNotasOrigem(dev.get());
    s->DefineParceiro();
    ASSERT_NE(dev->Parceiro, nullptr);
    // The typed-in partner has no key, and the return must not show the consumer's key either. The
    // return owns its partner while doCheckout is a local, so what it holds has to be a separate
    // object with the same data, address list included.
    EXPECT_EQ(dev->Parceiro->Chave, "");
    EXPECT_EQ(dev->Parceiro->Documento, "12345678909");
    EXPECT_EQ(dev->Parceiro->RazaoSocial, "Maria da Silva");
    ASSERT_EQ(dev->Parceiro->EnderecoList().Count(), 1);
    EXPECT_EQ(dev->Parceiro->EnderecoList()[0]->Telefone(), "55550000");

    // A registered partner named by the transaction must exist.
    TParceiro outro("001   555");
    transacao.Participante = &outro;
    // Cleared so that the second call starts as the first did, with no partner on the return, and
    // has to look for the one now named by the transaction. Its key is the branch followed by the
    // code padded to six places.
    dev->Parceiro.reset();
    EXPECT_EQ(Mensagem([&] { s->DefineParceiro(); }),
              "Parceiro informado não localizado.\r\nFilCli: 001 CodCli:    555");
}

} // namespace

namespace {

// Each row sets the issuer's regime and the sold item's tax code, and expects the code and values
// of the note. In the first row the sold 500 becomes 060 for a normal-regime issuer, and as the
// item has no consumer rate of its own, it takes the 17 of SP; in the second row the item's own 12
// stays.
TEST_F(NotasDevolucao, TaxCodesConsumerSTRateAndCleanUpByRegimeOfTheIssuer) {
    d.Exec("UPDATE td_est SET icmint = 17 WHERE estado = 'SP'");
    // Chosen to divide evenly: one unit is a quarter of the item, so 10 gives 2.5 and 8 gives 2 in
    // the rows where these taxes are not cleared.
    d.Exec("UPDATE kv_ive SET vlrirr = 10, vlrsoc = 8 WHERE numite = 2");
    const struct {
        // Simples is a piece of SQL and not a value: it is pasted into the update as it stands, so
        // text needs its own quotes and NULL must have none. Sold is the stored tax code, and CST
        // below is the one expected on the note.
        const char *Regime, *Simples, *Sold;
        double ConsumidorVendido;
        const char* CST;
        double Consumidor, BaseICMS, AliquotaICMS, IRRF, Social;
    } casos[] = {
        // Normal regime: a CSOSN becomes a CST, a CST stays; the consumer ST rate of a "60" item without its own
        // is the destination state's internal rate.
        {"N", "NULL", "500", 0, "060", 17, -25, 18, 2.5, 2},
        {"N", "NULL", "060", 12, "060", 12, -25, 18, 2.5, 2},
        {"N", "NULL", "000", 0, "000", 0, -25, 18, 2.5, 2},
        // Simples Nacional: a CST becomes a CSOSN without credit, a CSOSN stays; ICMS, IRRF and the social
        // contribution are cleared.
        {"S", "NULL", "000", 0, "102", 0, 0, 0, 0, 0},
        {"S", "NULL", "500", 0, "500", 17, 0, 0, 0, 0},
        // Simples over the limit: codes as in the normal regime, only IRRF and the social contribution cleared.
        {"S", "'O'", "010", 0, "010", 0, -25, 18, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Regime) + " " + c.Simples + " " + c.Sold);
        // Both updates write every column a row depends on, and the sale is loaded anew through
        // Nota, so the rows do not influence each other and can be reordered or extended.
        d.Exec(fmt::format("UPDATE td_fil SET regtri = '{}', trisim = {} WHERE codfil = '001'", c.Regime, c.Simples));
        d.Exec(fmt::format("UPDATE kv_ive SET codcst = '{}', percon_st = {} WHERE numite = 2", c.Sold,
                           c.ConsumidorVendido));
        auto dev = Devolucao(sequen, {2});
        const TDocEmitidoItem& i = *(*Nota(*dev).Itens())[0];
        EXPECT_EQ(i.CST_ICMS, c.CST);
        EXPECT_EQ(CurrToDouble(Currency(i.PercetualConsumidorST)), c.Consumidor);
        EXPECT_EQ(CurrToDouble(Currency(i.BaseICMS)), c.BaseICMS);
        EXPECT_EQ(CurrToDouble(Currency(i.AliquotaICMS)), c.AliquotaICMS);
        EXPECT_EQ(CurrToDouble(Currency(i.ValorIRRF)), c.IRRF);
        EXPECT_EQ(CurrToDouble(Currency(i.ValorContribuicaoSocial)), c.Social);
    }
}

// Beta mode of the middleware settings: the software house's record issues the note and the branch's state is
// "SC".
TEST_F(NotasDevolucao, BetaModeIssuesAsTheSoftwareHouseFromSantaCatarina) {
    TTempFile arquivo("fiscora_beta", ".ini");
    {
        // The inner block closes the stream, and with it writes out the file, before the
        // configuration is read again. The file says UF=SP on purpose: the state expected further
        // down is SC all the same.
        std::ofstream f(arquivo.Path());
        f << "[EmpresaBeta]\nCNPJ=99888777000166\nInscricaoEstadual=ISENTO\nRazaoSocial=Casa de Software Ltda\n"
             "NomeFantasia=Casa\nInscricaoMunicipal=777\nUF=SP\nCodigoIBGE=3550308\nCidade=Sao Paulo\n"
             "Telefone=1133334444\nCEP=01310-000\nLogradouro=Rua XV\nNumero=15\nBairro=Centro\n";
    }
    const std::string anterior = std::getenv(TConfiguracaoFiscora::EnvironmentVariable);
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.Path().c_str(), 1);
    TConfiguracaoFiscora::Recarrega();
    auto ini = std::make_unique<TIniMiddleware>();
    ini->VersaoBeta = true;
    // SetIni hands back the ini that was in place, and it is kept so that it can be restored
    // below. The settings are shared by the process, so later cases would otherwise run in beta
    // mode.
    auto iniAnterior = GetMiddleware().SetIni(std::move(ini));

    auto dev = Devolucao(sequen, {1});
    // Run inside Mensagem so that an exception cannot skip the lines that restore the settings. A
    // failed ASSERT leaves only the lambda, and the restoring still happens. The text caught is
    // checked after that.
    const std::string erro = Mensagem([&] {
        TDocEmitido& nota = Nota(*dev);
        EXPECT_EQ(nota.Emitente->Documento, "99888777000166");
        ASSERT_NE(nota.ImpostosFilial, nullptr);
        EXPECT_EQ(nota.ImpostosFilial->UFLoja, "SC");
    });
    GetMiddleware().SetIni(std::move(iniAnterior));
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, anterior.c_str(), 1);
    TConfiguracaoFiscora::Recarrega();
    EXPECT_EQ(erro, "");

    // Out of beta mode the branch keeps its own state.
    auto normal = Devolucao(sequen, {1});
    EXPECT_EQ(Nota(*normal).ImpostosFilial->UFLoja, "SP");
}

// Two shipment notes delivered goods of the sale; returning with the linked shipments adds one return per
// note, each bound to its delivered item, and builds a note for every one.
TEST_F(NotasDevolucao, LinkedShipmentsOfTheSaleAreReturnedWithIt) {
    d.Exec("UPDATE kv_ive SET lanest = 'R', qtdpen = 0 WHERE sequen = '" + sequen + "' AND numite = 1");
    for (int n = 1; n <= 2; ++n) {
        const std::string remessa = fmt::format("900000000{}", n);
        // Copies the sale and its first item through temporary tables, which allows a few columns
        // to be changed without listing the others. filori, numori and iteori link the shipped
        // item to item 1 of the sale. The tables are dropped at the end because the second turn
        // creates them under the same names.
        d.Exec(fmt::format(R"(
CREATE TEMP TABLE ven_remessa AS SELECT * FROM kv_ven WHERE sequen = '{0}';
UPDATE ven_remessa SET sequen = '{1}', codser = '1 ', numnot = '   90{2}';
INSERT INTO kv_ven SELECT * FROM ven_remessa;
CREATE TEMP TABLE ive_remessa AS SELECT * FROM kv_ive WHERE sequen = '{0}' AND numite = 1;
UPDATE ive_remessa SET sequen = '{1}', qtdmov = 2, lanest = 'C', sitmov = 'N', sitkit = '2', filori = '001',
       numori = '{0}', iteori = 1;
INSERT INTO kv_ive SELECT * FROM ive_remessa;
DROP TABLE ven_remessa, ive_remessa;
)",
                           sequen, remessa, n));
    }
    auto dev = Devolucao(sequen, {1});
    auto s = Servico(*dev, con.get());
    s->In_DevolverVinculos = true;
    s->Inicializa();
    s->CarregaNotasOrigem(dev.get());
    // Comes after the sold items are loaded and before validation, so that the returns it adds to
    // the list go through the same checks and the same building of notes as the first.
    s->DevolveVinculos();
    const auto& lista = s->Out_ListaDevolucao();
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0], dev.get());
    for (std::size_t n = 1; n < lista.size(); ++n) {
        const TDevolucao& remessa = *lista[n];
        EXPECT_EQ(remessa.Chave, fmt::format("001900000000{}", n));
        ASSERT_EQ(remessa.Itens.Count(), 1);
        const TDevolucaoItem& item = *remessa.Itens[0];
        // The request gives back one unit of the sale, but each shipment comes back with the full
        // 2 it delivered.
        EXPECT_EQ(CurrToDouble(item.QtdDevolver), 2);
        ASSERT_NE(item.DocEmitidoItem, nullptr);
        EXPECT_TRUE(TServicoDevolucaoHelper::IsRemessa(item.DocEmitidoItem));
        EXPECT_EQ(static_cast<const TDocEmitido*>(item.DocEmitidoItem->DocEmitido)->Sequen.Texto(),
                  fmt::format("900000000{}", n));
    }
    EXPECT_FALSE(TServicoDevolucaoHelper::IsRemessa(dev->Itens[0]->DocEmitidoItem));

    s->ValidaSerieDevolucao();
    s->ValidaDevolucao();
    s->CriaNotasDevolucao();
    // One call to CriaNotasDevolucao serves the whole list: the sale's return and both shipments
    // get a note with one item each.
    for (const TDevolucao* devolucao : lista) {
        ASSERT_NE(devolucao->NotaDevolucao, nullptr);
        EXPECT_EQ(devolucao->NotaDevolucao->Itens()->Count(), 1);
    }
    EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble((*lista[1]->NotaDevolucao->Itens())[0]->Quantidade)), "-2.0000");

    // Without the switch the sale is returned alone.
    auto so = Devolucao(sequen, {1});
    auto sozinha = Servico(*so, con.get());
    sozinha->Inicializa();
    sozinha->CarregaNotasOrigem(so.get());
    sozinha->DevolveVinculos();
    EXPECT_EQ(sozinha->Out_ListaDevolucao().size(), 1u);
}

} // namespace

namespace {

// The demo back office has what a return of a sale of branch 001 looks up: series, natures, reason, accountant.
TEST(ServicoDevolucaoDemo, DemoBranchHasWhatAReturnNeeds) {
    DaoTestDatabase d;
    d.Exec("SELECT carrega_demo_retaguarda()");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    TLojaneUtilDAO& util = *GetLojaneUtilDAO(con->Controlador());
    // The series is trimmed for the check, because a series of blanks counts as missing, but
    // passed on untrimmed to the next lookup, since stored series may be padded.
    const std::string serie = util.GetSerieDevolucao("001");
    EXPECT_NE(Trim(serie), "");
    EXPECT_NE(util.GetSerExt(serie), "");
    // Follows a return in the demo data: from nature 51 to the four natures its reverse codes
    // name, for returns and reversals, inside and outside the state. A code that leads to no row
    // would give null here.
    auto venda = util.DadosNatureza(51);
    ASSERT_NE(venda, nullptr);
    auto reversa = util.DadosNatureza(venda->NatRed);
    ASSERT_NE(reversa, nullptr);
    // The return nature must agree with the sale's in these three flags; otherwise a return would
    // not undo what the sale did.
    EXPECT_EQ(std::tuple(reversa->Tribut, reversa->MovEst, reversa->Financ),
              std::tuple(venda->Tribut, venda->MovEst, venda->Financ));
    EXPECT_NE(util.DadosNatureza(venda->NatRef), nullptr);
    EXPECT_NE(util.DadosNatureza(venda->NatEsd), nullptr);
    EXPECT_NE(util.DadosNatureza(venda->NatEsf), nullptr);
    EXPECT_NE(util.DadosMotivoDevolucao(1), nullptr);
    EXPECT_NE(util.DadosContador("001"), nullptr);
}

} // namespace

namespace {

// With model 2D the sale is a coupon, so the note refers to it by ECF and COO number instead of by
// access key, and once for both items. The partner's address carries no state, and the items then
// keep the in-state code 1201.
TEST_F(NotasDevolucao, CouponReferencedOnceAndAPartnerWithoutStateStaysInState) {
    d.Exec("UPDATE kv_ven SET modnot = '2D' WHERE sequen = '" + sequen + "'");
    auto dev = Devolucao(sequen, {1, 2});
    dev->Parceiro = std::make_unique<TParceiro>("001    77");
    dev->Parceiro->EnderecoList().Add(std::make_unique<TEndereco>("0012"));
    TDocEmitido& nota = Nota(*dev);
    ASSERT_EQ(nota.ListaDocumentoFiscalReferenciado.size(), 1u);
    const auto* cupom =
        dynamic_cast<const TDocumentoFiscalReferenciadoCF*>(nota.ListaDocumentoFiscalReferenciado[0].get());
    ASSERT_NE(cupom, nullptr);
    EXPECT_EQ(cupom->ModeloFiscalCFRef, TEnumModeloFiscalCFRef::cfRefECF);
    EXPECT_EQ(cupom->NumeroECF, "001");
    EXPECT_EQ(cupom->NumeroCOO, 456);
    for (const auto& i : *nota.Itens())
        EXPECT_EQ(i->Cfop, "1201");
}

} // namespace

namespace {

// The share is 3/10: 33.35 gives 10.005 and 6.01 gives 1.803. The first falls exactly between two
// cents and tells the rounding apart: half up gives 10.01, while cutting off or rounding to the
// even digit would give 10.00.
TEST_F(NotasDevolucao, ThreeOfTenTakeThirtyPercentOfEachValueRoundedOnItsOwn) {
    d.Exec("UPDATE kv_ive SET qtdmov = 10, basicm = 33.35, vlricm = 6.01 WHERE numite = 1");
    auto dev = Devolucao(sequen, {1});
    (*dev->Itens[0]).QtdDevolver = Currency(3);
    const TDocEmitidoItem& i = *(*Nota(*dev).Itens())[0];
    EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.Quantidade)), "-3.0000");
    // 10.005 and 1.803 each to two decimals, half up.
    EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.BaseICMS)), "-10.0100");
    EXPECT_EQ(fmt::format("{:.4f}", CurrToDouble(i.ValorICMS)), "-1.8000");
}

} // namespace

namespace {

// Step 8 over a built note of 100.00: the ECF of issue with bearer 5, the sale with two open instalments of 60.00.
class FinanceiroDevolucao : public NotasDevolucao {
protected:
    void SetUp() override {
        NotasDevolucao::SetUp();
        d.Exec("INSERT INTO td_ecf (codtab, filecf, numecf, porecf) VALUES (1, '001', '001', 5)");
        // Two open instalments of 60 and one of 60 already paid. The paid one is there to be left
        // alone: it must not appear among the receivables a return settles.
        d.Exec("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven) VALUES "
               "('001', '" +
               sequen +
               "', 1, ' 0', 'A', 60, 0, '2026-04-10'), "
               "('001', '" +
               sequen +
               "', 2, ' 0', 'A', 60, 0, '2026-05-10'), "
               "('001', '" +
               sequen + "', 3, ' 0', 'P', 60, 60, '2026-06-10')");
    }
    // Switches the setting that lets a return settle open instalments. Clearing the settings held
    // by the connection afterwards matters, as it may still hold those read before the update.
    void Parcelas(bool pLigado) {
        d.Exec(std::string("UPDATE kv_cfg SET recpar_devolucao = '") + (pLigado ? "T" : "F") + "'");
        con->SetConfiguracoes(nullptr);
    }
    // Builds the note and then overwrites its total, so the financial cases work with round
    // amounts that do not depend on the sold items. It also turns on In_GeraFinanceiro, which
    // Servico leaves off, and so must be called before Passos.
    TDocEmitido& NotaDe(TDevolucao& pDevolucao, Currency pTotal,
                        TEnumDevolucaoTipoOperacao pTipo = TEnumDevolucaoTipoOperacao::dtoDevolucao) {
        TDocEmitido& nota = Nota(pDevolucao, pTipo);
        servico->In_GeraFinanceiro = true;
        nota.SetTotalDocumento(pTotal);
        return nota;
    }
    // The order follows the links between the records: operations point to a receivable or to an
    // account entry and carry the transaction's id, so they are made last.
    void Passos() {
        servico->CriaTransacoes();
        servico->CriaRecebimentos();
        servico->CriaContaCorrente();
        servico->CriaOperacoes();
    }
    // NUMPAR SUBPAR|FLGEST|VLRPAR|VLRPGT|VLRDES|SUBORI|Update per receivable.
    std::string Recebimentos() {
        std::string s;
        for (const auto& r : servico->ListaRecebimentos()) {
            s += (s.empty() ? "" : ";") + r->NumeroParcela() + r->NumeroSubParcela() + "|" +
                 TEnum::SituacaoRecebimentoToStr(r->Situacao) + "|" + CurrToStr(r->ValorParcela) + "|" +
                 CurrToStr(r->ValorPago) + "|" + CurrToStr(r->ValorDesconto) + "|" + r->SubParcelaOriginal() + "|" +
                 (r->Update ? "U" : "I");
        }
        return s;
    }
    // One entry for each operation: its number, its value and its kind, then R when it is tied to
    // a receivable or C when tied to an account entry. So "2 -70 T C" is operation 2 of -70,
    // linked to an account entry.
    std::string Operacoes() {
        std::string s;
        for (const auto& o : servico->ListaOperacoes())
            s += (s.empty() ? "" : ";") + std::to_string(o->Numite) + " " + CurrToStr(o->Vlrope) + " " +
                 o->GetMeipgtStr() + (o->Recebimento ? " R" : "") + (o->ContaCorrente ? " C" : "");
        return s;
    }
};

TEST_F(FinanceiroDevolucao, OpenInstalmentsTakeTheReturnedValueWhenTheSettingIsOn) {
    Parcelas(true);
    auto dev = Devolucao(sequen, {2});
    NotaDe(*dev, Currency(-100));
    Passos();
    // The larger instalment first, as the instalment order sorts them; the rest of the second in a sub-instalment.
    EXPECT_EQ(Recebimentos(), " 2 0|P|60|0|-60|  |U; 1 0|P|60|0|-40|  |U; 1 1|A|20|0|0| 0|I; 1 0|P|-100|0|100||I");
    const TRecebimento& liquidada = *servico->ListaRecebimentos()[0];
    EXPECT_EQ(liquidada.CodigoPortador, 5);
    EXPECT_EQ(liquidada.SinalAtivo, 1);
    ASSERT_NE(liquidada.DevolucaoVinculada, nullptr);
    EXPECT_TRUE(static_cast<const TDocEmitido*>(liquidada.DocEmitido)->Devolucao);
    // The instalments absorbed the whole value, so nothing is left for store credit and no
    // operation is needed. The transaction is made all the same.
    EXPECT_EQ(servico->ListaContaCorrente().Count(), 0);
    EXPECT_EQ(Operacoes(), "");
    EXPECT_EQ(servico->ListaTransacao().Count(), 1);
}

TEST_F(FinanceiroDevolucao, WithTheSettingOffTheWholeValueBecomesStoreCredit) {
    Parcelas(false);
    // An id already in KV_LID is passed over.
    d.Exec("INSERT INTO kv_lid (codfil, numecf, trn_id, instal, vq7_id, tipope) VALUES ('001', '000', 1, 0, 0, 'X')");
    auto dev = Devolucao(sequen, {2});
    TDocEmitido& nota = NotaDe(*dev, Currency(-100));
    Passos();
    // Nothing is taken from the instalments: one new receivable of -100, already paid, stands for
    // the whole note. The credit of 100 faces it, and the two operations, 100 and -100, cancel
    // each other.
    EXPECT_EQ(Recebimentos(), " 1 0|P|-100|-100|0||I");
    ASSERT_EQ(servico->ListaContaCorrente().Count(), 1);
    const TContaCorrente& cc = *servico->ListaContaCorrente()[0];
    EXPECT_EQ(CurrToStr(cc.Valor), "100");
    EXPECT_EQ(cc.Status, TEnumContaCorrenteStatus::ccsPagamento);
    EXPECT_EQ(cc.Portador->Codigo, 5);
    EXPECT_EQ(cc.Recebimento, servico->ListaRecebimentos()[0]);
    EXPECT_FALSE(cc.Sequen.empty());
    EXPECT_EQ(Operacoes(), "1 100 F R;2 -100 T C");
    const TTransacao& trn = *servico->ListaTransacao()[0];
    // Id 1 was taken in kv_lid beforehand, so the transaction gets the next one, 2, and the
    // operations must carry that same id.
    EXPECT_EQ(trn.IdNoServidor, 2);
    EXPECT_EQ(trn.NumeroECF, "000");
    EXPECT_EQ(trn.Tipo, TEnumTipoTransacao::ttDevolucao);
    EXPECT_EQ(trn.DocEmitido, &nota);
    EXPECT_EQ(servico->ListaOperacoes()[0]->Trn_id, 2);
}

TEST_F(FinanceiroDevolucao, ReversalsAndTwoOrdinaryReturnsAndAMissingEcf) {
    Parcelas(false);
    auto estorno = Devolucao(sequen, {2});
    NotaDe(*estorno, Currency(-100), TEnumDevolucaoTipoOperacao::dtoEstorno);
    Passos();
    EXPECT_EQ(servico->ListaTransacao().Count(), 1);
    // A reversal makes only its transaction, even with In_GeraFinanceiro on and the setting for
    // instalments off.
    EXPECT_EQ(Recebimentos(), "");
    EXPECT_EQ(servico->ListaContaCorrente().Count(), 0);
    EXPECT_EQ(Operacoes(), "");

    // Each ordinary return keeps its own value.
    auto primeira = Devolucao(sequen, {1});
    auto segunda = Devolucao(sequen, {2});
    TKorvelList<TDevolucao> lista;
    // The raw pointers are taken before the move, because afterwards the list owns the returns and
    // the two smart pointers are empty.
    TDevolucao* p = primeira.get();
    TDevolucao* s = segunda.get();
    lista.Add(std::move(primeira));
    lista.Add(std::move(segunda));
    // Built here and not through Servico, to hand over a list of returns. Preenche does not touch
    // In_GeraFinanceiro, so the financial steps run by default.
    servico = std::make_unique<TServicoDevolucao>(con.get(), &lista);
    Preenche(*servico, *p);
    servico->In_GuardaLocal.host = Loja();
    servico->In_GuardaLocal.database = loja.Name();
    servico->In_GuardaLocal.usuario = loja.User();
    servico->Inicializa();
    // Loading is done for each return, while validation and the building of notes below are called
    // once and cover the list.
    servico->CarregaNotasOrigem(p);
    servico->CarregaNotasOrigem(s);
    servico->ValidaDevolucao();
    servico->CriaNotasDevolucao();
    p->NotaDevolucao->SetTotalDocumento(Currency(-30));
    s->NotaDevolucao->SetTotalDocumento(Currency(-70));
    Passos();
    ASSERT_EQ(servico->ListaContaCorrente().Count(), 2);
    EXPECT_EQ(CurrToStr(servico->ListaContaCorrente()[0]->Valor), "30");
    EXPECT_EQ(CurrToStr(servico->ListaContaCorrente()[1]->Valor), "70");
    // The numbering starts again at 1 for each return, and each pair cancels out by itself: 30
    // against -30, 70 against -70.
    EXPECT_EQ(Operacoes(), "1 30 F R;2 -30 T C;1 70 F R;2 -70 T C");
    EXPECT_EQ(servico->ListaOperacoes()[3]->ContaCorrente, servico->ListaContaCorrente()[1]);

    // The receivables take their bearer from this row, so without it CriaRecebimentos has to stop
    // rather than write them without one.
    d.Exec("DELETE FROM td_ecf");
    EXPECT_EQ(Mensagem([&] { servico->CriaRecebimentos(); }),
              "Emissor de Cupom Fiscal não definido. \\nInforme em KVConfig > Venda > Emissor de Cupom Fiscal. "
              "[CriaContaCorrente]");
}

} // namespace

namespace {

// The numbering and the back-office write of a built note.
class GravacaoDevolucao : public FinanceiroDevolucao {
protected:
    // Installs a middleware configuration that has, or lacks, a company for the CNPJ of branch
    // 001. The company's PathNumNot is the folder in which the reservation looks for NUMNOT.DBF.
    // The middleware takes over the object, so each call replaces the whole configuration.
    void Empresa(bool pComPasta) {
        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->BancodeDados->FTipo = 1;
        if (pComPasta) {
            auto e = std::make_unique<TCfgEmpresa>();
            e->CNPJ = "11222333000181";
            e->Nome = "Loja Centro";
            e->PathNumNot = pasta.Path();
            cfg->ListaCfgEmpresa.push_back(std::move(e));
        }
        GetMiddleware().SetConfig(std::move(cfg));
    }
    TTempDirectory pasta{"numnot"};
};

// The same note is reserved twice. Without a company the step reports its failure in the status,
// raises nothing and leaves the vault empty. With one, the second attempt succeeds on the same
// service.
TEST_F(GravacaoDevolucao, ReservationTakesTheVaultNumberOnlyForACompanyOfTheCNPJ) {
    // Creates the numbering table with its three text columns and no rows, so the first number
    // given out is 1.
    const auto criado = RunProgram(
        {"dbfcreate", pasta.Path() + "NUMNOT.DBF", "-s", "FILIAL", "3", "-s", "CODSER", "5", "-s", "PROXCF", "6"});
    ASSERT_EQ(criado.ExitCode, 0) << criado.Output;
    auto dev = Devolucao(sequen, {2});
    TDocEmitido& nota = NotaDe(*dev, Currency(-100));
    Empresa(false);
    servico->ReservaNumeracao();
    const TRetServicoDevolucao& r = servico->Out_RetornoDevolucao();
    EXPECT_EQ(r.GravacaoGuardaStatus, "**ABORTE**");
    EXPECT_EQ(r.GravacaoGuardaMsg,
              "Falta definir uma empresa para o CNPJ 11222333000181 no Korvel Middleware. [ReservaNumeracao]");
    EXPECT_EQ(Guarda("SELECT count(*) AS n FROM guarda"), 0);

    Empresa(true);
    servico->ReservaNumeracao();
    // r refers to the service's own result, so it shows the second attempt without being fetched
    // again. The OK replaces the failure of the first.
    EXPECT_EQ(r.GravacaoGuardaStatus, "OK") << r.GravacaoGuardaMsg;
    EXPECT_EQ(nota.Documento, 1);
    EXPECT_EQ(Guarda("SELECT count(*) AS n FROM guarda WHERE gua_numnot = 1"), 1);
    EXPECT_EQ(Guarda("SELECT count(*) AS n FROM guarda WHERE gua_codfil = '001' AND gua_codser = '1'"), 1);
}

// Two returns in one reservation. Branch 002 has a CNPJ but no company for it, so the first note
// fails; the second still gets number 1. The status must go on telling of the failure, because an
// OK from the later note would hide that one of them has no number.
TEST_F(GravacaoDevolucao, AFailedReturnKeepsItsFailureWhenALaterOneIsReserved) {
    const auto criado = RunProgram(
        {"dbfcreate", pasta.Path() + "NUMNOT.DBF", "-s", "FILIAL", "3", "-s", "CODSER", "5", "-s", "PROXCF", "6"});
    ASSERT_EQ(criado.ExitCode, 0) << criado.Output;
    d.Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('002', '     0', 'Loja Rio')");
    auto primeira = Devolucao(sequen, {1});
    auto segunda = Devolucao(sequen, {2});
    TKorvelList<TDevolucao> lista;
    TDevolucao* p = primeira.get();
    TDevolucao* s = segunda.get();
    lista.Add(std::move(primeira));
    lista.Add(std::move(segunda));
    servico = std::make_unique<TServicoDevolucao>(con.get(), &lista);
    Preenche(*servico, *p);
    servico->In_GuardaLocal.host = Loja();
    servico->In_GuardaLocal.database = loja.Name();
    servico->In_GuardaLocal.usuario = loja.User();
    servico->Inicializa();
    servico->CarregaNotasOrigem(p);
    servico->CarregaNotasOrigem(s);
    servico->ValidaDevolucao();
    servico->CriaNotasDevolucao();
    // The first note issued by a branch whose CNPJ has no company.
    p->NotaDevolucao->Filial = "002";
    Empresa(true);
    servico->ReservaNumeracao();
    const TRetServicoDevolucao& r = servico->Out_RetornoDevolucao();
    EXPECT_EQ(r.GravacaoGuardaStatus, "**ABORTE**");
    EXPECT_EQ(r.GravacaoGuardaMsg,
              "Falta definir uma empresa para o CNPJ 22333444000155 no Korvel Middleware. [ReservaNumeracao]");
    EXPECT_EQ(s->NotaDevolucao->Documento, 1);
}

TEST_F(GravacaoDevolucao, AReversalWithoutFinancialsMarksTheSaleAndADuplicateNumberStopsTheWrite) {
    Parcelas(false);
    // Counts receivables, account entries and operations together, so one comparison shows whether
    // the write added any financial row.
    const auto contagem = [&] {
        return d.Texto("SELECT (SELECT count(*) FROM kv_rec) || ' ' || (SELECT count(*) FROM kv_ccc) || ' ' || "
                       "(SELECT count(*) FROM kv_ope)");
    };
    const std::string antes = contagem();
    const int versao = d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'");
    auto estorno = Devolucao(sequen, {1, 2});
    TDocEmitido& nota = NotaDe(*estorno, Currency(-100), TEnumDevolucaoTipoOperacao::dtoEstorno);
    // NotaDe has just turned this on; off again, Passos must leave nothing for the write to store.
    servico->In_GeraFinanceiro = false;
    Passos();
    // Given by hand because these cases skip the reservation. The second note below takes the same
    // number to provoke the clash.
    nota.Documento = 777;
    con->StartTransaction();
    servico->GravaNoLojane();
    EXPECT_EQ(servico->Out_RetornoDevolucao().GravacaoLojaneStatus, "OK")
        << servico->Out_RetornoDevolucao().GravacaoLojaneMsg;
    // The write reports OK without committing: on a connection handed in, the transaction belongs
    // to the caller, who decides about it.
    ASSERT_TRUE(con->InTransaction());
    con->Commit();
    EXPECT_EQ(contagem(), antes);
    EXPECT_EQ(d.Texto("SELECT flgest || filest || '|' || trim(seqest) || '|' || ecfest || impest FROM kv_ven WHERE "
                      "sequen = '" +
                      sequen + "'"),
              "C001|" + Trim(nota.Sequen.Texto()) + "|" + nota.NumeroECF.Texto() + "I");
    EXPECT_EQ(d.Texto("SELECT string_agg(estorn, '' ORDER BY numite) FROM kv_ive WHERE sequen = '" + sequen + "'"),
              "TT");
    EXPECT_EQ(d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'"), versao + 1);
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ven WHERE trim(numnot) = '777'"), 1);

    // The same number again, on the caller's connection: the caller's transaction stays open.
    auto outro = Devolucao(sequen, {2}, versao + 1);
    TDocEmitido& repetida = NotaDe(*outro, Currency(-100), TEnumDevolucaoTipoOperacao::dtoEstorno);
    servico->In_GeraFinanceiro = false;
    Passos();
    repetida.Documento = 777;
    con->StartTransaction();
    servico->GravaNoLojane();
    const TRetServicoDevolucao& r = servico->Out_RetornoDevolucao();
    EXPECT_EQ(r.GravacaoLojaneStatus, "**ABORTE**");
    EXPECT_EQ(r.GravacaoLojaneMsg,
              "Já existe uma nota número 777 na Filial 001 para a Série 1. Verifique! [GravaNoLojane]");
    EXPECT_TRUE(con->InTransaction());
    con->Rollback();
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ven WHERE trim(numnot) = '777'"), 1);
}

} // namespace

namespace {

// The DAO call answers in two ways: an empty list is a wrong call and raises, whereas a return
// that fails gives a result of type tfErro whose text names the sale. In that case the transaction
// must not receive a note.
TEST_F(ServicoDevolucao, ReturnOfACheckoutTransactionRaisesForAnEmptyListAndReportsAFailedReturn) {
    auto dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdVazio);
    TTransacao t;
    t.Filial = "001";
    t.NumeroECF = "001";
    TKorvelList<TDevolucao> vazia;
    EXPECT_EQ(Mensagem([&] { dao->DevolveDocumentoEmitido(vazia, t, TEnumOperacaoServicoLojane::opCompleta); }),
              "Lista de devoluções está vazia [DevolveDocumentoEmitido]");

    TKorvelList<TDevolucao> lista;
    lista.Add(Devolucao(sequen, {2}));
    // An ini with default values is installed for this call alone and removed right after it,
    // because the middleware is shared by the process.
    GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
    const TRetorno r = dao->DevolveDocumentoEmitido(lista, t, TEnumOperacaoServicoLojane::opCompleta);
    GetMiddleware().SetIni(nullptr);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao devolver a venda 001" + sequen + ": \r\n - RETORNO: **ABORTE** ", 0), 0u)
        << r.Mensagem;
    EXPECT_EQ(t.DocEmitido, nullptr);
}

} // namespace

namespace {

// The whole run over loopback: the state services' stand-in, the test certificate, the notes numbered from the
// branch's NUMNOT.DBF into the migrated store.
class EnvioDevolucao : public FinanceiroDevolucao {
protected:
    // Completes the data an NF-e is checked for, then prepares the outside world: working folder
    // with schemas, configuration file, numbering table, company and vault. The base SetUp comes
    // first, since most of this updates rows it has inserted.
    void SetUp() override {
        FinanceiroDevolucao::SetUp();
        // The partner of the sale with the document the NF-e requires.
        d.Exec("UPDATE kv_cli SET numdoc = '12345678909' WHERE codcli = '    77'");
        d.Exec("UPDATE kv_end SET codcid = '3550308', numdoc = '12345678909' WHERE codcli = '    77'");
        // Gives the products a code. Without one the XML generator refuses the note, which one of
        // the cases below provokes by clearing this column.
        d.Exec("UPDATE kv_gra SET codfis = 'P' || trim(codmat)");
        d.Exec("UPDATE kv_ive SET codcst = '000'");
        d.Exec("UPDATE kv_ven SET filent = '001', endent = 2 WHERE sequen = '" + sequen + "'");
        // The issuer as the NF-e names it.
        d.Exec("INSERT INTO kv_mun (codigo, nomcid, sigest, codibg) VALUES ('3550308', 'Sao Paulo', 'SP', 3550308)");
        d.Exec("UPDATE td_fil SET razsoc = 'Loja Centro Ltda', codcid = '3550308', ie_fil = '110042490114', "
               "endere = 'Rua B', numero = '20', bairro = 'Centro', codcep = '01310100' WHERE codfil = '001'");
        // The working folder is a property of the whole process, so the old one is kept and
        // restored in TearDown, before the temporary folder is removed along with the fixture.
        FAntes = std::filesystem::current_path();
        std::filesystem::current_path(pasta.Path());
        std::filesystem::create_directories(pasta.Path() + "Schemas");
        std::filesystem::create_directory_symlink(std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30",
                                                  pasta.Path() + "Schemas/ve400");
        const std::string ini = pasta.Path() + "fiscora.ini";
        std::ofstream(ini) << "[DFe]\nCAFile=" << TestCertificates::Get().CaCert
                           << "\nArquivoServicos=" << sefaz.ArquivoServicos() << "\n";
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
        const auto criado = RunProgram(
            {"dbfcreate", pasta.Path() + "NUMNOT.DBF", "-s", "FILIAL", "3", "-s", "CODSER", "5", "-s", "PROXCF", "6"});
        ASSERT_EQ(criado.ExitCode, 0) << criado.Output;

        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->BancodeDados->FTipo = 1;
        cfg->BancodeDados->FHost = d.Servidor();
        cfg->BancodeDados->FDatabase = d.db.Name();
        cfg->BancodeDados->FUsuario = d.db.User();
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = "11222333000181";
        e->Nome = "Loja Centro";
        e->PathNumNot = pasta.Path();
        e->Certificado->Caminho = TestCertificates::Get().CompanyPkcs12;
        e->Certificado->Senha = TestCertificates::Get().CompanyPkcs12Password;
        e->WebService->UF = "SP";
        e->WebService->Ambiente = 1;
        e->WebService->TimeOutNFe = 10;
        e->WebService->TimeOutNFCe = 10;
        e->Ativo = true;
        cfg->ListaCfgEmpresa.push_back(std::move(e));
        GetMiddleware().SetConfig(std::move(cfg));
        auto local = std::make_unique<TIniMiddleware>();
        local->GuardaLocal()->host = Loja();
        local->GuardaLocal()->database = loja.Name();
        local->GuardaLocal()->usuario = loja.User();
        GetMiddleware().SetIni(std::move(local));
    }
    void TearDown() override {
        std::filesystem::current_path(FAntes);
        GetMiddleware().SetIni(nullptr);
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        TConfiguracaoFiscora::Recarrega();
        FinanceiroDevolucao::TearDown();
    }
    // A run on the service's own connection.
    std::unique_ptr<TServicoDevolucao> Run(TDevolucao& pDevolucao, TEnumOperacaoServicoLojane pTipo,
                                           TKorvelList<TDevolucao>* pLista = nullptr) {
        // Without a connection given, the service opens its own and finishes its own transactions,
        // so the cases can read the outcome from other sessions. The service is returned because
        // its result and list are examined afterwards.
        auto s = std::make_unique<TServicoDevolucao>(nullptr, pLista);
        Preenche(*s, pDevolucao);
        s->In_GuardaLocal = *GetMiddleware().Ini()->GuardaLocal();
        s->In_BancodeDados.FTipo = 1;
        s->In_BancodeDados.FHost = d.Servidor();
        s->In_BancodeDados.FDatabase = d.db.Name();
        s->In_BancodeDados.FUsuario = d.db.User();
        s->Devolve(pTipo);
        return s;
    }
    static std::string Falhas(const TRetServicoDevolucao& r) {
        return r.Retorno + " | " + r.GravacaoGuardaMsg + " | " + r.GravacaoLojaneMsg + " | " + r.ValidacaoXMLMsg +
               " | " + r.GravacaoXMLMsg;
    }
    std::string XMLGuarda(int pNumero) {
        auto c = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, Loja(), loja.Name(), loja.User(), "");
        auto q = TFuncoesUniDAC::CriaQuery(c->Conn());
        TSqlAdd(q.get(), false).Add("SELECT gua_xml FROM guarda WHERE gua_numnot = " + std::to_string(pNumero));
        q->Open();
        // An empty string means that the vault has no record with this number.
        return q->IsEmpty() ? std::string() : q->FieldByName("gua_xml").AsString();
    }
    static std::string Log() {
        const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        // The log is written in Windows-1252, and the accented texts searched for are UTF-8, so it
        // is converted first. A log that does not exist yet counts as empty.
        return std::filesystem::exists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
    }

    TTempDirectory pasta{"envio"};
    TSefazStandIn sefaz;
    std::filesystem::path FAntes;
};

// Follows a note through the whole run: pre-validated under a provisional number, numbered,
// written, and sent in a single request. Outside tools then examine the stored XML, so the result
// does not rest on the program's own checks alone.
TEST_F(EnvioDevolucao, ACompleteRunNumbersProvesWritesAndSendsTheNote) {
    const int versao = d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'");
    // Marks where this run begins in the log. Log converts the whole file each time, so the length
    // is measured in the same encoding as the text cut further down.
    const size_t log = Log().size();
    auto dev = Devolucao(sequen, {2}, versao);
    auto s = Run(*dev, TEnumOperacaoServicoLojane::opCompleta);
    const TRetServicoDevolucao& r = s->Out_RetornoDevolucao();
    ASSERT_EQ(r.Retorno, "OK") << Falhas(r);
    EXPECT_EQ(r.ValidacaoXMLStatus + r.GravacaoGuardaStatus + r.GravacaoLojaneStatus + r.GravacaoXMLStatus, "OKOKOKOK");

    // The note under the reserved number, with negative quantities.
    EXPECT_EQ(dev->NotaDevolucao->Documento, 1);
    const std::string nota = Trim(dev->NotaDevolucao->Sequen.Texto());
    EXPECT_EQ(d.Texto("SELECT trim(numnot) || '|' || codser FROM kv_ven WHERE trim(sequen) = '" + nota + "'"), "1|1 ");
    EXPECT_EQ(d.Texto("SELECT string_agg(CASE WHEN qtdmov < 0 THEN '-' ELSE '+' END, '') FROM kv_ive WHERE "
                      "trim(sequen) = '" +
                      nota + "'"),
              "-");
    EXPECT_EQ(d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'"), versao + 1);
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), 1u);

    // The vault's XML carries the number and passes the independent tools.
    const std::string xml = XMLGuarda(1);
    ASSERT_NE(xml.find("<nNF>1</nNF>"), std::string::npos) << xml.substr(0, 400);
    const std::string arquivo = pasta.Path() + "devolucao.xml";
    std::ofstream(arquivo, std::ios::binary) << xml;
    // The schema is that of the processed document, so the vault must hold the note together with
    // its authorisation and not the bare note.
    const auto lint =
        RunProgram({"xmllint", "--noout", "--schema",
                    std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/procNFe_v4.00.xsd", arquivo});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Output;
    // Without a DTD the tool does not know that Id identifies infNFe, and it could not find the
    // signed element; the option tells it so.
    const auto sig = RunProgram({"xmlsec1", "--verify", "--trusted-pem", TestCertificates::Get().CaCert, "--id-attr:Id",
                                 "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo});
    EXPECT_EQ(sig.ExitCode, 0) << sig.Output;

    // The pre-validation ran under the provisional number; the password shows nowhere.
    const std::string texto = Log().substr(log);
    const size_t pre = texto.find("XML Pré-Validação: ");
    ASSERT_NE(pre, std::string::npos);
    // Number 99999 is searched for only after the heading of the pre-validation. The reserved
    // number is 1, so this shows that the check came before the numbering.
    EXPECT_NE(texto.find("<nNF>99999</nNF>", pre), std::string::npos);
    const std::string senha = TestCertificates::Get().CompanyPkcs12Password;
    EXPECT_EQ(texto.find(senha), std::string::npos);
    EXPECT_EQ(Falhas(r).find(senha), std::string::npos);
}

TEST_F(EnvioDevolucao, SendingLaterAndWhatASendingFailureLeaves) {
    // Read anew before each request, because each written return raises the version, and a stored
    // value would be refused as outdated.
    const auto versao = [&] { return d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'"); };
    // Without sending; a later run only sends the stored note, once.
    auto dev = Devolucao(sequen, {2}, versao());
    auto s = Run(*dev, TEnumOperacaoServicoLojane::opCompletaSemXML);
    ASSERT_EQ(s->Out_RetornoDevolucao().Retorno, "OK") << Falhas(s->Out_RetornoDevolucao());
    EXPECT_EQ(s->Out_RetornoDevolucao().GravacaoXMLStatus, "");
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), 0u);
    // The return is the one the first service worked on, with its note already built, so this run
    // has only the sending left to do.
    auto envio = Run(*s->Out_ListaDevolucao()[0], TEnumOperacaoServicoLojane::opApenasXML);
    EXPECT_EQ(envio->Out_RetornoDevolucao().Retorno, "OK") << Falhas(envio->Out_RetornoDevolucao());
    EXPECT_EQ(envio->Out_RetornoDevolucao().GravacaoXMLStatus, "OK");
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), 1u);

    // Refused by the state services: the note stays written and numbered.
    sefaz.Cenario("NFeAutorizacao", {.cStat = 539});
    sefaz.Cenario("NFeRetAutorizacao", {.cStat = 539});
    // This note is reserved as number 2 and written before it is sent. The refusal therefore
    // changes only the XML status, and the row in the back office stays.
    auto recusada = Devolucao(sequen, {1}, versao());
    auto s2 = Run(*recusada, TEnumOperacaoServicoLojane::opCompleta);
    const TRetServicoDevolucao& r = s2->Out_RetornoDevolucao();
    EXPECT_EQ(r.Retorno, "**ABORTE** ERRO");
    EXPECT_EQ(r.GravacaoLojaneStatus, "OK");
    EXPECT_EQ(r.GravacaoXMLStatus, "**ABORTE**");
    EXPECT_EQ(r.GravacaoXMLMsg.rfind("Não foi possível enviar o XML da NFe:", 0), 0u) << r.GravacaoXMLMsg;
    EXPECT_EQ(r.GravacaoXMLMsg.substr(r.GravacaoXMLMsg.size() - 18), " [EnviaDocEmitido]");
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ven WHERE trim(numnot) = '2' AND codser = '1 '"), 1);
    sefaz.Cenario("NFeAutorizacao", {});
    sefaz.Cenario("NFeRetAutorizacao", {});

    // Of two notes, a failed first and a sent second: the first's failure stays.
    auto primeira = Devolucao(sequen, {1}, versao());
    auto s3 = Run(*primeira, TEnumOperacaoServicoLojane::opCompletaSemXML);
    auto segunda = Devolucao(sequen, {2}, versao());
    auto s4 = Run(*segunda, TEnumOperacaoServicoLojane::opCompletaSemXML);
    ASSERT_EQ(s4->Out_RetornoDevolucao().Retorno, "OK") << Falhas(s4->Out_RetornoDevolucao());
    TDevolucao* p = primeira.get();
    ASSERT_EQ(p->NotaDevolucao->Documento, 3);
    TKorvelList<TDevolucao> lista;
    lista.Add(std::move(primeira));
    lista.Add(std::move(segunda));
    auto c = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, Loja(), loja.Name(), loja.User(), "");
    // Numbers 1 and 2 went to the notes above, so the first of this pair is 3. Removing its record
    // leaves nothing to send for it, while the second note can still go out.
    c->Conn()->ExecSQL("DELETE FROM guarda WHERE gua_numnot = 3");
    const size_t enviadas = sefaz.Pedidos("NFeAutorizacao").size();
    auto envio2 = Run(*p, TEnumOperacaoServicoLojane::opApenasXML, &lista);
    // Exactly one more request: the failure of the first note does not stop the second. The result
    // below still reports the failure.
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), enviadas + 1);
    const TRetServicoDevolucao& r2 = envio2->Out_RetornoDevolucao();
    EXPECT_EQ(r2.Retorno, "**ABORTE** ERRO");
    EXPECT_EQ(r2.GravacaoXMLMsg,
              "Não foi possível enviar o XML da NFe:Nota não localizada na guarda. [EnviaDocEmitido]");
}

TEST_F(EnvioDevolucao, ARefusedNoteOrATakenNumberLeavesNothingOfTheRun) {
    // Four counts in one text, separated by blanks, with the vault's as the last. That place
    // matters, because the final comparison cuts it off.
    const auto contagem = [&] {
        return d.Texto("SELECT (SELECT count(*) FROM kv_ven) || ' ' || (SELECT count(*) FROM kv_trn) || ' ' || "
                       "(SELECT count(*) FROM kv_rec)") +
               " " + std::to_string(Guarda("SELECT count(*) AS n FROM guarda"));
    };
    const std::string antes = contagem();
    // The generator refuses a note whose product has no code: nothing reserved or written.
    d.Exec("UPDATE kv_gra SET codfis = NULL");
    auto recusada = Devolucao(sequen, {2});
    auto s = Run(*recusada, TEnumOperacaoServicoLojane::opCompleta);
    const TRetServicoDevolucao& r = s->Out_RetornoDevolucao();
    EXPECT_EQ(r.Retorno, "**ABORTE** ERRO");
    EXPECT_EQ(r.ValidacaoXMLStatus, "**ABORTE**");
    EXPECT_EQ(r.ValidacaoXMLMsg.rfind("**ABORTE** Erro ao Validar XML: ", 0), 0u) << r.ValidacaoXMLMsg;
    EXPECT_EQ(r.GravacaoGuardaStatus + r.GravacaoLojaneStatus + r.GravacaoXMLStatus, "");
    EXPECT_EQ(contagem(), antes);
    d.Exec("UPDATE kv_gra SET codfis = 'P' || trim(codmat)");

    // The number the vault gives is taken in the back office (the notes are issued as printer 000): the service's
    // own transaction leaves no row.
    d.Exec("UPDATE kv_ven SET numnot = '     1', numecf = '000', codser = '1 ', cnt_ro = 0 WHERE sequen = '" + sequen +
           "'");
    const std::string tomado = contagem();
    auto repetida = Devolucao(sequen, {2});
    auto s2 = Run(*repetida, TEnumOperacaoServicoLojane::opCompleta);
    const TRetServicoDevolucao& r2 = s2->Out_RetornoDevolucao();
    EXPECT_EQ(r2.GravacaoLojaneStatus, "**ABORTE**") << Falhas(r2);
    EXPECT_EQ(r2.GravacaoLojaneMsg.rfind("Já existe uma nota número 1 na Filial 001 para a Série 1. Verifique!", 0), 0u)
        << r2.GravacaoLojaneMsg;
    EXPECT_EQ(r2.GravacaoXMLStatus, "");
    // Only the vault keeps the reserved number.
    const std::string depois = contagem();
    // Compares up to the last blank: of "5 3 3 1" only "5 3 3" counts. The vault is left out
    // because it keeps the number it reserved, while the back-office counts must not have changed.
    EXPECT_EQ(depois.substr(0, depois.rfind(' ')), tomado.substr(0, tomado.rfind(' ')));
}

TEST_F(EnvioDevolucao, TheExternalEmitterFailsOnAnErrorAnswer) {
    d.Exec("UPDATE td_fil SET sisdfe = 1 WHERE codfil = '001'");
    const struct {
        const char* Caso;
        bool ComPasta;
        const char* Status;
    } casos[] = {
        {"a branch without an NF-e folder", false, "**ABORTE**"},
        {"the note handed to the emitter's folder", true, "OK"},
    };
    for (const auto& c : casos) {
        d.Exec(std::string("UPDATE td_fil SET patnfe = ") + (c.ComPasta ? "'" + pasta.Path() + "'" : "NULL") +
               " WHERE codfil = '001'");
        // The version is read in each turn because the first turn already wrote a return of the
        // same sale and raised it.
        auto dev = Devolucao(sequen, {2}, d.Inteiro("SELECT signat FROM kv_ven WHERE sequen = '" + sequen + "'"));
        auto s = Run(*dev, TEnumOperacaoServicoLojane::opCompleta);
        const TRetServicoDevolucao& r = s->Out_RetornoDevolucao();
        EXPECT_EQ(r.GravacaoLojaneStatus, "OK") << c.Caso << ": " << Falhas(r);
        EXPECT_EQ(r.GravacaoXMLStatus, c.Status) << c.Caso << ": " << Falhas(r);
        if (std::string(c.Status) == "**ABORTE**") {
            EXPECT_EQ(r.GravacaoXMLMsg.rfind("Não foi possível enviar o XML da NFe:", 0), 0u) << r.GravacaoXMLMsg;
        }
    }
    EXPECT_TRUE(sefaz.Pedidos("NFeAutorizacao").empty());
}

TEST_F(EnvioDevolucao, TheCheckoutTransactionKeepsTheReturnNote) {
    auto dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdVazio);
    TKorvelList<TDevolucao> lista;
    lista.Add(Devolucao(sequen, {2}));
    // The reason is set on the return itself, because this call goes through the DAO and the case
    // has no service whose In_MotivoDevolucaoChave it could fill.
    lista[0]->MotivoChave = 1;
    TTransacao t;
    t.Filial = "001";
    t.NumeroECF = "001";
    t.AssumeUsuario(std::make_unique<TUsuario>("001000001"));
    con->StartTransaction();
    const TRetorno r = dao->DevolveDocumentoEmitido(lista, t, TEnumOperacaoServicoLojane::opCompletaSemXML);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The caller's transaction holds the write.
    ASSERT_TRUE(con->InTransaction());
    con->Commit();
    // After a successful return the transaction points to the new note; after a failed one it
    // stays null.
    ASSERT_NE(t.DocEmitido, nullptr);
    EXPECT_EQ(t.DocEmitido->Documento, 1);
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ven WHERE trim(sequen) = '" + Trim(t.DocEmitido->Sequen.Texto()) +
                        "' AND trim(numnot) = '1'"),
              1);
}

// The XML is checked twice: ValidaXML(0) before a number exists, and ValidaXML(1) once it is
// reserved. The second needs the vault record made by ReservaNumeracao, so deleting that record in
// between must stop it. The failure is reported in the vault's message, not in that of the XML.
TEST_F(EnvioDevolucao, AVaultRecordGoneBeforeTheFinalXMLStopsTheRun) {
    auto dev = Devolucao(sequen, {2});
    TDocEmitido& nota = NotaDe(*dev, Currency(-100));
    servico->In_GeraFinanceiro = false;
    Passos();
    servico->ValidaXML(0);
    ASSERT_EQ(servico->Out_RetornoDevolucao().ValidacaoXMLStatus, "OK")
        << servico->Out_RetornoDevolucao().ValidacaoXMLMsg;
    servico->ReservaNumeracao();
    ASSERT_EQ(servico->Out_RetornoDevolucao().GravacaoGuardaStatus, "OK");
    auto c = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, Loja(), loja.Name(), loja.User(), "");
    c->Conn()->ExecSQL("DELETE FROM guarda");
    servico->ValidaXML(1);
    EXPECT_EQ(servico->Out_RetornoDevolucao().GravacaoGuardaMsg,
              "Nota não localizada na guarda. Filial: 001 / ECF: " + nota.NumeroECF.Texto() +
                  " / Série: 1  / Número: 1 [ValidaXML]");
}

} // namespace
