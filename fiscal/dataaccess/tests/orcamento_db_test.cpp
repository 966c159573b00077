/*
 * Tests how DAVs are read from a PostgreSQL database: one by its key, many by a range of days,
 * items alone, and single records by external request or checkout transaction. The fixture fills a
 * test database from one script, signs the rows and opens the DAO on a connection of its own, so a
 * test can change rows and watch what the loaders make of them. Several cases turn on
 * RegistroValido, which holds while the stored rows match their signatures and falls when a row,
 * or a row it draws on, was altered. The closing test repeats the check on demo DAVs that the
 * schema signs itself.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/tests/support/DavAssinados.h"
#include "platform/rtl/Format.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace korvel::test;

// Two branches in São Paulo; goods "   10" (ICMS 18 %), the service "   20" with its city tax, the service "   21"
// without one, "   30" with three grade cells and "   40" without state tax; DAVs of 10 and 11/03/2026.
constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil)
     VALUES ('001', 'SP', 0, '3550308', '11222333000181'), ('002', 'SP', 0, '3550308', '11222333000262');
INSERT INTO kv_cfg (ckpapredec) VALUES (2);
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip)
     VALUES ('001', '     1', 'Ana Souza', '12345678909', 'Ana', 0), ('001', '     2', 'Beta Ltda', '11444777000161', 'Beta', 1);
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade'), (2, 'PC', 'F', 'Peça');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18), (2, 0);
INSERT INTO td_iss (codtab, resiss) VALUES (1, 5);
INSERT INTO kv_pro (filmat, codmat, desmat, espmat, tippro, codfps, arrtru, iiptpr)
     VALUES ('001', '   10', 'Parafuso', 'Parafuso sextavado', 0, '00', 'A', 'T'),
            ('001', '   20', 'Montagem', NULL, 1, '09', 'A', 'P'),
            ('001', '   21', 'Instalação', NULL, 1, '09', 'A', 'P'),
            ('001', '   30', 'Camiseta', NULL, 0, '00', 'T', 'T'),
            ('001', '   40', 'Sem imposto', NULL, 0, '00', 'A', 'T');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad)
     VALUES ('001', '   10', '1', '1', '0000000001', '7891234567895', 'F10', 1),
            ('001', '   20', '0', '0', '0000000002', NULL, NULL, 1),
            ('001', '   21', '0', '0', '0000000003', NULL, NULL, 1),
            ('001', '   30', '1', '1', '0000000004', 'CAM-P', NULL, 2),
            ('001', '   30', '1', '2', '0000000005', 'CAM-M', NULL, 2),
            ('001', '   30', '2', '1', '0000000006', 'CAM-PA', NULL, 2),
            ('001', '   40', '0', '0', '0000000007', NULL, NULL, 1);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm)
     VALUES ('001', '   10', 'SP', 0, '0', 1), ('001', '   20', 'SP', 0, '0', 2), ('001', '   21', 'SP', 0, '0', 2),
            ('001', '   30', 'SP', 0, '3', 1);
INSERT INTO kv_imu (filmat, codmat, codcid, resiss) VALUES ('001', '   20', '3550308', 1);
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1');
INSERT INTO kv_uid (coduid, useros, datope, nommaq, verbas, versis, nomsis, session_id, codemp)
     VALUES (9001, 'CAIXA', '2026-03-10 09:00:00', 'LOJA-01', 220, '7.00', 'DLLFISCORA', 31, 0);

INSERT INTO kv_orc (codfil, tipped, numped, flgest, numped_paf, numped_re, ped_em, datval, atu_em, numblo, signat,
                    filusu, codusu, filalc, coduid, codemp, orcimp, codseq, placas, qtd_km, docnfp, nomcli, dddcli,
                    telcli, emailc, vlrseg, vlrfre, vlradi, vlrdes, vlrtot, vlrsad, sinal, qtdpar, vlrpar, jurpar,
                    reserv, numres, tipent, televe, emides, filpre, codpre, trnecf, trn_id, filcob, numcob, filcli,
                    codcli, filpgt, codpgt, cooorc, numecf, aprova, aprcli, filven, codven, codfin)
     VALUES ('001', 'O', '00000101', 'A', '0000000000101', '00000201', '2026-03-10 10:15:00', '2026-03-20', 
             '2026-03-10 10:20:00', '12', 7, '001', '000001', '002', 9001, 3, 't', '42', 'ABC1D23', 1500.5,
             '12345678909', 'Ana', '11', '99998888', 'ana@exemplo.com', 1.5, 12.34, 5, -1, 50.5, 2.25, 10, 3,
             13.5, 0.5, 'y', 'R-9', '2', 'F', 'T', '001', 4, '001', 9876543210, '001', 2, '001', '     1',
             '001', '000010', 555, '001', 'A', '1', '001', '000002', 8),
            ('001', 'S', '00000102', 'X', NULL, NULL, '2026-03-10 11:00:00', NULL, NULL, NULL, 0, NULL, NULL, NULL,
             NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 40, NULL, NULL,
             NULL, NULL, NULL, NULL, NULL, '0', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '001', '     2',
             NULL, NULL, NULL, '009', 'A', '1', NULL, NULL, NULL);
INSERT INTO kv_orc (codfil, tipped, numped, flgest, ped_em, vlrtot, codemp, filcli, codcli, numecf, aprova, aprcli,
                    tipent, numped_re, trnecf, trn_id)
     VALUES ('001', 'P', '00000103', 'A', '2026-03-10 12:00:00', 9, 0, '001', '     1', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('002', 'O', '00000104', 'R', '2026-03-10 13:00:00', 9, 0, '001', '     1', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('001', 'O', '00000105', 'Y', '2026-03-11 23:59:59.5', 9, 0, '001', '     1', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('001', 'O', '00000106', 'A', '2026-03-10 14:00:00', 0, 0, '001', '     1', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('001', 'O', '00000107', 'A', '2026-03-10 15:00:00', 9, 0, '001', '     9', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('001', 'O', '00000108', 'E', '2026-03-10 16:00:00', 9, 0, '001', '     1', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('001', 'O', '00000109', 'A', '2026-03-12 00:00:00', 9, 0, '001', '     1', '001', 'A', '1', '0', NULL, NULL, NULL),
            ('001', 'O', '00000110', 'A', '2026-03-01 08:00:00', 0, 0, '001', '     1', '001', 'A', '1', '0', '00000000', NULL, NULL),
            ('001', 'O', '00000111', 'A', '2026-03-01 09:00:00', 0, 0, '001', '     1', '001', 'A', '1', '0', NULL, '001', 0),
            ('001', 'O', '00000112', 'A', '2026-03-01 10:00:00', 0, 0, '001', '     1', '001', 'A', '1', '0', NULL, '001', NULL);

INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon, vlrpgt,
                    vlrcus, flgest, flgest_paf, numite_paf, cooven, ecfven, datinc, coduid, ordite, qtdent, vlrent,
                    flgenc, prosug, conclu, garant, tipent, filusu, codusu, filori, tipori, numori, iteori, serite,
                    filive, seqive, numive, filend, numend, fillot, seqlot, flgivo, numcre, oricre, observ, icmtip)
     VALUES ('001', 'O', '00000101', 1, '001', '   10', '1', '1', 2, 10.5, -1, 21, 20, 'A', NULL, 1, '000123', '001',
             '2026-03-10 10:16:00', 9001, 1, 0.5, 5.25, 'T', 'y', 'F', 'T', '2', '001', '000001', '001', 'O', '00000099',
             3, NULL, '001', '0000000777', 2, '001', 2, '001', '12', 'A', 5001, 'M', 'Embrulhar', '0'),
            ('001', 'O', '00000101', 2, '001', '   20', '0', '0', 1, 30, 0.5, 30, 30.5, 'R', 'C', 2, '000124', '002',
             '2026-03-10 10:17:00', 9001, 2, 0, 0, 'F', 'F', 'T', 'F', '0', NULL, NULL, NULL, NULL, NULL, NULL, 1, NULL,
             NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon, vlrpgt,
                    flgest, numite_paf, cooven, ecfven, datinc)
     VALUES ('001', 'S', '00000102', 1, '001', '   21', '0', '0', 1, 40, 0, 40, 'A', 1, '000200', '001', '2026-03-10 11:01:00'),
            ('001', 'P', '00000103', 1, '001', '   10', '1', '1', 1, 9, 0, 9, 'A', 1, NULL, NULL, '2026-03-10 12:01:00'),
            ('002', 'O', '00000104', 1, '001', '   10', '1', '1', 1, 9, 0, 9, 'A', 1, NULL, NULL, '2026-03-10 13:01:00'),
            ('001', 'O', '00000105', 1, '001', '   30', '1', '2', 1, 9, 0, 9, 'A', 2, NULL, NULL, '2026-03-11 23:59:00'),
            ('001', 'O', '00000105', 2, '001', '   30', '2', '1', 1, 9, 0, 9, 'A', 1, NULL, NULL, '2026-03-11 23:59:00'),
            ('001', 'O', '00000107', 1, '001', '   10', '1', '1', 1, 9, 0, 9, 'A', 1, NULL, NULL, '2026-03-10 15:01:00'),
            ('001', 'O', '00000108', 1, '001', '   10', '1', '1', 1, 9, 0, 9, 'E', 1, NULL, NULL, '2026-03-10 16:01:00'),
            ('001', 'O', '00000108', 2, '001', '   10', '9', '9', 1, 9, 0, 9, 'E', 2, NULL, NULL, '2026-03-10 16:01:00'),
            ('001', 'O', '00000108', 3, '001', '   40', '0', '0', 1, 9, 0, 9, 'E', 3, NULL, NULL, '2026-03-10 16:01:00'),
            ('001', 'O', '00000109', 1, '001', '   10', '1', '1', 1, 9, 0, 9, 'A', 1, NULL, NULL, '2026-03-12 00:00:00');

INSERT INTO kv_rdv (codfil, tipped, numped, tiprdv, datven, datpag, vlrdoc, qtdpar, vlrjur, numaut, numcpv, numcar,
                    extcar, vldcar, nosnum, codnac, banemi, cidtit, endtit, ceptit, esttit, numtrn, id_trn)
     VALUES ('001', 'O', '00000101', 'V', '2026-04-10', '2026-03-10', 50.5, 3, 1.25, 778899, 1234, '4111********1111',
             'EXT-7', '12/29', NULL, '076', '341', 'São Paulo', 'Rua A, 10', '01001000', 'SP', 'T-1', 'ID-9');

INSERT INTO tl_ior_paf (codtab, codfil, tipped, numped, numite, tiplog, indcan, filmat, codmat, codcor, codtam, qtdite,
                        vlrite, descon, vlrpgt, datope, filusu, codusu, numcre, oricre)
     VALUES (1, '001', 'O', '00000101', 1, 'I', 'F', '001', '   10', '1', '1', 2, 10.5, -1, 21, '2026-03-10 10:16:00',
             '001', '000001', 5001, 'M'),
            (2, '001', 'O', '00000101', 2, 'A', 'T', '001', '   20', '0', '0', 1, 30, 0.5, 30, '2026-03-10 10:17:00',
             '001', '000001', NULL, NULL);
)";

// Makes CarregaItensOrcamento callable from a test, which otherwise reaches it only through the
// public loaders. The second using line inherits the constructors, so the object is built from a
// connection like the DAO itself.
class OrcamentoDAOTeste : public TOrcamentoDAO {
public:
    using TOrcamentoDAO::CarregaItensOrcamento;
    using TOrcamentoDAO::TOrcamentoDAO;
};

// Gives each test a freshly filled and signed database, with a connection and a DAO opened on it.
// Tests may therefore alter rows at will without disturbing one another.
class Orcamento : public ::testing::Test {
protected:
    // The order of the steps matters: the rows must exist before they are signed, and the DAO is
    // built from the raw pointer of con, so con has to come first.
    void SetUp() override {
        d.Exec(Cadastro);
        // Signs the rows as they stand now. An UPDATE of a signed value after this point leaves
        // the old signature behind, which is how the tests produce records that fail their check.
        AssinaTabelasDav(d.conn);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewOrcamento(con.get());
    }

    // Loads the DAVs of 10 and 11/03/2026. An empty branch means both branches, and the null type
    // stands for quotes and service DAVs together. One flag feeds both of the loader's last
    // parameters, so a caller gets items and change rows or neither. The result is a null pointer,
    // not an empty list, when no DAV fits.
    std::unique_ptr<TKorvelList<TOrcamento>> Lista(const std::string& pFilial = "", bool pCompleta = true) {
        return dao->LoadListOrcamento(pFilial, EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 11),
                                      TEnumTipoPedido::tpDAVNulo, pCompleta, pCompleta);
    }

    // Members are destroyed in reverse order, so the DAO goes first, then the connection it points
    // to, then the database object. Declaring them in another order would leave the DAO or the
    // connection outliving what it depends on.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TOrcamentoDAO> dao;
};

// Turns a zero date into empty text, so that an unset date cannot be mistaken for the calendar day
// that the value zero stands for. In the pattern, minutes are "nn" because "mm" is the month.
std::string Data(TDateTime d) {
    return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
}

// The expected texts rely on this form: a decimal comma and no trailing zeros, so 50.5 in the
// script is "50,5" here and 2 is just "2".
std::string Valor(Currency c) {
    return CurrToStr(c);
}

// Both factory functions must hand out separate DAO objects that share the one connection. The
// controller is compared by value with the connection's, and GetDB by address, so a DAO that
// opened a connection of its own would fail here.
TEST_F(Orcamento, TheFactoryMakesOneClassUnderTwoNamesWithTheConnectionsController) {
    auto outro = TFabricaLojaneDAO::NewOrcamentoDAO(con.get());
    EXPECT_NE(outro.get(), dao.get());
    EXPECT_EQ(outro->Controlador, con->Controlador());
    EXPECT_EQ(dao->Controlador, con->Controlador());
    EXPECT_EQ(outro->GetDB(), con.get());
}

// Reads DAV 101, the one whose columns are nearly all filled with distinct values, so that a
// column bound to the wrong property shows up as a wrong text.
TEST_F(Orcamento, ReadingADavGivesTheStoredHeaderItemsAndPaymentsBack) {
    auto o = dao->LerOrcamento("001", TEnumTipoPedido::tpDAV, "00000101");
    ASSERT_TRUE(o);
    // The counts are asserted, not merely expected, because the references taken below would
    // otherwise index past the end of the lists.
    ASSERT_EQ(o->Itens()->Count(), 2);
    ASSERT_EQ(o->Pagamentos()->Count(), 1);
    TOrcamentoItem& i1 = *(*o->Itens())[0];
    TOrcamentoItem& i2 = *(*o->Itens())[1];
    TOrcamentoPagamento& p = *(*o->Pagamentos())[0];
    // Transacao() hands back a base type, so the cast goes down to the class that has Chave and
    // NumeroECF. A static_cast checks nothing at run time: it holds only while the header really
    // carries a TTransacao.
    const auto& transacao = static_cast<const TTransacao&>(*o->Transacao());

    // Each entry pairs a column with the text read and the text expected. Keys are parts joined
    // without separators: "001O000000993" is branch 001, type O, number 00000099 and item 3, and
    // "0010019876543210" is branch 001, printer 001 and transaction 9876543210, which needs more
    // than 32 bits. Item 2 has SERITE 1, so its linked service is item 1 of the same DAV,
    // "001O000001011". VLRCUS goes to vTotal and VLRPGT to vTotalSemDesc: with DESCON -1, item 1
    // has 21 before and 20 after the discount.
    const struct {
        const char* Coluna;
        std::string Lido;
        std::string Esperado;
    } casos[] = {
        {"chave", o->Chave, "001O00000101"},
        {"TIPPED", std::to_string(static_cast<int>(o->TipoPedido)),
         std::to_string(static_cast<int>(TEnumTipoPedido::tpDAV))},
        {"NUMPED", o->NumeroPedido(), "00000101"},
        {"FLGEST", TEnum::SituacaoOrcToStr(o->SituacaoOrc), "A"},
        {"NUMPED_PAF", o->NumeroPedidoPaf(), "0000000000101"},
        {"NUMPED_RE", o->NumeroPedidoRE(), "00000201"},
        {"PED_EM", Data(o->PedidoEm), "10/03/2026 10:15:00"},
        {"DATVAL", Data(o->DataValidade), "20/03/2026 00:00:00"},
        {"NUMBLO", o->NumeroComanda, "12"},
        {"SIGNAT", std::to_string(o->SigNat), "7"},
        {"FILUSU+CODUSU", o->UsuarioOrc()->Chave, "001000001"},
        {"FILALC", o->FilialAlocada, "002"},
        {"CODUID", o->UsuarioIDOrc()->Chave + "/" + std::to_string(o->UsuarioIDOrc()->Codigo), "9001/9001"},
        {"CODEMP", std::to_string(o->CodigoEmpresa), "3"},
        {"ORCIMP", o->OrcImpresso ? "sim" : "não", "sim"},
        {"CODSEQ", o->SeqNSU(), "42"},
        {"PLACAS", o->PlacaVeiculoCliente, "ABC1D23"},
        {"EMAILC", o->EmailClienteOrc, "ana@exemplo.com"},
        {"VLRFRE", Valor(o->ValorFrete), "12,34"},
        {"VLRDES", Valor(o->ValorDescAcresc), "-1"},
        {"VLRTOT", Valor(o->ValorTotalOrc), "50,5"},
        {"VLRSAD", Valor(o->ValorServicosAdicionais), "2,25"},
        {"CODFIN", o->FinanceiroDom()->Chave, "8"},
        {"QTDPAR", std::to_string(o->NumeroParcelas), "3"},
        {"RESERV", o->ReservaOrc ? "sim" : "não", "sim"},
        {"TIPENT", TEnum::TipoEntregaToStr(o->TipoEntrega), "2"},
        {"TELEVE, EMIDES", std::string(o->Televendas ? "T" : "F") + (o->FretePorContaDestinatario ? "T" : "F"), "FT"},
        {"FILPRE, CODPRE", o->TabelaDePrecosOrc()->Chave + "/" + std::to_string(o->TabelaDePrecosOrc()->Codigo),
         "0014/4"},
        {"TRNECF, TRN_ID", transacao.Chave + "/" + transacao.NumeroECF, "0010019876543210/001"},
        {"FILVEN, CODVEN", o->UsuarioVendedor()->Chave, "001000002"},
        {"FILCOB, NUMCOB", o->EnderecoCobranca()->Chave + "/" + o->EnderecoCobranca()->CodCli, "0012/     1"},
        {"FILENT, NUMENT", o->EnderecoEntrega()->Chave, ""},
        {"FILPGT, CODPGT", o->PlanoDePagamento()->Chave, "001000010"},
        {"COOORC", o->NumeroCOO, "555"},
        {"FILCLI, CODCLI", o->ParceiroCliente()->Chave, "001     1"},
        {"APROVA", TEnum::SituacaoAprovacaoCreditoToStr(o->SituacaoAprovacaoCredito), "A"},
        {"item NUMITE", std::to_string(i1.NumeroItem) + "," + std::to_string(i2.NumeroItem), "1,2"},
        {"item QTDITE", Valor(i1.QtdItem), "2"},
        {"item QTDENT", Valor(i1.QtdEntregue), "0,5"},
        {"item VLRITE", Valor(i1.vUnitario), "10,5"},
        {"item DESCON", Valor(i1.DescAcresc) + " " + Valor(i2.DescAcresc), "-1 0,5"},
        {"item VLRCUS, VLRPGT", Valor(i1.vTotal) + " " + Valor(i1.vTotalSemDesc), "20 21"},
        {"item FLGEST", TEnum::SituacaoItemOrcamentoToStr(i2.SituacaoItemOrcamento), "R"},
        {"item FLGEST_PAF", TEnum::SituacaoItemOrcamentoToStr(i2.SituacaoItemOrcamentoPAF), "C"},
        {"item produto", i1.ProdutoServico()->Chave + "|" + i1.ProdutoServico()->Codmat, "0010000000001|   10"},
        {"item FLGENC, PROSUG, CONCLU, GARANT",
         std::string(i1.Encomendado ? "T" : "F") + (i1.ProdutoSugerido ? "T" : "F") + (i1.Concluido ? "T" : "F") +
             (i1.CobertoPelaGarantia ? "T" : "F"),
         "TTFT"},
        {"item origem", i1.Origem()->Chave + "|" + i1.Origem()->Orcamento()->NumeroPedido(), "001O000000993|00000099"},
        {"item SERITE", i2.ServicoVinculado()->Chave, "001O000001011"},
        {"item venda", i1.ItemVenda()->Chave + "|" + static_cast<TDocEmitido*>(i1.ItemVenda()->DocEmitido)->Chave,
         "00100000007772|0010000000777"},
        {"item ECFVEN", i2.ECFVenda()->Chave, "001002"},
        {"item lote", i1.Lote()->Chave, "001        12"},
        {"item separação", TEnum::SituacaoSeparacaoOrcToStr(i1.SituacaoSeparacao), "A"},
        {"item OBSERV", i1.Observacao, "Embrulhar"},
        {"pagamento TIPRDV", TEnum::RecebimentoOrcToStr(p.TipoDeRecebimento), "V"},
        {"pagamento VLRDOC, QTDPAR, VLRJUR",
         Valor(p.ValorDocumento) + " " + Valor(p.NumeroDeParcelas) + " " + Valor(p.ValorJuros), "50,5 3 1,25"},
        {"pagamento NUMAUT, NUMCPV",
         std::to_string(p.NumeroDeAutorizacao) + " " + std::to_string(p.NumeroDoComprovanteDeVenda), "778899 1234"},
        {"pagamento DATVEN", Data(p.DataDeVencimento), "10/04/2026 00:00:00"},
        {"pagamento titular", p.CidadeDoTitular + "|" + p.EstadoDoTitular, "São Paulo|SP"},
        {"pagamento ID_TRN", p.CodigoDeIdentificacaoDaTransacao, "ID-9"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every column that was read
    // wrongly.
    for (const auto& c : casos)
        EXPECT_EQ(c.Lido, c.Esperado) << c.Coluna;
    // Nothing was changed since SetUp signed the rows, so the single read must also find the
    // record valid.
    EXPECT_TRUE(o->RegistroValido);
}

// Separates three outcomes of a read: a null pointer when there is no such DAV, empty lists when
// the DAV has no items or payments, and a shorter list when an item's product cannot be resolved.
TEST_F(Orcamento, ReadingFindsNothingForTheEmptyTypeAndLoadsEmptyListsOrLeavesGradelessItemsOut) {
    // Number 00000101 exists with type O, so it is the null type alone that makes this read find
    // nothing. The next call has a valid type but a number that no row carries.
    EXPECT_FALSE(dao->LerOrcamento("001", TEnumTipoPedido::tpDAVNulo, "00000101"));
    EXPECT_FALSE(dao->LerOrcamento("001", TEnumTipoPedido::tpDAV, "00000999"));

    // DAV 106 has a header row only. Its lists must exist with a count of zero, so callers can
    // loop over them without testing for null.
    auto vazio = dao->LerOrcamento("001", TEnumTipoPedido::tpDAV, "00000106");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Itens()->Count(), 0);
    EXPECT_EQ(vazio->Pagamentos()->Count(), 0);

    // item 2's grade cell does not exist
    auto semGrade = dao->LerOrcamento("001", TEnumTipoPedido::tpDAV, "00000108");
    // The script gives DAV 108 three items. Item 2 asks for colour 9 and size 9 of "   10", which
    // kv_gra does not hold, so it drops out. Item 3 sells "   40", which has a grade cell but no
    // state tax row, and it stays here, whereas the list loader used for the day leaves it out as
    // well.
    ASSERT_TRUE(semGrade);
    ASSERT_EQ(semGrade->Itens()->Count(), 2);
    EXPECT_EQ((*semGrade->Itens())[0]->NumeroItem, 1);
    EXPECT_EQ((*semGrade->Itens())[1]->NumeroItem, 3);
}

// Header codes are many to one: several stored letters read as the same state, so the object alone
// does not tell which letter the row holds.
TEST_F(Orcamento, TheScreensAndTheSaleLinksHeaderCodesReadAsTheStatesTheyStandFor) {
    // The type is kept as its stored letter and converted at the call, since 102 is a service DAV
    // and the read matches the type as part of the key.
    const struct {
        const char* Numero;
        const char* Tipo;
        TEnumSituacaoOrc Situacao;
    } casos[] = {
        {"00000102", "S", TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado}, // "X"
        {"00000105", "O", TEnumSituacaoOrc::TEnumSituacaoOrc_Vendido},   // "Y"
        {"00000108", "O", TEnumSituacaoOrc::TEnumSituacaoOrc_Vendido},   // "E"
    };
    for (const auto& c : casos) {
        auto o = dao->LerOrcamento("001", TEnum::TipoPedidoFromStr(c.Tipo), c.Numero);
        ASSERT_TRUE(o) << c.Numero;
        EXPECT_EQ(o->SituacaoOrc, c.Situacao) << c.Numero;
    }
    // A header with code "R" reads as an open DAV. That letter is a reservation state on items, so
    // the two sets of codes must not share one conversion.
    auto r = dao->LerOrcamento("002", TEnumTipoPedido::tpDAV, "00000104");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto);
    // a load never rewrites the stored code; any other code still raises
    EXPECT_EQ(d.Texto("SELECT FLGEST FROM KV_ORC WHERE NUMPED = '00000104'"), "R");
    // "Q" belongs to no state. The load must raise here, since mapping an unknown letter to some
    // default would let a DAV appear open or sold without grounds.
    d.Exec("UPDATE KV_ORC SET FLGEST = 'Q' WHERE NUMPED = '00000104'");
    EXPECT_THROW(dao->LerOrcamento("002", TEnumTipoPedido::tpDAV, "00000104"), std::exception);
}

// Covers what the day's list selects, what it joins to each header, and how the branch, type and
// completeness arguments change the result.
TEST_F(Orcamento, TheListOfADayHoldsQuotesAndServiceDavsWithTheirFirstItemPrinterAndCustomer) {
    // The end day is passed as 11/03 at midnight yet counts in full. DAV 105 at 23:59:59.5 is in
    // and DAV 109 at 00:00:00 of the 12th is out, so a limit of "up to 23:59:59" would lose 105.
    // DAVs 110 to 112, dated 1 March, lie before the range.
    auto lista = Lista();
    ASSERT_TRUE(lista);
    // The vector is compared in order, so the sequence is checked too. It follows the DAV number,
    // not the date or branch: 104 of branch 002 stands between two DAVs of branch 001, and 108 of
    // the 10th comes after 105 of the 11th.
    std::vector<std::string> chaves;
    for (const auto& o : *lista)
        chaves.push_back(o->Chave);
    // no pre-sale (103), no DAV without items (106) or customer (107), nothing of the 12th (109); the last second
    // of the 11th is in (105), and both branches
    EXPECT_EQ(chaves, (std::vector<std::string>{"001O00000101", "001S00000102", "002O00000104", "001O00000105",
                                                "001O00000108"}));
    // Holds borrowed pointers into lista for access by key. lista owns the objects and must live
    // as long as the map is used.
    std::map<std::string, TOrcamento*> por;
    for (const auto& o : *lista)
        por[o->Chave] = o.get();

    TOrcamento& o101 = *por["001O00000101"];
    // The coupon number and printer of the sale come from the first item, which has 000123 and
    // 001. Item 2 carries 000124 and 002, so taking another item's values would fail here.
    EXPECT_EQ(o101.COOVendaDAV, "000123");
    EXPECT_EQ(o101.NumeroECFVendaDAV, "001");
    // The header stores only printer number 001. The loader finds the printer by branch and
    // number, hence the key "001001", and brings its serial number and brand along.
    EXPECT_EQ(o101.ECFImpressao()->Chave, "001001");
    EXPECT_EQ(o101.ECFImpressao()->NumeroFabricacao, "BE0910101000112");
    EXPECT_EQ(o101.ECFImpressao()->Marca(), "MARCA");
    // The header row itself says "Ana", while the customer table says "Ana Souza". The full name
    // proves that the customer was joined and not copied from the header.
    EXPECT_EQ(o101.ParceiroCliente()->RazaoSocial, "Ana Souza");
    EXPECT_EQ(o101.ParceiroCliente()->Documento, "12345678909");
    ASSERT_EQ(o101.Itens()->Count(), 2);
    EXPECT_EQ((*o101.Itens())[0]->ProdutoServico()->Desmat, "Parafuso");
    EXPECT_EQ((*o101.Itens())[0]->ProdutoServico()->Medida->UniMed, "UN");
    // For goods the rate comes through kv_iuf, whose resicm 1 points to 18 in td_icm.
    EXPECT_EQ(Valor((*o101.Itens())[0]->ProdutoServico()->PerIcm), "18");
    // For a service the same property holds the city tax: kv_imu points to row 1 of td_iss, which
    // is 5. Its own ICMS row would have given 0.
    EXPECT_EQ((*o101.Itens())[1]->ProdutoServico()->PerIcm, Currency(5));
    EXPECT_EQ((*o101.Itens())[0]->CasasDecimaisValor, 2);
    ASSERT_EQ(o101.Alteracoes()->Count(), 2);
    // A change row stores one signed DESCON and the object splits it in two. The -1 of row 1
    // becomes a discount of 1 with no surcharge, and the 0.5 of row 2 becomes a surcharge.
    TOrcamentoAlteracao& a = *(*o101.Alteracoes())[0];
    EXPECT_EQ(a.ValorDesconto, Currency(1));
    EXPECT_EQ(a.ValorAcrescimo, Currency());
    EXPECT_EQ((*o101.Alteracoes())[1]->ValorAcrescimo, Currency(0.5));
    // INDCAN is "T" on the second change row only, and the letter "M" in ORICRE of the first reads
    // as a mobile request.
    EXPECT_TRUE((*o101.Alteracoes())[1]->Cancelado);
    EXPECT_EQ(a.OrigemRequisicaoExterna, TEnumOrigemRequisicaoExterna::TEnumOrigemRequisicaoExterna_Mobile);

    TOrcamento& o102 = *por["001S00000102"];
    EXPECT_EQ(o102.SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado);
    // DAV 102 names printer 009, for which td_ecf has no row. The DAV stays in the list and its
    // printer object exists but is blank, even its number, so the header's 009 is not carried
    // over.
    EXPECT_EQ(o102.ECFImpressao()->Chave, "");
    EXPECT_EQ(o102.ECFImpressao()->Numero, "");
    // Customer 2 has FLGTIP 1, which reads as a company; customer 1 has 0.
    EXPECT_EQ(o102.ParceiroCliente()->TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Juridica);
    EXPECT_EQ(por["002O00000104"]->SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto);
    EXPECT_EQ(por["001O00000105"]->SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_Vendido);
    // both cells of "   30"
    EXPECT_EQ(por["001O00000105"]->Itens()->Count(), 2);
    // items whose grade or state tax is missing are left out of the fiscal files
    ASSERT_EQ(por["001O00000108"]->Itens()->Count(), 1);

    // With untouched rows everything listed must be valid. The cascade test depends on this
    // starting point.
    for (const auto& o : *lista)
        EXPECT_TRUE(o->RegistroValido) << o->Chave;

    // Repeats the same days for one branch, where only DAV 104 remains.
    auto filial = Lista("002");
    ASSERT_TRUE(filial);
    ASSERT_EQ(filial->Count(), 1);
    EXPECT_EQ((*filial)[0]->Chave, "002O00000104");
    // A branch of one blank works like an empty one. The service type keeps only type S, and with
    // both flags off DAV 102 comes without its item, although the table holds one.
    auto os = dao->LoadListOrcamento(" ", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 10), TEnumTipoPedido::tpDAVOS,
                                     false, false);
    ASSERT_TRUE(os);
    ASSERT_EQ(os->Count(), 1);
    EXPECT_EQ((*os)[0]->Chave, "001S00000102");
    EXPECT_EQ((*os)[0]->Itens()->Count(), 0);
    // This type does not narrow the list to pre-sales: DAV 103 is the only row of type P in the
    // script, yet three DAVs of branch 001 come back for the 10th.
    auto prevenda = dao->LoadListOrcamento("001", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 10),
                                           TEnumTipoPedido::tpPrevenda, false, false);
    ASSERT_TRUE(prevenda);
    EXPECT_EQ(prevenda->Count(), 3);
    // No DAV is dated in February, so the loader returns null. Callers have to test the pointer
    // before they loop.
    EXPECT_FALSE(
        dao->LoadListOrcamento("", EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 2), TEnumTipoPedido::tpDAV, true, true));
}

// Pins down how far a spoiled row spreads. Every case alters one kind of row and names the exact
// set of records that must turn invalid, so both a check that overlooks a change and one that
// spreads too far fail.
TEST_F(Orcamento, ARowThatFailsItsCheckClearsTheValidityWhereTheCascadeReachesIt) {
    // The records: H header, I item, A change row, by DAV number and item.
    const struct {
        const char* Caso;
        const char* Estraga;
        std::set<std::string> Invalidos;
    } casos[] = {
        {"nada", "", {}},
        {"assinatura do cabeçalho",
         "UPDATE KV_ORC SET ASSINA = 'Z' || SUBSTR(ASSINA, 2) WHERE NUMPED = '00000101'",
         {"H101", "I101/1", "I101/2", "A101/1", "A101/2"}},
        {"segundo item", "UPDATE KV_IOR SET QTDITE = 3 WHERE NUMPED = '00000101' AND NUMITE = 2", {"I101/2"}},
        {"primeiro item", "UPDATE KV_IOR SET VLRPGT = 22 WHERE NUMPED = '00000101' AND NUMITE = 1", {"H101", "I101/1"}},
        {"alteração", "UPDATE TL_IOR_PAF SET INDCAN = 'F' WHERE CODTAB = 2", {"A101/2"}},
        {"grade",
         "UPDATE KV_GRA SET REFPRO = 'OUTRA' WHERE CODMAT = '   10'",
         {"I101/1", "A101/1", "I104/1", "I108/1"}},
        {"unidade",
         "UPDATE TD_MED SET UNIMED = 'UND' WHERE CODTAB = 1",
         {"I101/1", "I101/2", "A101/1", "A101/2", "I102/1", "I104/1", "I108/1"}},
        {"alíquota de ICMS",
         "UPDATE TD_ICM SET RESICM = 17 WHERE CODTAB = 1",
         {"I101/1", "A101/1", "I104/1", "I108/1", "I105/1", "I105/2"}},
        {"ICMS de um serviço", "UPDATE TD_ICM SET RESICM = 1 WHERE CODTAB = 2", {}},
        {"imposto do serviço na cidade", "UPDATE KV_IMU SET RESISS = 2 WHERE CODMAT = '   20'", {"I101/2", "A101/2"}},
        {"configuração",
         "UPDATE KV_CFG SET CKPAPREDEC = 3",
         {"I101/1", "I101/2", "A101/1", "A101/2", "I102/1", "I104/1", "I105/1", "I105/2", "I108/1"}},
        {"cliente", "UPDATE KV_CLI SET NOMCLI = 'Beta SA' WHERE CODCLI = '     2'", {"H102"}},
        {"impressora", "UPDATE TD_ECF SET MODECF = 'MODELO Y'", {"H101", "H105", "H108"}},
    };
    for (const auto& c : casos) {
        // Each case runs inside a transaction that is rolled back, so the next one starts from the
        // signed rows again and the cases do not add up.
        con->StartTransaction();
        if (*c.Estraga)
            con->Conn()->ExecSQL(c.Estraga);
        // The change was made through con and the DAO reads through con as well, so the list sees
        // it before any commit.
        auto lista = Lista();
        // The list already lives in memory, so the rollback can come before the checks and happens
        // even when the assertion after it ends the test.
        con->Rollback();
        ASSERT_TRUE(lista) << c.Caso;
        std::set<std::string> invalidos;
        for (const auto& o : *lista) {
            // Converting to a number and back drops the leading zeros, so "00000101" becomes the
            // "101" of the expected names.
            const std::string n = std::to_string(StrToInt(o->NumeroPedido()));
            if (!o->RegistroValido)
                invalidos.insert("H" + n);
            for (const auto& i : *o->Itens())
                if (!i->RegistroValido)
                    invalidos.insert("I" + n + "/" + std::to_string(i->NumeroItem));
            for (const auto& a : *o->Alteracoes())
                if (!a->RegistroValido)
                    invalidos.insert("A" + n + "/" + std::to_string(a->NumeroItem));
        }
        // Comparing whole sets reports a record that wrongly stayed valid as well as one that
        // wrongly failed.
        EXPECT_EQ(invalidos, c.Invalidos) << c.Caso;
    }
}

// Calls the item loader directly to see its switches at work: the flag that asks for the signature
// check, the item number as a filter, and the order of the result.
TEST_F(Orcamento, ItemsReadForTheSaleLinkAreValidAndOneRowComesPerItemWhateverTheCells) {
    // Wipes the signatures of headers and items, so that any check made from here on has to fail.
    d.Exec("UPDATE KV_ORC SET ASSINA = NULL; UPDATE KV_IOR SET ASSINA = NULL");
    OrcamentoDAOTeste teste(con.get());
    // With the third argument false the items count as valid although they have no signature. Item
    // number 0 asks for all items of the DAV. No header is passed in, yet each item still knows
    // the key of its DAV.
    auto itens = teste.CarregaItensOrcamento("001", TEnumTipoPedido::tpDAV, false, nullptr, 0, "00000101");
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 2);
    for (const auto& i : *itens) {
        EXPECT_TRUE(i->RegistroValido);
        EXPECT_EQ(i->Orcamento()->Chave, "001O00000101");
    }
    // The same DAV with the check switched on and item number 2: one item comes back and it is
    // invalid, because its signature is gone.
    auto um = teste.CarregaItensOrcamento("001", TEnumTipoPedido::tpDAV, true, nullptr, 2, "00000101");
    ASSERT_TRUE(um);
    ASSERT_EQ(um->Count(), 1);
    EXPECT_FALSE((*um)[0]->RegistroValido);

    // "   30" has three cells; DAV 105 sells two of them, sorted by PAF item number
    auto celulas = teste.CarregaItensOrcamento("001", TEnumTipoPedido::tpDAV, true, nullptr, 0, "00000105");
    ASSERT_TRUE(celulas);
    ASSERT_EQ(celulas->Count(), 2);
    EXPECT_EQ((*celulas)[0]->NumeroItem, 2);
    EXPECT_EQ((*celulas)[1]->ProdutoServico()->RefPro, "CAM-M");
    // For a DAV without items this loader returns null, while LerOrcamento turned the same DAV 106
    // into an object with an empty item list.
    EXPECT_FALSE(teste.CarregaItensOrcamento("001", TEnumTipoPedido::tpDAV, true, nullptr, 0, "00000106"));
}

// These look-ups fill the number of an object that the caller has prepared with the search values.
// They report by their result whether a DAV was found.
TEST_F(Orcamento, LookUpsByExternalRequestTransactionAndItem) {
    TOrcamento re;
    re.Filial = "001";
    re.TipoPedido = TEnumTipoPedido::tpDAV;
    // No external number was set, and the unset value matches the stored "00000000" of DAV 110.
    // DAVs with NULL in that column are not matched.
    EXPECT_TRUE(dao->CarregaOrcamentoPeloNumPedReNoServidor(re)); // "00000000"
    EXPECT_EQ(re.NumeroPedido(), "00000110");
    // The setter pads with zeros, so "201" finds the stored "00000201".
    re.SetNumeroPedidoRE("201");
    EXPECT_TRUE(dao->CarregaOrcamentoPeloNumPedReNoServidor(re));
    EXPECT_EQ(re.NumeroPedido(), "00000101");
    // The type is part of the search: 201 belongs to a DAV of type O. When nothing is found, the
    // number the caller had set stays as it was, here "1" padded to eight digits.
    re.TipoPedido = TEnumTipoPedido::tpDAVOS;
    re.SetNumeroPedido("1");
    EXPECT_FALSE(dao->CarregaOrcamentoPeloNumPedReNoServidor(re));
    EXPECT_EQ(re.NumeroPedido(), "00000001");

    TOrcamento trn;
    trn.Filial = "001";
    auto& t = static_cast<TTransacao&>(*trn.Transacao());
    t.NumeroECF = "001";
    // The transaction id still has its starting value of zero, which must match the 0 of DAV 111
    // and not the NULL of DAV 112. No DAV type is set for this search.
    EXPECT_TRUE(dao->CarregaNumeroPedidoPeloIdNoServidor(trn)); // zero, not NULL (112)
    EXPECT_EQ(trn.NumeroPedido(), "00000111");
    t.IdNoServidor = 9876543210;
    EXPECT_TRUE(dao->CarregaNumeroPedidoPeloIdNoServidor(trn));
    EXPECT_EQ(trn.NumeroPedido(), "00000101");
    // The id alone is not enough. With another printer number the same transaction finds nothing.
    t.NumeroECF = "002";
    EXPECT_FALSE(dao->CarregaNumeroPedidoPeloIdNoServidor(trn));

    // The short form of an item still brings quantities, totals, the value delivered and the key
    // of its DAV.
    auto item = dao->carregaItemOrcamentoResumido("001", TEnumTipoPedido::tpDAV, "00000101", 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NumeroItem, 1);
    EXPECT_EQ(item->OrdemItem, 1);
    EXPECT_EQ(item->QtdItem, Currency(2));
    EXPECT_EQ(item->vTotal, Currency(20));
    EXPECT_EQ(item->vTotalSemDesc, Currency(21));
    EXPECT_EQ(item->vEntregue, Currency(5.25));
    EXPECT_TRUE(item->Encomendado);
    EXPECT_EQ(item->Orcamento()->NumeroPedido(), "00000101");
    EXPECT_EQ(item->Orcamento()->TipoPedido, TEnumTipoPedido::tpDAV);
    EXPECT_FALSE(dao->carregaItemOrcamentoResumido("001", TEnumTipoPedido::tpDAV, "00000101", 9));
    // Zero is an ordinary number here and finds nothing, whereas CarregaItensOrcamento takes it to
    // mean all items.
    EXPECT_FALSE(dao->carregaItemOrcamentoResumido("001", TEnumTipoPedido::tpDAV, "00000101", 0));
}

// The demo DAVs are signed by the database-side signer of the schema; the loaders' checks accept them.
TEST(OrcamentoDemo, TheDemoDavsAreSignedAsTheChecksRead) {
    // Uses a database without the fixture's script, so the demo function supplies all DAVs and
    // AssinaTabelasDav is never called.
    DaoTestDatabase d;
    d.Exec("SELECT carrega_demo_dav_fiscal()");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::NewOrcamento(con.get());
    auto lista = dao->LoadListOrcamento("001", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 10),
                                        TEnumTipoPedido::tpDAVNulo, true, true);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    // The totals are counted next to the validity checks because loops over empty lists would pass
    // without checking anything.
    int itens = 0, alteracoes = 0;
    for (const auto& o : *lista) {
        EXPECT_TRUE(o->RegistroValido) << o->Chave;
        for (const auto& i : *o->Itens()) {
            EXPECT_TRUE(i->RegistroValido) << o->Chave << " " << i->NumeroItem;
            ++itens;
        }
        for (const auto& a : *o->Alteracoes()) {
            EXPECT_TRUE(a->RegistroValido) << o->Chave << " " << a->NumeroItem;
            ++alteracoes;
        }
    }
    EXPECT_EQ(itens, 3);
    EXPECT_EQ(alteracoes, 3);
    // The demo also has to be readable one DAV at a time, here the service DAV with its single
    // payment.
    auto o = dao->LerOrcamento("001", TEnumTipoPedido::tpDAVOS, "00009002");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Pagamentos()->Count(), 1);
    // a spoilt demo row is seen as one
    d.Exec("UPDATE KV_IOR SET QTDITE = 4 WHERE NUMPED = '00009001' AND NUMITE = 1");
    // Items are not asked for, yet altering item 1 makes the header invalid. The header's check
    // takes in the first item whatever the flags say.
    auto depois = dao->LoadListOrcamento("001", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 10),
                                         TEnumTipoPedido::tpDAV, false, false);
    ASSERT_TRUE(depois);
    ASSERT_EQ(depois->Count(), 1);
    EXPECT_FALSE((*depois)[0]->RegistroValido);
}

} // namespace
