// Item rows of the DAV document: filling an item from a product, the start of an item, the replacement of a
// stored item and the display positions, on an open demo DAV with a few products of their own, on a document of
// its own datasets answered by a recording screen; and the window's fill, which takes its boxes in first.
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::Controle;
using korvel::test::TTelaPedixRegistrada;

// Runs the document's item logic against a PostgreSQL test database and checks the current row of
// qr_Item after each step. SetUp loads products that differ in the one property a refusal or
// branch depends on, then opens DAV 00000018 and sets both item counters. Entra appends a row,
// starts it with IniciaItem and fills it with AtualizaGridItens, in that order; Texto and Numero
// then read whichever row the cursor is on. Messages and questions end up in tela.Avisos, and
// tela.RespostaPergunta decides the answer. The last test goes without the fixture and drives the
// real window through the same steps.
class DocumentoPedixItens : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Sessao().FilialAtual = "001";
        Sessao().PAPHOTO = false;
        // One test moves the deposit to another branch. The session is shared state, so the value
        // found here is put back in TearDown.
        deposito = Sessao().FilialDeposito;
        // The rows are told apart by single values: LT25 has lotonl T with qtdmul 2.5, LT00 the
        // same with qtdmul 0, INAT a signat of -3, SEMP no row in kv_pre, SPES zero weights, ENCO
        // the codrgc 9 whose flgenc is T, and KIT1 two components in kv_kit. PL00 is the plain
        // product and the one with a barcode. The final update gives freight policy 1 the tipcob R
        // that the weight test needs.
        Exec(R"(
INSERT INTO td_rgc (codtab, desrgc, flgenc) VALUES (9, 'Sob encomenda', 'T');
INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar, lotonl, qtdmul,
                    signat, codrgc) VALUES
    ('001', '000040', 'Semente DNA', 'LT25', 0, 1, 1, 1, 'F', 'F', 'T', 2.5, 1, NULL),
    ('001', '000041', 'Muda DNA', 'LT00', 0, 1, 1, 1, 'F', 'F', 'T', 0, 1, NULL),
    ('001', '000050', 'Produto Inativo', 'INAT', 0, 1, 1, 1, 'F', 'F', 'F', 0, -3, NULL),
    ('001', '000060', 'Sem Preço', 'SEMP', 0, 1, 1, 1, 'F', 'F', 'F', 0, 1, NULL),
    ('001', '000070', 'Sem Peso', 'SPES', 0, 0, 0, 1, 'F', 'F', 'F', 0, 1, NULL),
    ('001', '000080', 'Encomenda', 'ENCO', 0, 1, 1, 1, 'F', 'F', 'F', 0, 1, 9),
    ('001', '000090', 'Kit Pintura', 'KIT1', 0, 1, 1, 1, 'F', 'F', 'F', 0, 1, NULL),
    ('001', '000100', 'Pincel', 'PL00', 0, 1, 1, 1, 'F', 'F', 'F', 0, 1, NULL);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES
    ('001', '000040', '0', '0', 'LT25'), ('001', '000041', '0', '0', 'LT00'), ('001', '000050', '0', '0', 'INAT'),
    ('001', '000060', '0', '0', 'SEMP'), ('001', '000070', '0', '0', 'SPES'), ('001', '000080', '0', '0', 'ENCO'),
    ('001', '000090', '0', '0', 'KIT1'), ('001', '000100', '0', '0', 'PL00');
INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES ('7890000001006', '001', '000100', '0', '0');
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
    ('001', 1, '001', '000040', '0', '0', 30), ('001', 1, '001', '000041', '0', '0', 30),
    ('001', 1, '001', '000050', '0', '0', 10), ('001', 1, '001', '000070', '0', '0', 5),
    ('001', 1, '001', '000080', '0', '0', 5), ('001', 1, '001', '000090', '0', '0', 50),
    ('001', 1, '001', '000100', '0', '0', 12);
INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite) VALUES
    ('001', '000090', '0', '0', 1, '001', '000020', '00', 'UN', 1),
    ('001', '000090', '0', '0', 2, '001', '000030', '00', 'UN', 2);
UPDATE td_fre SET tipcob = 'R' WHERE codtab = 1;
)");

        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
        doc->FilialPedido = "001";
        doc->TipoEntregaEscolhido = "1";
        // Makes TA18-BR the default tint product, which is refused when typed by hand and accepted
        // with the tint flag.
        doc->ProdutoPadraoTinta = {"001", "000010", "01", "18L", "TA18-BR"};
        // With the setting off, tests may enter the same product repeatedly without a question;
        // the test of repeated products turns it on itself.
        DefineConfig("Config", "ProdutoDuplicado", false);
        tela.RespostaPergunta = idYes;
        Abre("00000018");
    }
    void TearDown() override {
        Sessao().FilialDeposito = deposito;
        Sessao().PAPHOTO = false;
        // The document works on datasets of this connection, so it goes before the connection is
        // closed.
        doc.reset();
        dmGeral().Db.Close();
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TDataSet& Itens() { return doc->Dados().qr_Item; }
    TDataSet& Cabecalho() { return doc->Dados().qr_Pedido; }
    std::string Texto(const char* campo) { return Itens().FieldByName(campo).AsString(); }
    double Numero(const char* campo) { return Itens().FieldByName(campo).AsFloat(); }

    // Opens a DAV with its counters at its last item.
    void Abre(const std::string& numped) {
        TdmPedix& dm = doc->Dados();
        dm.AbreQueryPedido("001", "O", numped);
        dm.AbreQueryItens("001", "O", numped, "001", "1", "001", "IOR.NUMITE", false);
        int ultimo = 0;
        // Takes the highest NUMITE rather than the last row's, so the result does not depend on
        // the row order. With no rows it stays 0 and the first item would get 1.
        for (dm.qr_Item.First(); !dm.qr_Item.Eof(); dm.qr_Item.Next())
            ultimo = std::max(ultimo, dm.qr_Item.FieldByName("NUMITE").AsInteger());
        // Both counters start from the same number, so the next accepted item gets ultimo + 1 as
        // NUMITE and as ORDITE.
        doc->SequenciaItem().Define(ultimo);
        doc->SequenciaOrdem().Define(ultimo);
    }
    // A new row started and filled from a code, as the code entry does it.
    bool Entra(const std::string& codigo, double quantidade, bool tinta = false, const std::string& filmat = "",
               const std::string& codmat = "", const std::string& lote = "L1") {
        // Emptied per entry, so Ultima and the checks on Avisos speak of the latest entry alone.
        tela.Avisos.clear();
        Itens().Append();
        doc->IniciaItem();
        // With tinta set, the price 99, the weight 3, the description, the formula text and the
        // tint's branch and sequence come from here instead of the product. The lot defaults to
        // L1, so two entries of an individual-lot product collide unless the caller passes
        // different lots. The row is left unposted.
        return doc->AtualizaGridItens(codigo, filmat, codmat, 0, 0, "001", "1", quantidade, tinta, tinta ? 99 : 0,
                                      tinta ? 3 : 0, tinta ? 2.5 : 0, tinta ? "Tinta Azul" : "",
                                      tinta ? "Fórmula 7" : "", tinta ? "001" : "", tinta ? "0000000007" : "", lote, "",
                                      "", "");
    }
    // The last message told or question asked ("? " and its text).
    std::string Ultima() const { return tela.Avisos.empty() ? std::string() : tela.Avisos.back(); }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    // Declared after the screen it is built on, so it would also be destroyed before it.
    std::unique_ptr<TDocumentoPedix> doc;
    std::string deposito;
};

