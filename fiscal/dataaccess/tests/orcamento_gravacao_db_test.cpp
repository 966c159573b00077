/*
 * Tests what the DAO writes: new and changed headers, items and payments, the link between a DAV
 * and its sale, cancellation, and the copying of item rows for separation. The DAO works through
 * one connection, and the results are mostly read back with plain SQL through the database object,
 * so an error shared by writing and reading cannot hide. Numbers are drawn from counter rows in
 * kv_cod, and several cases check that a counter moved exactly as far as it should. Two cases go
 * beyond single calls: a backend that stops answering during a save, and two sales that split the
 * same DAV at the same time.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/StoppedProcess.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUCancelamento.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUTransacao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace korvel::test;
using ::testing::HasSubstr;

// Branches 001 and 002 (only 002 numbers every DAV from the counters); goods "   10" with its state tax, goods
// "   40" and the service "   21" without one, "   30" with its grade cell 0000000004 only; the seller JOAO.
constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid) VALUES ('001', 'SP', 0, '3550308'), ('002', 'SP', 0, '3550308');
INSERT INTO kv_cfg (ckpapredec, oricre) VALUES (2, 'O');
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps)
     VALUES ('001', '   10', 'Parafuso', 0, '00'), ('001', '   21', 'Instalação', 1, '09'),
            ('001', '   30', 'Camiseta', 0, '00'), ('001', '   40', 'Sem imposto', 0, '00');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, unidad)
     VALUES ('001', '   10', '1', '1', '0000000001', 1), ('001', '   21', '0', '0', '0000000003', 1),
            ('001', '   30', '2', '3', '0000000004', 1), ('001', '   40', '0', '0', '0000000007', 1);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm) VALUES ('001', '   10', 'SP', 0, '0', 1);
INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu) VALUES ('001', '000002', 'JOAO', 'João Lima');
INSERT INTO kv_pcs (id_pcs, nompcs, tippcs, pcsati, pcsger, pcsfil, pcsecf, pcsser)
     VALUES (1, 'USA_PEDIX_DESK_WEB', 'B', 'T', 'T', 'T', 'F', 'F');
INSERT INTO kv_ipc (id_pcs, ipcati, filipc, vlrboo) VALUES (1, 'T', NULL, 'F'), (1, 'T', '002', 'T');
SELECT carrega_demo_dav_retaguarda();
)";

// DAV 00000500 of branch 001 with items: 1 "   10" 10 units (delivery "0"), 2 "   10" 4 units (delivery "5"),
// 3 "   40" 6 units, 4 "   21" 2 units, 5 "   10" already sold, 6 "   10" concluded.
constexpr const char* DavVenda = R"(
INSERT INTO kv_orc (codfil, tipped, numped, flgest, signat, flgeco, aprova, aprcli)
     VALUES ('001', 'O', '00000500', 'A', 3, 'P', 'A', '1');
INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon,
                    vlrpgt, vlrcus, flgest, tipent, entreg, fillot, seqlot, filend, numend, flgivo, garant, filili,
                    seqili, numili, filpar, codpar, tippar, numcre, oricre, qtdent, codmul, icmtip, result)
     VALUES ('001', 'O', '00000500', 1, 1, '001', '   10', '1', '1', 10, 10, -5, 100, 95, 'A', '0',
             '2026-01-01 08:00:00', '001', '        12', '001', 2, 'A', 'T', '001', '7', 3, '001', '    88', 'C',
             41, 'M', 0, 0, '0', '17'),
            ('001', 'O', '00000500', 2, 2, '001', '   10', '1', '1', 4, 10, 0, 40, 40, 'A', '5',
             '2026-04-01 09:00:00', NULL, NULL, NULL, NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL,
             42, 'M', 0, 0, '0', NULL),
            ('001', 'O', '00000500', 3, 3, '001', '   40', '0', '0', 6, 5, 0, 30, 30, 'A', '0', NULL, NULL, NULL,
             NULL, NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, 43, 'M', 0, 0, '0', NULL),
            ('001', 'O', '00000500', 4, 4, '001', '   21', '0', '0', 2, 50, 0, 100, 100, 'A', '0', NULL, NULL, NULL,
             NULL, NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, 44, 'M', 0, 0, '0', NULL),
            ('001', 'O', '00000500', 5, 5, '001', '   10', '1', '1', 2, 10, 0, 20, 20, 'E', '0', NULL, NULL, NULL,
             NULL, NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, 45, 'M', 2, 0, '0', NULL),
            ('001', 'O', '00000500', 6, 6, '001', '   10', '1', '1', 2, 10, 0, 20, 20, 'O', '0', NULL, NULL, NULL,
             NULL, NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, 46, 'M', 2, 0, '0', NULL);
UPDATE kv_ior SET filive = '001', seqive = '0000000009', numive = 1, cooven = '77', ecfven = '003'
 WHERE numped = '00000500' AND numite IN (5, 6);
)";

// Starts each test with the branches, products and counters of the script but without a DAV. Tests
// that need the sale example run DavVenda themselves. Rows are not signed, since nothing here
// looks at RegistroValido.
class OrcamentoGravacao : public ::testing::Test {
protected:
    // The DAO is built on the raw pointer of con, so the connection has to be opened first.
    void SetUp() override {
        d.Exec(Cadastro);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewOrcamento(con.get());
    }

    // Builds the smallest header the tests need, for customer 1 of branch 001. It exists only in
    // memory until a test passes it to the DAO.
    static std::unique_ptr<TOrcamento> Cabecalho(const std::string& pFilial, TEnumTipoPedido pTipo,
                                                 const std::string& pNumero) {
        auto o = std::make_unique<TOrcamento>();
        o->Filial = pFilial;
        o->TipoPedido = pTipo;
        // The setter brings the number to eight digits, but an empty number or zero still counts
        // as "not numbered yet" when the header is inserted.
        o->SetNumeroPedido(pNumero);
        o->PedidoEm = EncodeDateTime(2026, 3, 10, 10, 15, 0, 0);
        o->ValorTotalOrc = Currency(150);
        o->ParceiroCliente()->FilCli = "001";
        o->ParceiroCliente()->CodCli = "     1";
        return o;
    }

    std::string Texto(const std::string& pSql) { return d.Texto(pSql); }

    // The sale item of a coupon of branch 001 that sold pQtd units of item pItem of DAV 00000500.
    static std::unique_ptr<TDocEmitidoItem> ItemVendido(TCupomFiscal& pCupom, int pItem, Currency pQtd,
                                                        const std::string& pFilial = "001") {
        // The key is the coupon's key followed by item number 1. The sale item keeps the address
        // of pCupom, so the coupon must outlive it.
        auto venda = std::make_unique<TDocEmitidoItem>("00100000012341", &pCupom);
        venda->NumeroItem = 1;
        venda->Quantidade = pQtd;
        venda->OrcamentoItemVinculado = std::make_unique<TOrcamentoItemVinculado>();
        venda->OrcamentoItemVinculado->FilialPedido = pFilial;
        venda->OrcamentoItemVinculado->TipoPedido = TEnumTipoPedido::tpDAV;
        // "500" is padded to "00000500". The branch is a parameter so that a test can pass a blank
        // one and get a link that names no DAV.
        venda->OrcamentoItemVinculado->SetNumeroPedido("500");
        venda->OrcamentoItemVinculado->Item = pItem;
        return venda;
    }

    // Its values are recognisable in the DAV's item after a sale: Sequen lands in SEQIVE, Coo 4321
    // in COOVEN and printer 003 in ECFVEN.
    static std::unique_ptr<TCupomFiscal> Cupom() {
        auto c = std::make_unique<TCupomFiscal>(Variant(std::string("0010000001234")));
        c->Chave = "0010000001234";
        c->Filial = "001";
        c->Sequen = "0000001234";
        c->NumeroECF = "003";
        c->Coo = 4321;
        return c;
    }

    // Declared in the order of dependence, so that destruction runs from the DAO through its
    // connection to the database object.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TOrcamentoDAO> dao;
};

// Counters are kept per branch and per type, and a number is drawn only when the header has none
// or when the branch demands it.
TEST_F(OrcamentoGravacao, ANewHeaderDrawsItsNumberFromTheCounterOfItsTypeOrKeepsItsOwn) {
    // The cases build on one another: the second expects 2 because the first already drew 1. Three
    // DAVs of branch 001 may all be 00000001 because the type is part of the key. In the last case
    // the parameter is on for branch 002, so the caller's 1234 is replaced by the counter's 1.
    const struct {
        const char* Filial;
        TEnumTipoPedido Tipo;
        const char* Numero;
        const char* Esperado;
    } casos[] = {
        {"001", TEnumTipoPedido::tpDAV, "", "00000001"},           // "ORC"
        {"001", TEnumTipoPedido::tpDAV, "0", "00000002"},          // "ORC" again
        {"001", TEnumTipoPedido::tpDAVOS, "00000000", "00000001"}, // "DOS"
        {"001", TEnumTipoPedido::tpPrevenda, "", "00000001"},      // "PRE"
        {"001", TEnumTipoPedido::tpDAV, "00001234", "00001234"},   // kept
        {"002", TEnumTipoPedido::tpDAV, "00001234", "00000001"},   // USA_PEDIX_DESK_WEB on for 002
    };
    for (const auto& c : casos) {
        auto o = Cabecalho(c.Filial, c.Tipo, c.Numero);
        dao->InserirOrcamento(*o);
        EXPECT_EQ(o->NumeroPedido(), c.Esperado) << c.Filial << TEnum::TipoPedidoToStr(c.Tipo) << c.Numero;
        // The insert also puts the time of the change into the caller's object.
        EXPECT_NE(o->AtualizadoEm.Val, 0);
    }
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_orc"), 6);
    // The counter stands at 2 after four inserts of branch 001 that included one with number 1234.
    // A number that is kept neither uses nor raises the counter.
    EXPECT_EQ(Texto("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'ORC'"), "2");

    // Without a type there is no counter to choose, so the insert has to stop with this message.
    auto semTipo = Cabecalho("001", TEnumTipoPedido::tpDAVNulo, "");
    try {
        dao->InserirOrcamento(*semTipo);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TIPPED inválido para gerar novo código de orçamento na KV_COD.");
    }
}

// A backend that stops answering under a save: the save fails within the statement time-out plus its margin,
// nothing of the DAV or its counter is written, and after Reconecta the next save goes through.
TEST_F(OrcamentoGravacao, ASaveOnASilentBackendFailsWithinTheBoundAndTheNextOneGoesThrough) {
    // The limit is the sum of both values: 1 s for the statement plus 1 s of margin gives the "2
    // s" in the expected message.
    TDbWaits w;
    w.StatementTimeout = 1;
    w.StatementMargin = 1;
    con->Conn()->SetWaits(w);
    // Closing and reopening after SetWaits makes the session under test one that was opened with
    // these limits.
    con->Desconecta();
    con->Reconecta();
    // The process id must be asked for on con itself and after the reconnect, because each
    // PostgreSQL session has its own backend. Stopping another one would leave the save unharmed.
    auto pid = con->NewQuery();
    pid->SQL().Add("SELECT pg_backend_pid() AS PID");
    pid->Open();
    const int backend = pid->FieldByName("PID").AsInteger();
    pid->Close();
    // Read before the failure, through the database object, for comparison afterwards.
    const std::string contador = Texto("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'ORC'");
    auto o = Cabecalho("001", TEnumTipoPedido::tpDAV, "");
    {
        // The inner block limits the life of parado. The failed save, the connection check and the
        // rollback all run while it exists.
        StoppedProcess parado(backend);
        const auto inicio = std::chrono::steady_clock::now();
        try {
            con->StartTransaction();
            dao->InserirOrcamento(*o);
            ADD_FAILURE() << "saved on a stopped backend";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("não respondeu em 2 s"));
        }
        const auto passou = std::chrono::steady_clock::now() - inicio;
        // The lower bound shows that the save really waited for the limit, with 100 ms of slack
        // for timing. The upper bound shows that it did not hang.
        EXPECT_GE(passou, std::chrono::milliseconds(1900));
        EXPECT_LT(passou, std::chrono::seconds(4));
        EXPECT_FALSE(con->VerificaConexao());
        // A caller's usual clean-up must get through on a dead connection without raising a second
        // error over the first.
        EXPECT_NO_THROW(con->Rollback());
    }
    // Until the old backend has ended, its transaction may still be open and hold locks on what it
    // touched. Waiting here keeps the checks and the next save from meeting it.
    AwaitBackendEnd(backend);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_orc"), 0);
    EXPECT_EQ(Texto("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'ORC'"), contador);

    // The DAO object is kept and only the connection is renewed. The new save gets 00000001, so
    // the failed one used up no number.
    con->Reconecta();
    auto depois = Cabecalho("001", TEnumTipoPedido::tpDAV, "");
    dao->InserirOrcamento(*depois);
    EXPECT_EQ(depois->NumeroPedido(), "00000001");
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_orc"), 1);
}

// Distinguishes what the binding stores for something not set: NULL where a record has no key,
// zero or "00000000" in other columns. It also covers finding the seller by name.
TEST_F(OrcamentoGravacao, TheHeaderBindingWritesNullForRecordsWithoutKeyZeroForZeroAndTheResolvedSeller) {
    auto o = Cabecalho("001", TEnumTipoPedido::tpDAV, "00000300");
    // Only the name is given. The insert looks the user up and writes the key back into the
    // object, so 001000002 is there afterwards.
    o->UsuarioVendedor()->Nome = "JOAO";
    o->SigNat = 4;
    o->OrcImpresso = true;
    o->NumeroCOO = "123";
    o->KmVeiculoCliente = "1500";
    o->DataValidade = EncodeDate(2026, 3, 20);
    dao->InserirOrcamento(*o);
    EXPECT_EQ(o->UsuarioVendedor()->Chave, "001000002");

    // CONCAT_WS skips NULL arguments. Columns that are expected to be NULL are therefore wrapped
    // in COALESCE, so that each one keeps its place in the text.
    const auto linha = [&](const char* pColunas) {
        return Texto("SELECT CONCAT_WS('|', " + std::string(pColunas) +
                     ") FROM kv_orc WHERE codfil = '001' AND tipped = 'O' AND numped = '00000300'");
    };
    EXPECT_EQ(linha("COALESCE(codvei::text, 'null'), COALESCE(codfre::text, 'null'), COALESCE(codvpe::text, 'null'),"
                    " COALESCE(msgvpe, 'null'), COALESCE(fileqp, 'null'), COALESCE(seqwor, 'null'),"
                    " COALESCE(trnecf, 'null'), COALESCE(trn_id::text, 'null'), COALESCE(datent::text, 'null')"),
              "null|null|null|null|null|null|null|null|null");
    // No COALESCE here: a NULL in place of a zero would shorten the text and fail the comparison.
    EXPECT_EQ(linha("codpre, codfin, chvapr, codsve, coduid, codemp"), "0|0|0|0|0|0");
    EXPECT_EQ(linha("numped_paf, numped_re, filven, codven, signat, orcimp, cooorc, qtd_km, vlrtot"),
              "00000000|00000000|001|000002|4|T|123|1500.00|150.0000");
    EXPECT_EQ(linha("TO_CHAR(datval, 'YYYY-MM-DD'), (atu_em IS NOT NULL)::text, COALESCE(numblo, 'null')"),
              "2026-03-20|true|null");

    // A name that matches no user stops the insert before a row is written, rather than saving a
    // DAV without a seller.
    auto desconhecido = Cabecalho("001", TEnumTipoPedido::tpDAV, "00000301");
    desconhecido->UsuarioVendedor()->Nome = "NINGUEM";
    try {
        dao->InserirOrcamento(*desconhecido);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Usuário \"NINGUEM\" não encontrado.");
    }
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_orc WHERE numped = '00000301'"), 0);
}

// SIGNAT works as a version number. An update must send the version the caller read, and the
// database refuses it when the row has moved on.
TEST_F(OrcamentoGravacao, AnUpdateSendsTheCallersVersionAndTouchesNoOtherDav) {
    auto o = Cabecalho("001", TEnumTipoPedido::tpDAV, "00000310");
    o->SigNat = 7;
    dao->InserirOrcamento(*o);

    o->ObservacaoOrc = "Entregar à tarde";
    // The row goes from version 7 to 8, while o keeps 7. That is what makes the next update of the
    // same object a stale one.
    dao->AtualizarOrcamento(*o);
    EXPECT_EQ(Texto("SELECT obsorc || '|' || signat FROM kv_orc WHERE numped = '00000310'"), "Entregar à tarde|8");

    // the caller did not move its copy on: the trigger refuses the stale version
    o->ObservacaoOrc = "outra";
    try {
        dao->AtualizarOrcamento(*o);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("Registro foi alterado por outro usuário"));
    }
    EXPECT_EQ(Texto("SELECT obsorc FROM kv_orc WHERE numped = '00000310'"), "Entregar à tarde");

    // An update that meets no row is not an error, and it must not create the DAV either.
    auto ausente = Cabecalho("001", TEnumTipoPedido::tpDAV, "00009999");
    EXPECT_NO_THROW(dao->AtualizarOrcamento(*ausente));
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_orc"), 1);

    // o still carries version 7 while the row is at 8, yet the cancellation goes through. It does
    // not depend on the version the caller holds.
    dao->CancelarOrcamento(*o);
    EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE numped = '00000310'"), "C");
}

// Writes a payment and two items, checks the raw columns, and then reads the DAV with LerOrcamento
// to see that writing and reading agree.
TEST_F(OrcamentoGravacao, ItemsAndPaymentsWrittenAreReadBackAlike) {
    auto o = Cabecalho("001", TEnumTipoPedido::tpDAV, "00000320");
    dao->InserirOrcamento(*o);

    // The payment takes the key of its DAV from the header object, so the header has to carry its
    // number already.
    TOrcamentoPagamento pagamento(o.get());
    pagamento.TipoDeRecebimento = TEnumRecebimentoOrc::TEnumRecebimentoOrc_Visa;
    pagamento.ValorDocumento = Currency(150);
    pagamento.NumeroDeParcelas = Currency(3);
    pagamento.DataDeVencimento = EncodeDate(2026, 4, 10);
    pagamento.NumeroDeAutorizacao = 778899;
    pagamento.CidadeDoTitular = "São Paulo";
    dao->InserirOrcamentoPagamento(pagamento);

    TOrcamentoItem primeiro(o.get(), true, true);
    primeiro.NumeroItem = 1;
    primeiro.OrdemItem = 1;
    primeiro.QtdItem = Currency(2);
    primeiro.vUnitario = Currency(10.5);
    primeiro.vTotal = Currency(20);
    primeiro.vTotalSemDesc = Currency(21);
    primeiro.DescAcresc = Currency(-1);
    primeiro.TipoEntrega = TEnumTipoEntregaItemOrc::teEntregaFutura;
    primeiro.DataEntrega = EncodeDateTime(2026, 4, 1, 9, 0, 0, 0);
    primeiro.CobertoPelaGarantia = true;
    primeiro.Observacao = "Embrulhar";
    primeiro.ProdutoServico()->Chave = "0010000000004"; // only the grade key
    primeiro.Resultado()->Chave = "17";
    primeiro.Resultado()->Codigo = 17;
    primeiro.TipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_NaoInformado;
    dao->InserirOrcamentoItem(primeiro);
    // The insert resolved the product from the grade key alone: cell 0000000004 is "   30" in
    // colour 2 and size 3, and the object is filled in as well.
    EXPECT_EQ(primeiro.ProdutoServico()->Codmat, "   30");
    // The item had no external-request number, so one was drawn from the branch's counter and put
    // back into the object.
    EXPECT_EQ(primeiro.ContadorRequisicaoExterna, "000000001");

    TOrcamentoItem segundo(o.get(), true, true);
    segundo.NumeroItem = 2;
    segundo.OrdemItem = 2;
    segundo.QtdItem = Currency(1);
    // A number that the caller brings is kept, so item 2 does not draw from the counter.
    segundo.ContadorRequisicaoExterna = "000000777";
    segundo.ProdutoServico()->Chave = "0010000000001";
    segundo.ProdutoServico()->Filmat = "001";
    segundo.ProdutoServico()->Codmat = "   10";
    segundo.ProdutoServico()->Codcor = 1;
    segundo.ProdutoServico()->Codtam = 1;
    dao->InserirOrcamentoItem(segundo);
    EXPECT_EQ(segundo.ContadorRequisicaoExterna, "000000777");

    // The columns that are expected to be NULL are spelt out as "null". A lot, sale, printer or
    // partner that was never set has to be stored as NULL and not as an empty key. The state is
    // "A" for both items although neither was given one.
    EXPECT_EQ(Texto("SELECT STRING_AGG(CONCAT_WS('|', numite, filmat, codmat, codcor, codtam, numcre, codmul, icmtip,"
                    " flgest, COALESCE(filfor, 'null'), COALESCE(fillot, 'null'), COALESCE(numive::text, 'null'),"
                    " COALESCE(ecfven, 'null'), COALESCE(filpar, 'null')), ';' ORDER BY numite) FROM kv_ior"),
              "1|001|   30|2|3|1|0|0|A|null|null|null|null|null;2|001|   10|1|1|777|0|0|A|null|null|null|null|null");

    auto lido = dao->LerOrcamento("001", TEnumTipoPedido::tpDAV, "00000320");
    ASSERT_TRUE(lido);
    ASSERT_EQ(lido->Itens()->Count(), 2);
    ASSERT_EQ(lido->Pagamentos()->Count(), 1);
    TOrcamentoItem& i1 = *(*lido->Itens())[0];
    EXPECT_EQ(i1.ProdutoServico()->Chave, "0010000000004");
    EXPECT_EQ(i1.QtdItem, Currency(2));
    EXPECT_EQ(i1.vUnitario, Currency(10.5));
    EXPECT_EQ(Currency(i1.vTotal), Currency(20));
    EXPECT_EQ(Currency(i1.vTotalSemDesc), Currency(21));
    EXPECT_EQ(Currency(i1.DescAcresc), Currency(-1));
    EXPECT_EQ(i1.TipoEntrega, TEnumTipoEntregaItemOrc::teEntregaFutura);
    EXPECT_EQ(i1.DataEntrega, primeiro.DataEntrega);
    EXPECT_TRUE(i1.CobertoPelaGarantia);
    EXPECT_EQ(i1.Observacao, "Embrulhar");
    EXPECT_EQ(i1.Resultado()->Chave, "17");
    EXPECT_EQ((*lido->Itens())[1]->NumeroItem, 2);
    const TOrcamentoPagamento& p = *(*lido->Pagamentos())[0];
    EXPECT_EQ(p.TipoDeRecebimento, TEnumRecebimentoOrc::TEnumRecebimentoOrc_Visa);
    EXPECT_EQ(p.ValorDocumento, Currency(150));
    EXPECT_EQ(p.NumeroDeParcelas, Currency(3));
    EXPECT_EQ(p.NumeroDeAutorizacao, 778899);
    EXPECT_EQ(p.CidadeDoTitular, "São Paulo");

    // a loaded item written back keeps its RESULT
    dao->AtualizarOrcamentoItem(i1);
    EXPECT_EQ(Texto("SELECT result FROM kv_ior WHERE numite = 1"), "17");

    // Deletes by the item's key, so item 1 of the same DAV stays.
    dao->ExcluirOrcamentoItem(segundo);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_ior"), 1);
}

// Item number and sort order are separate: NUMITE identifies the row and may have gaps, while
// ORDITE gives the position.
TEST_F(OrcamentoGravacao, NumberingRenumberingAndTheFullUpdateKeepWhatOnlyTheyWrite) {
    d.Exec(DavVenda);
    d.Exec("DELETE FROM kv_ior WHERE numite IN (3, 4, 6)");
    auto o = Cabecalho("001", TEnumTipoPedido::tpDAV, "00000500");
    // The next number is one above the highest in use. Items 1, 2 and 5 give 6, whereas counting
    // the rows would give 4.
    EXPECT_EQ(dao->GeraNovoNumite(*o), 6); // items 1, 2 and 5
    auto vazio = Cabecalho("001", TEnumTipoPedido::tpDAV, "00000501");
    // A DAV without items yields 0, not 1, so a caller has to reckon with that value.
    EXPECT_EQ(dao->GeraNovoNumite(*vazio), 0);

    // Prepares item numbers 1, 4 and 7 with the same sort order 9 in all rows, so that the old
    // order cannot help the renumbering.
    d.Exec("UPDATE kv_ior SET numite = 7 WHERE numite = 5; UPDATE kv_ior SET numite = 4 WHERE numite = 2;"
           "UPDATE kv_ior SET ordite = 9");
    // Positions 1, 2, 3 are given in the order of the item numbers, which stay as they are. A DAV
    // that does not exist is passed over without an error.
    dao->ReordenaItensDoOrcamento("001", TEnumTipoPedido::tpDAV, "00000500");
    EXPECT_EQ(Texto("SELECT STRING_AGG(numite || '>' || ordite, ',' ORDER BY numite) FROM kv_ior"), "1>1,4>2,7>3");
    EXPECT_NO_THROW(dao->ReordenaItensDoOrcamento("001", TEnumTipoPedido::tpDAV, "00009999"));

    auto lido = dao->LerOrcamento("001", TEnumTipoPedido::tpDAV, "00000500");
    TOrcamentoItem& item = *(*lido->Itens())[0];
    item.OrdemItem = 5;
    item.ContadorRequisicaoExterna = "000000999";
    item.QtdItem = Currency(8);
    // Of the three values changed in the object, only the quantity reaches the row. ORDITE stays 1
    // and NUMCRE stays 41, and the partner columns keep what the script stored.
    dao->AtualizarOrcamentoItem(item);
    EXPECT_EQ(Texto("SELECT CONCAT_WS('|', qtdite, filpar, codpar, tippar, ordite, numcre, oricre, fillot, garant,"
                    " filili) FROM kv_ior WHERE numite = 1"),
              "8.0000|001|    88|C|1|41|M|001|T|001");
}

// Selling 3 of 10 units closes the old row with the sold part and adds a row for the open rest.
TEST_F(OrcamentoGravacao, APartialSaleLeavesTheSoldPartAndSplitsOffTheOpenRest) {
    d.Exec(DavVenda);
    auto cupom = Cupom();
    auto venda = ItemVendido(*cupom, 1, Currency(3));
    const TRetorno r = dao->PersisteVinculoDAV(*venda);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;

    const std::string colunas = "CONCAT_WS('|', flgest, qtdite, qtdent, vlrcus, vlrpgt, descon, COALESCE(filive, '-'),"
                                " COALESCE(seqive, '-'), COALESCE(numive::text, '-'), COALESCE(cooven, '-'),"
                                " COALESCE(ecfven, '-'), COALESCE(filori || tipori || numori || '/' || iteori, '-'),"
                                " filmat || codmat, tipent, fillot || seqlot, filend || numend, flgivo, garant,"
                                " filili || seqili || numili, COALESCE(filpar, '-'), numcre, oricre, ordite)";
    // Amounts are divided by quantity: with 3 of 10 units, 95 becomes 28.5, 100 becomes 30 and -5
    // becomes -1.5. The item now names sale 1234, coupon 4321 and printer 003.
    EXPECT_EQ(Texto("SELECT " + colunas + " FROM kv_ior WHERE numped = '00000500' AND numite = 1"),
              "E|3.0000|3.0000|28.5000|30.0000|-1.5000|001|0000001234|1|4321|003|-|001   10|0|001        12|0012|A|"
              "T|00173|001|41|M|1");
    // The rest gets 66.5, 70 and -3.5, so both rows add up to the old amounts. It is item 7, one
    // above the highest, and points back to item 1 as its origin. Lot, address and guarantee are
    // copied, the partner and the sale are not, and the request number is a new one with the
    // origin "O" from kv_cfg.
    EXPECT_EQ(Texto("SELECT " + colunas + " FROM kv_ior WHERE numped = '00000500' AND numite = 7"),
              "A|7.0000|0.0000|66.5000|70.0000|-3.5000|-|-|-|-|-|001O00000500/1|001   10|0|001        12|0012|A|"
              "T|00173|-|1|O|7");
    EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE numped = '00000500'"), "Y");
    // the rest's delivery date is the sold part's: the sale stamped it with the database time
    EXPECT_EQ(d.Inteiro("SELECT COUNT(DISTINCT entreg) FROM kv_ior WHERE numite IN (1, 7)"), 1);
    // Rules out that both rows merely kept the old delivery date, which would also make them equal
    // in the check before.
    EXPECT_NE(Texto("SELECT entreg::date::text FROM kv_ior WHERE numite = 1"), "2026-01-01");
    EXPECT_EQ(Texto("SELECT ultcod FROM kv_cod WHERE codtab = 'CRE' AND filcod = '001'"), "1");
}

// Covers the sales that must not split a row: a quantity that uses up the item, and items that
// were sold or concluded before.
TEST_F(OrcamentoGravacao, AWholeSaleOrAnItemAlreadySoldChangesOnlyTheHeaderBeyondTheItem) {
    d.Exec(DavVenda);
    auto cupom = Cupom();
    // the whole quantity, or more, of item 2 (delivery "5" keeps its date)
    auto inteira = ItemVendido(*cupom, 2, Currency(5));
    ASSERT_EQ(dao->PersisteVinculoDAV(*inteira).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT CONCAT_WS('|', flgest, qtdite, qtdent, entreg) FROM kv_ior WHERE numite = 2"),
              "E|4.0000|5.0000|2026-04-01 09:00:00");

    // items 5 (sold) and 6 (concluded) keep their sale and quantity
    for (int numero : {5, 6}) {
        // Puts the header back to open before each round, so that the "Y" found afterwards was
        // written by this call and not by an earlier one.
        d.Exec("UPDATE kv_orc SET flgest = 'A'");
        auto outra = ItemVendido(*cupom, numero, Currency(1));
        ASSERT_EQ(dao->PersisteVinculoDAV(*outra).Tipo, tfOk);
        EXPECT_EQ(Texto("SELECT CONCAT_WS('|', qtdite, qtdent, seqive, cooven, ecfven) FROM kv_ior WHERE numite = " +
                        std::to_string(numero)),
                  "2.0000|2.0000|0000000009|77|003");
        EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE numped = '00000500'"), "Y");
    }
    // Still the six items of the script, so none of the three calls added a row for a rest.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_ior"), 6);
}

// A product without a state tax row is left out of the day's list, but the sale link must still
// find its item. Otherwise the sale could not be recorded on the DAV.
TEST_F(OrcamentoGravacao, ItemsWhoseProductLacksTheStateTaxRowAreSplitAllTheSame) {
    d.Exec(DavVenda);
    auto cupom = Cupom();
    for (int numero : {3, 4}) { // goods "   40", service "   21"
        auto venda = ItemVendido(*cupom, numero, Currency(1));
        const TRetorno r = dao->PersisteVinculoDAV(*venda);
        ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    }
    // Selling one unit leaves 5 of 6 in item 7 and 1 of 2 in item 8. The sold rows have no origin,
    // and as CONCAT_WS skips the NULL, their texts end after the quantity.
    EXPECT_EQ(Texto("SELECT STRING_AGG(CONCAT_WS('/', numite, flgest, qtdite, iteori), ',' ORDER BY numite)"
                    " FROM kv_ior WHERE numite IN (3, 4) OR numite > 6"),
              "3/E/1.0000,4/E/1.0000,7/A/5.0000/3,8/A/1.0000/4");
}

// Failures come back as a TRetorno with a message, not as an exception.
TEST_F(OrcamentoGravacao, ALinkWithoutBranchOrWithoutItemFailsUnlessTheSaleMayComeWithoutDav) {
    d.Exec(DavVenda);
    auto cupom = Cupom();
    // A branch of blanks counts as no DAV at all. The message names the coupon's key and the sale
    // item's key, so the sale can be found again.
    auto semFilial = ItemVendido(*cupom, 1, Currency(1), "   ");
    TRetorno r = dao->PersisteVinculoDAV(*semFilial);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao realizar vínculo entre Orçamento e Venda 0010000001234-00100000012341: "
                          "Orçamento não informado.");

    auto semItem = ItemVendido(*cupom, 99, Currency(1));
    r = dao->PersisteVinculoDAV(*semItem);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_THAT(r.Mensagem, HasSubstr(": Item do orçamento de origem não encontrado"));

    // With this function registered in kv_fun, an item that cannot be found is accepted. The
    // result is fine but nothing is linked, and the header stays open.
    d.Exec("INSERT INTO kv_fun (nomfun) VALUES ('VEN_S_ORC')");
    r = dao->PersisteVinculoDAV(*semItem);
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE numped = '00000500'"), "A");
}

// The DAV is found through the transaction that the checkout cancels, and its state decides: open
// is cancelled, already cancelled is accepted, sold is refused.
TEST_F(OrcamentoGravacao, CancellingThroughTheCheckoutTransactionFollowsTheDavsState) {
    d.Exec("INSERT INTO kv_orc (codfil, tipped, numped, flgest, trnecf, trn_id, aprova, aprcli) VALUES"
           " ('001', 'P', '00000600', 'A', '001', 1, 'A', '1'), ('001', 'P', '00000601', 'Y', '001', 2, 'A', '1')");
    TCancelamento c;
    c.Filial = "001";
    c.ECF = "001";
    c.NumeroInstalacao = 1;
    c.TipoDaTransacaoCancelada = TEnum::TipoTransacaoFromInt(1);
    const std::string descricao = TEnum::TipoTransacao(c.TipoDaTransacaoCancelada);

    // The id the caller sends differs from the one stored: 70001 reaches the DAV with TRN_ID 1,
    // and 70002 the one with TRN_ID 2.
    c.IdTransacaoCancelada = 70001;
    TRetorno r = dao->CancelarOrcamentoPeloIdNoServidor(c, nullptr);
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE numped = '00000600'"), "C");
    // already cancelled: nothing written
    d.Exec("UPDATE kv_orc SET atu_em = NULL");
    r = dao->CancelarOrcamentoPeloIdNoServidor(c, nullptr);
    EXPECT_EQ(r.Tipo, tfOk);

    // The refusal must leave the state at "Y". The text in brackets joins branch, printer, the id
    // as the caller sent it and the kind of transaction.
    c.IdTransacaoCancelada = 70002;
    r = dao->CancelarOrcamentoPeloIdNoServidor(c, nullptr);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao cancelar Orçamento/Pré-Venda [001-001-70002-" + descricao +
                              "]: Cancelamento não permitido para DAV/Pré-Venda já \"Vendido\"!");
    EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE numped = '00000601'"), "Y");

    c.IdTransacaoCancelada = 99999;
    r = dao->CancelarOrcamentoPeloIdNoServidor(c, nullptr);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_THAT(r.Mensagem, HasSubstr("]: Registro não localizado!"));
    // The same switch as for the sale link: once registered, a transaction that belongs to no DAV
    // is no longer an error.
    d.Exec("INSERT INTO kv_fun (nomfun) VALUES ('VEN_S_ORC')");
    EXPECT_EQ(dao->CancelarOrcamentoPeloIdNoServidor(c, nullptr).Tipo, tfOk);
}

TEST_F(OrcamentoGravacao, ADavIsFullySeparatedOnlyWhenEveryLiveSeparationRowIsProcessed) {
    d.Exec(
        "INSERT INTO kv_orc (codfil, tipped, numped, flgest, flgeco) VALUES ('001', 'O', '00000700', 'A', 'P'),"
        " ('001', 'O', '00000701', 'A', 'P'), ('001', 'O', '00000702', 'A', NULL), ('001', 'P', '00000703', 'A', 'P');"
        "INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest, qtdsep) VALUES"
        " ('001', '001', '1', '001', 'O', '00000700', 1, 'P', 2), ('001', '001', '1', '001', 'O', '00000700', 2, 'C', "
        "0),"
        " ('001', '001', '1', '001', 'O', '00000701', 1, 'P', 2), ('001', '001', '1', '001', 'O', '00000701', 2, 'A', "
        "0),"
        " ('001', '001', '1', '001', 'O', '00000702', 1, 'P', 1), ('001', '001', '1', '001', 'P', '00000703', 1, 'P', "
        "1)");
    // DAV 700 passes although one row is "C", since a cancelled row does not count. DAV 701 has a
    // row still at "A". DAV 702 has only processed rows but no FLGECO in its header, and 703 is a
    // pre-sale; both give false. A blank branch or an unknown number gives false as well.
    const struct {
        const char* Filial;
        TEnumTipoPedido Tipo;
        const char* Numero;
        bool Esperado;
    } casos[] = {
        {"001", TEnumTipoPedido::tpDAV, "00000700", true},       {"001", TEnumTipoPedido::tpDAV, "00000701", false},
        {"001", TEnumTipoPedido::tpDAV, "00000702", false},      {" ", TEnumTipoPedido::tpDAV, "00000700", false},
        {"001", TEnumTipoPedido::tpPrevenda, "00000703", false}, {"001", TEnumTipoPedido::tpDAV, "00000799", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(dao->IsOrcamentoTotalmenteSeparado(c.Filial, c.Tipo, c.Numero), c.Esperado) << c.Numero;
}

// The separation splits rows by itself: it copies an existing item under a new number and then
// adjusts the quantity of the old one.
TEST_F(OrcamentoGravacao, TheSeparationCopiesAnItemRowUnderANewNumberAndUpdatesQuantities) {
    d.Exec(DavVenda);
    auto antigo = dao->carregaItemOrcamentoResumido("001", TEnumTipoPedido::tpDAV, "00000500", 1);
    ASSERT_TRUE(antigo);
    // Loaded a second time to get an independent object. antigo says which row to copy, and novo
    // supplies the values that differ.
    auto novo = dao->carregaItemOrcamentoResumido("001", TEnumTipoPedido::tpDAV, "00000500", 1);
    novo->NumeroItem = 9;
    novo->OrdemItem = 9;
    novo->QtdItem = Currency(4);
    novo->SituacaoItemOrcamento = TEnumSituacaoItemOrc::soReservado;
    TRetorno r = dao->InsereItemOrcamento(*antigo, *novo);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // Number, order, quantity and state come from novo. Product, lot, partner, delivery date and
    // even request number 41 are copied from the row of item 1, so no counter is drawn.
    EXPECT_EQ(Texto("SELECT CONCAT_WS('|', qtdite, flgest, ordite, filmat || codmat, fillot || seqlot, filpar, entreg,"
                    " numcre) FROM kv_ior WHERE numite = 9"),
              "4.0000|R|9|001   10|001        12|001|2026-01-01 08:00:00|41");

    antigo->QtdItem = Currency(6);
    antigo->SituacaoItemOrcamento = TEnumSituacaoItemOrc::soEmAndamento;
    // Changes the quantity and state of the row that antigo names; the state "in progress" is
    // stored as "T".
    r = dao->UpdateItemOrcamento(*antigo);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT qtdite || flgest FROM kv_ior WHERE numite = 1"), "6.0000T");

    // an old item without a row: the copied key is NULL and the insert is refused
    auto ausente = dao->carregaItemOrcamentoResumido("001", TEnumTipoPedido::tpDAV, "00000500", 1);
    ausente->NumeroItem = 50;
    novo->NumeroItem = 10;
    r = dao->InsereItemOrcamento(*ausente, *novo);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_THAT(r.Mensagem, HasSubstr("Erro ao inserir Item de Orçamento001O00000500-10:"));
    // Six items from the script plus the copied item 9. The refused copy left nothing behind.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_ior"), 7);
}

// The branch's external-request counter row, drawn before the new item is numbered, holds the second split
// until the first commits; the second then reads the counter again and numbers its rest after the first's.
TEST_F(OrcamentoGravacao, TwoSalesSplittingOneDavAtOnceWaitForTheCounterAndTakeNoNumberTwice) {
    // The highest item number is 6. If both sales looked for the next one at the same time, both
    // would take 7.
    d.Exec(DavVenda);
    // The second sale needs its own connection, since two transactions cannot be open side by side
    // on one.
    auto outra = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto outroDao = TFabricaLojaneDAO::NewOrcamento(outra.get());
    auto cupom = Cupom();
    auto primeira = ItemVendido(*cupom, 1, Currency(3));
    auto segunda = ItemVendido(*cupom, 2, Currency(1));

    // The transaction stays open after the first link, and with it the lock on the counter row,
    // until the commit further down.
    con->Conn()->StartTransaction();
    ASSERT_EQ(dao->PersisteVinculoDAV(*primeira).Tipo, tfOk);

    std::atomic<bool> terminou{false};
    TRetorno r2;
    // The thread works only through the second connection and ends its own transaction either way,
    // so it leaves no lock behind. r2 is read by the test only after join, while terminou is
    // polled earlier and is therefore atomic.
    std::thread t([&] {
        outra->Conn()->StartTransaction();
        r2 = outroDao->PersisteVinculoDAV(*segunda);
        if (r2.Tipo == tfOk)
            outra->Conn()->Commit();
        else
            outra->Conn()->Rollback();
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // After half a second the second sale must still be waiting. EXPECT is needed here: an
    // assertion that returned early would destroy a thread that was not joined, which ends the
    // whole program.
    EXPECT_FALSE(terminou);
    con->Conn()->Commit();
    t.join();
    EXPECT_EQ(r2.Tipo, tfOk) << r2.Mensagem;
    // The first rest is item 7 with request number 1, the second item 8 with number 2. Item 2 had
    // 4 units and sold 1, so 3 are left over. The sold rows keep their own request numbers 41 and
    // 42.
    EXPECT_EQ(Texto("SELECT STRING_AGG(CONCAT_WS('/', numite, flgest, qtdite, iteori, numcre), ',' ORDER BY numite)"
                    " FROM kv_ior WHERE numite IN (1, 2, 7, 8)"),
              "1/E/3.0000/41,2/E/1.0000/42,7/A/7.0000/1/1,8/A/3.0000/2/2");
    EXPECT_EQ(Texto("SELECT ultcod FROM kv_cod WHERE codtab = 'CRE' AND filcod = '001'"), "2");
}

} // namespace