TEST_F(DocumentoPedixItens, ProductFillsTheRowWithTheGridReferenceAndIsPriced) {
    const int linhas = Itens().RecordCount();
    // Entered by barcode with the product's key alongside. REFPRO must then show the grid's own
    // reference, PL00, while OLD_REFPRO and the current product keep the code as typed.
    ASSERT_TRUE(Entra("7890000001006", 2, false, "001", "000100")) << Ultima();
    EXPECT_EQ(Itens().RecordCount(), linhas + 1);
    EXPECT_EQ(Texto("REFPRO"), "PL00");
    EXPECT_EQ(Texto("OLD_REFPRO"), "7890000001006");
    EXPECT_EQ(ObtemProdutoAtual(), "7890000001006");
    EXPECT_EQ(Texto("DESMAT"), "Pincel");
    EXPECT_EQ(Texto("OLD_DESMAT"), "Pincel");
    EXPECT_DOUBLE_EQ(Numero("QTDITE"), 2);
    EXPECT_DOUBLE_EQ(Numero("AUX_QTDITE"), 2);
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 12);
    EXPECT_DOUBLE_EQ(Numero("OLD_VLRITE"), 12);
    EXPECT_EQ(Texto("TIPENT"), "1");
    EXPECT_EQ(Texto("NUMLOT"), "L1");
    // TIPDET is T for a tint and K for a kit; a plain product has neither.
    EXPECT_TRUE(Texto("TIPDET").empty());
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), doc->SequenciaItem().Atual());
    // Accepting an item also touches the document as a whole: the header is marked expired and the
    // payment plan is left pending.
    EXPECT_EQ(Cabecalho().FieldByName("EXPIROU").AsString(), "T");
    EXPECT_TRUE(doc->FPlanoPendente);
    EXPECT_TRUE(doc->ItemSemQuantidade.empty());
    // its services offered last
    EXPECT_EQ(tela.Servicos, std::vector<std::string>{"001000100"});
}

// Refusals before the row takes its numbers drop the row; later ones delete it and give its numbers back.
TEST_F(DocumentoPedixItens, RefusalsLeaveNoRowAndTheNextItemReusesTheNumbers) {
    // Taken before the refusals, so that a row or a number lost in one of the cases shows up in
    // that case and not only at the end.
    const int linhas = Itens().RecordCount();
    const int numero = doc->SequenciaItem().Atual(), ordem = doc->SequenciaOrdem().Atual();
    // One case per refusal. INAT fails on its signat, SEMP on the missing price, TA18-BR because
    // the tint flag is off. LT25 demands its multiple, so 3 is refused against 2.5; LT00 has
    // multiple 0, so 1.5 is refused and the message asks for 1.
    struct Caso {
        const char* Codigo;
        double Quantidade;
        const char* Mensagem;
    } casos[] = {
        {"INAT", 1, "Este item de grade encontra-se desativado."},
        {"SEMP", 1, "Este produto está com preço zerado ou não informado."},
        {"TA18-BR", 1,
         "Não é permitido incluir o produto padrão de tinta manualmente. Utilize o botão \"Incluir tinta\""},
        {"LT25", 3, "Quantidade deve ser 2,5000 para produto com \"Lote Individualizado (DNA)\"."},
        {"LT00", 1.5, "Quantidade deve ser 1 para produto com \"Lote Individualizado (DNA)\"."},
    };
    for (const Caso& c : casos) {
        EXPECT_FALSE(Entra(c.Codigo, c.Quantidade)) << c.Codigo;
        EXPECT_EQ(Ultima(), c.Mensagem) << c.Codigo;
        EXPECT_EQ(Itens().RecordCount(), linhas) << c.Codigo;
        // Unchanged in both groups of refusals: either the counter had not moved yet, or the
        // number was given back.
        EXPECT_EQ(doc->SequenciaItem().Atual(), numero) << c.Codigo;
        EXPECT_EQ(doc->SequenciaOrdem().Atual(), ordem) << c.Codigo;
    }
    EXPECT_TRUE(doc->ItemSemQuantidade.empty());
    // After five refusals the accepted item still gets the very next numbers, so the refusals
    // leave no gap.
    ASSERT_TRUE(Entra("PL00", 1));
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), numero + 1);
    EXPECT_EQ(Itens().FieldByName("ORDITE").AsInteger(), ordem + 1);
}

TEST_F(DocumentoPedixItens, IndividualLotQuantitiesAreComparedAtFourDecimals) {
    int lote = 0;
    // At four decimals 2.50001 becomes 2.5000 and equals the multiple, and a quantity of 1 is
    // accepted as well as 2.5. The lot changes from L1 to L3 because a repeated lot would be
    // refused for another reason.
    for (double q : {2.5, 2.50001, 1.0})
        EXPECT_TRUE(Entra("LT25", q, false, "", "", "L" + std::to_string(++lote))) << q << " " << Ultima();
    EXPECT_TRUE(Entra("LT00", 1, false, "", "", "M1")) << Ultima();
    // 1.0001 still differs from 1 at the fourth decimal, so it is the smallest excess that is
    // refused.
    EXPECT_FALSE(Entra("LT00", 1.0001, false, "", "", "M2"));
}

TEST_F(DocumentoPedixItens, TintButtonAddsTheDefaultTintProductWithTheFormulaValues) {
    // The same code that is refused by hand passes here because the tint flag is set.
    ASSERT_TRUE(Entra("TA18-BR", 1, true)) << Ultima();
    EXPECT_EQ(Texto("DESMAT"), "Tinta Azul");
    EXPECT_EQ(Texto("DESCRI"), "Tinta Azul");
    EXPECT_EQ(Texto("ESPMAT"), "Fórmula 7");
    EXPECT_EQ(Texto("FILTIN"), "001");
    EXPECT_EQ(Texto("SEQTIN"), "0000000007");
    EXPECT_EQ(Texto("TIPDET"), "T");
    // The price is the 99 passed with the formula, not one from the price table, and it is copied
    // to OLD_VLRITE as for any priced item.
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 99);
    EXPECT_DOUBLE_EQ(Numero("OLD_VLRITE"), 99);
    EXPECT_DOUBLE_EQ(Numero("PESBRU"), 3);
    EXPECT_EQ(Texto("PROMOC"), "N");
    // A kit marked as a tint component stays a kit.
    ASSERT_TRUE(Entra("KIT1", 1, true)) << Ultima();
    EXPECT_EQ(Texto("HEADER_KIT"), "T");
    EXPECT_EQ(Texto("TIPDET"), "K");
}

TEST_F(DocumentoPedixItens, RepeatedProductIsAskedOnlyWhenConfiguredAndNeverForTheTint) {
    ASSERT_TRUE(Entra("PL00", 1));
    ASSERT_TRUE(Entra("PL00", 1));
    // The second entry is recognised as a repeat, which ReferenciaRepetida records, but with the
    // setting off nothing is asked.
    EXPECT_TRUE(tela.Avisos.empty());
    EXPECT_TRUE(doc->ReferenciaRepetida);

    DefineConfig("Config", "ProdutoDuplicado", true);
    const int linhas = Itens().RecordCount(), numero = doc->SequenciaItem().Atual();
    // A refusal by the user must act like the other refusals: no extra row, and the counter back
    // where it was.
    tela.RespostaPergunta = idNo;
    EXPECT_FALSE(Entra("PL00", 1));
    EXPECT_EQ(Ultima(), "? Este produto já foi informado.\r\nRepete mesmo assim?");
    EXPECT_EQ(Itens().RecordCount(), linhas);
    EXPECT_EQ(doc->SequenciaItem().Atual(), numero);
    tela.RespostaPergunta = idYes;
    EXPECT_TRUE(Entra("PL00", 1));

    // The answer stays at No, so a question about the second tint would make Entra fail; its
    // success shows that the tint skips the question.
    tela.RespostaPergunta = idNo;
    ASSERT_TRUE(Entra("TA18-BR", 1, true));
    ASSERT_TRUE(Entra("TA18-BR", 1, true));
    EXPECT_TRUE(tela.Avisos.empty());
}

TEST_F(DocumentoPedixItens, WeightlessProductIsRefusedOnlyUnderTheRegionPolicy) {
    const std::string aviso = "Para a política de frete \"Valor por Região\" usada no frete o produto necessita de "
                              "peso. \r\nEste produto está com peso zerado ou não informado.\r\nFavor cadastrar o "
                              "peso no Backoffice em \"Principal >> Produto >> Cadastro >>> Grade >>> Itens\"";
    // Weight is demanded only when both conditions meet. With CODVEI null policy 1 is accepted,
    // with CODVEI 1 policy 2 is accepted, and only CODVEI 1 with policy 1, the one SetUp made
    // regional, refuses the product.
    struct Caso {
        Variant Veiculo, Politica;
        bool Aceita;
    } casos[] = {{Variant::Null(), Variant(1), true}, {Variant(1), Variant(2), true}, {Variant(1), Variant(1), false}};
    for (const Caso& c : casos) {
        DefineValores(Cabecalho(), {{"CODVEI", c.Veiculo}, {"CODFRE", c.Politica}});
        const int numero = doc->SequenciaItem().Atual();
        EXPECT_EQ(Entra("SPES", 1), c.Aceita) << Ultima();
        if (!c.Aceita) {
            EXPECT_EQ(Ultima(), aviso);
            EXPECT_EQ(doc->SequenciaItem().Atual(), numero);
        }
    }
    // The dataset used around the freight check must not be left open after the entries.
    EXPECT_EQ(doc->Dados().qr_Dfre.Active(), false);
}

// The workstation's kind leaves from the deposit; the on-order kind from the DAV's branch.
TEST_F(DocumentoPedixItens, DeliveryTypeOfRequestedProductsAndOfPhotoMode) {
    // Set to a branch other than the DAV's 001, otherwise the two kinds of delivery would give the
    // same FILRES and the test could not tell them apart.
    Sessao().FilialDeposito = "002";
    ASSERT_EQ(doc->Obtem_FilRes("1"), "002");
    ASSERT_EQ(doc->Obtem_FilRes("7"), "001");
    // The chosen type is 1, yet the product's on-order class turns it into 7, and FILRES follows
    // the new type: 001 instead of 002.
    ASSERT_TRUE(Entra("ENCO", 1)) << Ultima();
    EXPECT_EQ(Texto("TIPENT"), "7");
    EXPECT_EQ(Texto("FILRES"), "001");

    Sessao().PAPHOTO = true;
    // No type is chosen here, so the 6 checked below comes from photo mode itself.
    doc->TipoEntregaEscolhido.clear();
    ASSERT_TRUE(Entra("PL00", 1)) << Ultima();
    EXPECT_EQ(Texto("TIPENT"), "6");
    EXPECT_EQ(Texto("CONCLU"), "T");
    // In photo mode the item is born concluded, and the lock keeps CONCLU from being changed
    // afterwards.
    EXPECT_TRUE(Itens().FieldByName("CONCLU").ReadOnly());
}

TEST_F(DocumentoPedixItens, ItemWithoutQuantityWaitsForIt) {
    // A quantity of zero is not a refusal. The row stays, and ItemSemQuantidade holds its ORDITE
    // so that the quantity can be asked for later.
    ASSERT_TRUE(Entra("PL00", 0)) << Ultima();
    EXPECT_EQ(doc->ItemSemQuantidade, Texto("ORDITE"));
}

// IniciaItem on the states a row may be in.
TEST_F(DocumentoPedixItens, StartOfAnItemByItsStateAndTheDav) {
    DefineValores(Cabecalho(), {{"ESTA_RESERVADO", Variant(std::string("T"))}});
    doc->MarcaSugestao = true;
    // In a reserved DAV an open item (A) becomes reserved (R), except with delivery type 5 or 7.
    // An item already R with type 5 goes back to A when PROMOC is N, but stays R when it is E.
    // State E is kept.
    struct Caso {
        const char *Estado, *TipEnt, *Promoc, *Esperado;
    } casos[] = {{"A", "1", "N", "R"}, {"A", "5", "N", "A"}, {"A", "7", "N", "A"},
                 {"E", "1", "N", "E"}, {"R", "5", "E", "R"}, {"R", "5", "N", "A"}};
    for (const Caso& c : casos) {
        Itens().Append();
        // The row is given leftovers on purpose: SIGNAT 7 must be reset to 0, and INSTAR U with
        // FLGSER E must become T because no task exists for item 90.
        DefineValores(Itens(), {{"FLGEST", Variant(std::string(c.Estado))},
                                {"TIPENT", Variant(std::string(c.TipEnt))},
                                {"PROMOC", Variant(std::string(c.Promoc))},
                                {"NUMITE", Variant(90)},
                                {"FLGSER", Variant(std::string("E"))},
                                {"INSTAR", Variant(std::string("U"))},
                                {"SIGNAT", Variant(7)}});
        doc->IniciaItem();
        EXPECT_EQ(Texto("FLGEST"), c.Esperado) << c.Estado << c.TipEnt << c.Promoc;
        EXPECT_EQ(Texto("NUMPED"), "00000018");
        EXPECT_EQ(Texto("ITEM_INSERIR"), "T");
        EXPECT_EQ(Texto("NOVO_ITEM"), "T");
        EXPECT_EQ(Texto("PROSUG"), "T");
        EXPECT_EQ(Texto("ITEM_PRESENTE"), "F");
        EXPECT_EQ(Itens().FieldByName("SIGNAT").AsInteger(), 0);
        // The service's task is missing: it is to be inserted, except on an invoiced item.
        EXPECT_EQ(Texto("INSTAR"), std::string(c.Estado) == "E" ? "U" : "T");
        // Drops the row unposted, so the next case starts from the same stored items and the
        // number 90 can be used again.
        Itens().Cancel();
    }
    // The DAV no longer reserves: a promoted reserved item stays reserved.
    DefineValores(Cabecalho(), {{"ESTA_RESERVADO", Variant(std::string("F"))}});
    Itens().Append();
    DefineValores(Itens(), {{"FLGEST", Variant(std::string("R"))}, {"PROMOC", Variant(std::string("Q"))}});
    doc->IniciaItem();
    EXPECT_EQ(Texto("FLGEST"), "R");
    Itens().Cancel();
    // A concluded item is left alone.
    Itens().Append();
    DefineValores(Itens(), {{"FLGEST", Variant(std::string("O"))}, {"SIGNAT", Variant(7)}});
    doc->IniciaItem();
    // The 7 survives and the two marks stay empty, which shows that state O leaves the start
    // before the first field is written.
    EXPECT_EQ(Itens().FieldByName("SIGNAT").AsInteger(), 7);
    EXPECT_TRUE(Texto("PROSUG").empty());
    EXPECT_TRUE(Texto("ITEM_INSERIR").empty());
    Itens().Cancel();
}

TEST_F(DocumentoPedixItens, ServiceTaskPresentKeepsItsMark) {
    TdmPedix& dm = doc->Dados();
    dm.AbreQueryTarefas("001", "O", "");
    dm.qr_Tarefas.Append();
    // ITEPED matches the NUMITE 90 of the row below. That match is the difference from the
    // previous test, where the same U turned into T.
    DefineValores(dm.qr_Tarefas, {{"ITEPED", Variant(90)}});
    dm.qr_Tarefas.Post();
    Itens().Append();
    DefineValores(Itens(), {{"FLGEST", Variant(std::string("A"))},
                            {"NUMITE", Variant(90)},
                            {"FLGSER", Variant(std::string("E"))},
                            {"INSTAR", Variant(std::string("U"))}});
    doc->IniciaItem();
    EXPECT_EQ(Texto("INSTAR"), "U");
    Itens().Cancel();
}

TEST_F(DocumentoPedixItens, RenumberingSkipsRowsMarkedForDeletion) {
    TDataSet& i = Itens();
    // The loop has no Next because deleting a row moves the cursor to the one after it.
    for (i.First(); !i.Eof();)
        i.Delete();
    const int ordens[] = {1, 5, 9};
    for (int n = 0; n < 3; ++n) {
        i.Append();
        DefineValores(i, {{"NUMITE", Variant(n + 1)},
                          {"ORDITE", Variant(ordens[n])},
                          {"ITEM_EXCLUIR", Variant(std::string(n == 1 ? "T" : "F"))}});
        i.Post();
    }
    // The cursor is parked on the second row, since Renumera walks through the rows and has to
    // come back to where it was.
    i.First();
    i.Next();
    doc->Renumera();
    EXPECT_EQ(i.FieldByName("NUMITE").AsInteger(), 2);
    std::vector<int> resultado;
    for (i.First(); !i.Eof(); i.Next())
        resultado.push_back(i.FieldByName("ORDITE").AsInteger());
    // The row marked for deletion keeps its 5, and its place is still counted: the third row goes
    // from 9 to 3, not to 2, and the counter ends at 3.
    EXPECT_EQ(resultado, (std::vector<int>{1, 5, 3}));
    EXPECT_EQ(doc->SequenciaOrdem().Atual(), 3);
}

TEST_F(DocumentoPedixItens, NewItemReplacesACancelledOneAndLeavesTheTintManufacturing) {
    ASSERT_TRUE(Entra("PL00", 2)) << Ultima();
    Itens().Post();
    const int antigo = Itens().FieldByName("NUMITE").AsInteger();
    // Ties the stored item to a tint, and the kv_bsc row inserted next points back to the item by
    // its number. Both ends are needed to see what the replacement does to each.
    DefineValores(Itens(), {{"FILTIN", Variant(std::string("001"))}, {"SEQTIN", Variant(std::string("0000000007"))}});
    Itens().Post();
    Exec("INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, iteped, flgest, flgori) VALUES ('001', 77, '001', "
         "'O', '00000018', " +
         std::to_string(antigo) + ", 'A', 'S')");
    // The new quantity is left unposted. CriaNovoItem has to carry this 5 to the new row and leave
    // the stored 2 on the old one.
    DefineValores(Itens(), {{"QTDITE", Variant(5.0)}});
    doc->CriaNovoItem();
    ASSERT_TRUE(tela.Avisos.empty() || Ultima().find("Erro") == std::string::npos) << Ultima();
    // The cursor is on the new row now, so the checks up to the Locate describe the replacement.
    EXPECT_NE(Itens().FieldByName("NUMITE").AsInteger(), antigo);
    EXPECT_DOUBLE_EQ(Numero("QTDITE"), 5);
    EXPECT_DOUBLE_EQ(Numero("OLD_QTDITE"), 5);
    EXPECT_EQ(Texto("REFPRO"), "PL00");
    EXPECT_EQ(Texto("FLGEST"), "A");
    EXPECT_EQ(Texto("FILTIN"), "001");
    EXPECT_EQ(Texto("SEQTIN"), "0000000007");
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 12);
    // The replaced row is not deleted: it stays with state C and the quantity it had before the
    // edit.
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(antigo)));
    EXPECT_EQ(Texto("FLGEST"), "C");
    EXPECT_DOUBLE_EQ(Numero("QTDITE"), 2);
    TDbDataSet& q = doc->Dados().qr_UsoGeral;
    q.Close();
    // Read from the table itself, since the change to the manufacturing row is not visible in the
    // item dataset. Its state went from A to C.
    q.SQL().SetText("SELECT FLGEST FROM KV_BSC WHERE CODFIL = '001' AND ID = 77");
    q.Open();
    EXPECT_EQ(q.FieldByName("FLGEST").AsString(), "C");
    q.Close();
}

TEST_F(DocumentoPedixItens, RepeatedLotNeedsTwoRowsOfTheCellWithIt) {
    ASSERT_TRUE(Entra("LT25", 1)) << Ultima();
    // An empty lot does not count as repeated, and L1 held by a single row is no repeat either, so
    // the row being checked may be among those searched.
    EXPECT_FALSE(doc->LoteRepetido("001", "000040", "0", "0", "", Itens()));
    EXPECT_FALSE(doc->LoteRepetido("001", "000040", "0", "0", "L1", Itens()));
    // Uses the default lot L1 again. The refused row is removed, so the check after it finds one
    // row with L1 and is false once more.
    EXPECT_FALSE(Entra("LT25", 1));
    EXPECT_EQ(Ultima(), "Produto com \"Lote Individualizado (DNA)\" não pode ser duplicado.");
    EXPECT_FALSE(doc->LoteRepetido("001", "000040", "0", "0", "L1", Itens()));
}

// The window's fill takes the branch box and the delivery type box into the document before the document fills
// the row.
TEST(JanelaPedixItens, TheFillTakesTheBranchAndTheDeliveryTypeBoxes) {
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    AbreBancosPedix(db, frm);
    Sessao().FilialAtual = "001";
    Sessao().PAPHOTO = false;
    korvel::test::Exec(dmGeral().Db, R"(
INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, pesbru, pesliq, fatcon, usalot, montar, lotonl, qtdmul,
                    signat) VALUES ('001', '000100', 'Pincel', 'PL00', 0, 1, 1, 1, 'F', 'F', 'F', 0, 1);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000100', '0', '0', 'PL00');
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
    ('001', 1, '001', '000100', '0', '0', 12);
)");
    std::vector<std::string> mensagens;
    // Answers Yes to whatever the window asks, so no dialog waits for a user, and keeps the texts
    // for the failure output.
    TMessageAnswererScope respostas([&mensagens](const TMessageRequest& r) {
        mensagens.push_back(r.Text);
        return idYes;
    });
    {
        // The inner block destroys the window before the databases are closed.
        TfrmPedix janela;
        Controle<TMappedComboBox>(janela, "EditFilial").SetValue("001");
        TStringList tipos;
        // Each entry holds the shown text, a tab and the value, so SetValue("5") selects the third
        // one.
        for (const char* t : {"Retira\t0", "Entrega\t1", "Entrega futura\t5"})
            tipos.Add(t);
        auto& transpor = Controle<TMappedComboBox>(janela, "cb_Transpor");
        transpor.SetItems(tipos);
        transpor.SetValue("5");
        TdmPedix& dm = dmPedix();
        // Opened after the window is built, because building it closes the DAV's queries.
        dm.AbreQueryPedido("001", "O", "00000018");
        dm.AbreQueryItens("001", "O", "00000018", "001", "1", "001", "IOR.NUMITE", false);
        int ultimo = 0;
        for (dm.qr_Item.First(); !dm.qr_Item.Eof(); dm.qr_Item.Next())
            ultimo = std::max(ultimo, dm.qr_Item.FieldByName("NUMITE").AsInteger());
        janela.SequenciaItem().Define(ultimo);
        janela.SequenciaOrdem().Define(ultimo);
        dm.qr_Item.Append();
        janela.IniciaItem();
        ASSERT_TRUE(janela.AtualizaGridItens("PL00", "", "", 0, 0, "001", "1", 2, false, 0, 0, 0, "", "", "", "", "",
                                             "", "", ""))
            << ::testing::PrintToString(mensagens);
        // The test does not assign these two members; their values can only have come from the
        // boxes.
        EXPECT_EQ(janela.FilialPedido, "001");
        EXPECT_EQ(janela.TipoEntregaEscolhido, "5");
        EXPECT_EQ(dm.qr_Item.FieldByName("TIPENT").AsString(), "5");
        EXPECT_EQ(dm.qr_Item.FieldByName("CODFIL").AsString(), "001");
        EXPECT_DOUBLE_EQ(dm.qr_Item.FieldByName("VLRITE").AsFloat(), 12);
        EXPECT_EQ(dm.qr_Item.FieldByName("NUMITE").AsInteger(), ultimo + 1);
    }
    FechaBancosPedix();
}

} // namespace
