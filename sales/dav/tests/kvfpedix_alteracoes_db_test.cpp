// Changes of the items on the DAV screen, offscreen on the private cluster with the demo catalogue, with the real
// recalculation chain and save: cancelling and deleting items through the cancel button, the item services, the row
// change, the insert button, the lot choice, the reference entry and the footers after a typed unit value. Boxes,
// the supervisor prompt and the search dialogs are answered by script. The field rules themselves run on a document
// alone (documentopedix_campos_db_test.cpp).
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVFLCLOT.h"
#include "sales/products/KVFLCREF.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/ui/ListaEscolha.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using korvel::test::Controle;

class AlteracoesPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        SessaoVendedorPedix(frm);
        Sessao().SEMESTLOTE = 0;
        Exec("UPDATE kv_cfg SET filmat_tin = NULL");
        // the consumer sale's nature, so the taxes run
        Exec("SELECT carrega_demo_dav_impostos()");
        respostas = RespondeMensagens(mensagens, Respostas);
        tela = std::make_unique<TfrmPedix>();
        tela->show();
        QApplication::processEvents();
        tela->CarregaComboTipped();
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
    }
    void TearDown() override {
        TListaEscolha::Resposta() = {};
        respostas.reset();
        tela.reset();
        FechaBancosPedix();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Le(const std::string& sql) {
        std::string r;
        for (const std::string& v : korvel::test::Column(dmGeral().Db, sql))
            r += (r.empty() ? "" : ";") + v;
        return r;
    }
    // Opens a stored DAV on the editable screen.
    void Abre(const std::string& tipo, const std::string& numero) {
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue(tipo);
        Controle<QLineEdit>(*tela, "EditCodigo").setText(QString::fromStdString(numero));
        tela->EditCodigoExit();
        ASSERT_FALSE(itens().IsEmpty());
        tela->Editavel = true;
        tela->DavImpresso = false;
        mensagens.clear();
    }
    static TDataSet& itens() { return dmPedix().qr_Item; }
    static void VaiPara(int numite) { ASSERT_TRUE(itens().Locate("NUMITE", Variant(numite))); }
    // Sets values of an item as they were last accepted.
    static void Item(int numite, const TValores& valores) {
        VaiPara(numite);
        DefineValores(itens(), valores);
        itens().Post();
    }
    // Types a value into a cell of the current row.
    void Muda(const char* campo, const Variant& valor) {
        DefineValores(itens(), {{campo, valor}});
        tela->gd_ItemFieldChanged(itens().FieldByName(campo));
    }
    static double Valor(const char* campo) { return itens().FieldByName(campo).AsFloat(); }
    static std::string Texto(const char* campo) { return itens().FieldByName(campo).AsString(); }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TfrmPedix> tela;
    std::unique_ptr<TMessageAnswererScope> respostas;
    std::vector<std::string> mensagens;
    std::map<std::string, int> Respostas;
};

// Cancelling and deleting through the cancel button and the real save.
class RemocaoPedix : public AlteracoesPedix {
protected:
    // Items of a stored DAV, all open, of 1 unit at 25.00, each of its own cell.
    void Itens(const std::string& tipo, const std::string& numero, int quantos) {
        Exec(
            "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) SELECT '001', '000020', lpad(c::text, 2, '0'),"
            " 'UN', 'RL23-' || c FROM generate_series(1, 3) c ON CONFLICT DO NOTHING");
        Exec("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) SELECT '001', 1, '001',"
             " '000020', lpad(c::text, 2, '0'), 'UN', 25 FROM generate_series(1, 3) c ON CONFLICT DO NOTHING");
        Exec("DELETE FROM kv_ior WHERE codfil = '001' AND tipped = '" + tipo + "' AND numped = '" + numero + "'");
        for (int n = 1; n <= quantos; ++n)
            Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite,"
                 " vlrite, vlrent, vlrcus, flgest, promoc, flgenc, tipent, filres, codmul, signat) VALUES ('001', '" +
                 tipo + "', '" + numero + "', " + std::to_string(n) + ", " + std::to_string(n) +
                 ", '001', '000020', '0" + std::to_string(n) +
                 "', 'UN', 1, 25, 25, 25, 'A', 'N', 'F', '1', '001', 0, 1)");
    }
    std::string Estados(const std::string& tipo, const std::string& numero) {
        return Le("SELECT numite || ':' || flgest || ':' || ordite FROM kv_ior WHERE codfil = '001' AND tipped = '" +
                  tipo + "' AND numped = '" + numero + "' ORDER BY numite");
    }
    void Remove(int numite) {
        VaiPara(numite);
        mensagens.clear();
        tela->BtnCancelaClick();
    }
};

TEST_F(RemocaoPedix, PreSaleNeverLosesAnItem) {
    // A pre-sale never loses an item.
    Itens("P", "00000023", 2);
    Abre("P", "23");
    Remove(2);
    EXPECT_EQ(Estados("P", "00000023"), "1:A:1;2:C:2");
}

TEST_F(RemocaoPedix, DeleteOneOfTwoThenCancelTheLast) {
    // Of two items the deleted one goes with its purchase links.
    Itens("O", "00000016", 2);
    Exec("INSERT INTO kv_ivexipe (codfil, tipped, numped, numite, sequen, filipe, numipe, iteipe, flgest)"
         " VALUES ('001', 'O', '00000016', 1, 1, '001', '00000001', 1, 'R')");
    Abre("O", "16");
    Remove(1);
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    // The deleted row keeps its position until the save removes it, so the other keeps its own.
    EXPECT_EQ(Estados("O", "00000016"), "2:A:2");
    EXPECT_EQ(Le("SELECT count(*) FROM kv_ivexipe WHERE numped = '00000016'"), "0");
    EXPECT_EQ(itens().RecordCount(), 1);
    // The only item left is cancelled and stays.
    Remove(2);
    EXPECT_EQ(Estados("O", "00000016"), "2:C:2");
    EXPECT_EQ(itens().RecordCount(), 1);
    EXPECT_EQ(Texto("FLGEST"), "C");
}

TEST_F(RemocaoPedix, SeparationStoredServiceAndQuantity) {
    Itens("O", "00000016", 3);
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest) VALUES"
         " ('001', '001', '9', '001', 'O', '00000016', 1, 'P')");
    Exec("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, numite, flgest, valsad, somtot) VALUES"
         " ('001', '1', '001', '00000016', 'O', 2, 'A', 10, 'T')");
    Abre("O", "16");
    Remove(1);
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Informação: Separação já criada para este item, por isso não será excluído."});
    VaiPara(2);
    EXPECT_EQ(tela->ModoRemocaoItem(), 0);
    Item(2, {{"QTDITE", Variant(0.0)}});
    Remove(2);
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Informe a quantidade do item para cancelá-lo."});
    EXPECT_EQ(Estados("O", "00000016"), "1:C:1;2:A:2;3:A:3");

    // With the others marked for deletion an item is the only one.
    VaiPara(2);
    EXPECT_FALSE(tela->UnicoItem());
    for (int n : {1, 3})
        Item(n, {{"ITEM_EXCLUIR", Variant(std::string("T"))}});
    VaiPara(2);
    EXPECT_TRUE(tela->UnicoItem());
    EXPECT_EQ(itens().FieldByName("NUMITE").AsInteger(), 2);
}

TEST_F(RemocaoPedix, TintSystemManufacturing) {
    // A manufacturing of the tint system's search: every item goes and the manufacturing is unlinked.
    Itens("P", "00000023", 3);
    Exec("INSERT INTO kv_bsc (codfil, id, flgori, filped, tipped, numped, iteped, flgest) VALUES"
         " ('001', 7, 'S', '001', 'P', '00000023', 1, 'A')");
    Exec("INSERT INTO kv_csc (codfil, id, numite, qtdite, filped, tipped, numped, iteped) VALUES"
         " ('001', 7, 1, 0.5, '001', 'P', '00000023', 2), ('001', 7, 2, 0.5, '001', 'P', '00000023', 3)");
    Abre("P", "23");
    Respostas = {{"Deseja prosseguir?", idYes}};
    Remove(2);
    EXPECT_EQ(Estados("P", "00000023"), "1:C:1;2:C:2;3:C:3");
    EXPECT_EQ(Le("SELECT count(*) FROM kv_bsc WHERE id = 7 AND numped IS NULL AND iteped IS NULL"), "1");
    EXPECT_EQ(Le("SELECT count(*) FROM kv_csc WHERE id = 7 AND numped IS NULL AND iteped IS NULL"), "2");
}

TEST_F(RemocaoPedix, TintManufacturingMadeOnTheDav) {
    // The tint item of a manufacturing made on the DAV: deleted with it, or cancelled when it is the only one.
    Itens("O", "00000016", 2);
    Respostas = {{"Deseja prosseguir?", idYes}};
    Abre("O", "16");
    // the manufacturing deleted (no row left), or cancelled
    for (auto [numite, tinta, estados] : {std::tuple{2, "", "1:A:1"}, std::tuple{1, "C", "1:C:1"}}) {
        SCOPED_TRACE(numite);
        Exec("INSERT INTO kv_bsc (codfil, id, flgori, filped, tipped, numped, iteped, flgest) VALUES"
             " ('001', 8, 'O', '001', 'O', '00000016', " +
             std::to_string(numite) + ", 'A')");
        Remove(numite);
        EXPECT_EQ(Le("SELECT flgest FROM kv_bsc WHERE codfil = '001' AND id = 8"), tinta);
        EXPECT_EQ(Estados("O", "00000016"), estados);
    }
}

// The row change shows the item's own services: a choice in the services dialog reaches them only.
TEST_F(AlteracoesPedix, RowChangeShowsTheItemsServices) {
    Exec("INSERT INTO kv_pro (filmat, codmat, desmat, tippro, perser) VALUES ('001', '000040', 'Montagem', 1, 10)");
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000040', '0', '0', 'MONT')");
    Abre("O", "12");
    tela->UsaServicos = true;
    TDbDataSet& servicos = dmPedix().qr_Servicos;
    servicos.Close();
    servicos.ParamByName("CODFIL").SetAsString("001");
    servicos.ParamByName("TIPPED").SetAsString("O");
    servicos.ParamByName("NUMPED").SetAsString("00000012");
    servicos.Open();
    auto servicosDe = [&](int numite) {
        Item(numite, {});
        tela->gd_ItemRowChanged();
        return servicos.RecordCount();
    };
    auto escolha = [] {
        TStringList l;
        l.Add("001000040");
        return l;
    };
    for (int numite : {5, 6}) {
        EXPECT_EQ(servicosDe(numite), 0) << numite;
        TStringList l = escolha();
        tela->AdicionaServicos(l);
        EXPECT_EQ(servicos.RecordCount(), 1) << numite;
        EXPECT_EQ(servicos.FieldByName("SERITE").AsInteger(), numite);
    }
    EXPECT_EQ(servicosDe(5), 1);
    // Nothing ticked on item 5: item 6 keeps its own.
    auto anterior = std::make_unique<TStringList>();
    anterior->Add("001000040");
    tela->DefineServicosAnteriores(std::move(anterior));
    TStringList nenhum;
    tela->AdicionaServicos(nenhum);
    EXPECT_EQ(servicos.RecordCount(), 0);
    EXPECT_EQ(servicosDe(6), 1);
}

// The row change, the insert button and the lot choice.
TEST_F(AlteracoesPedix, RowChangeInsertButtonAndLots) {
    Exec("UPDATE kv_pro SET usalot = 'T' WHERE codmat = '000020'");
    Exec("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati, flgpon, peraba, filfor,"
         " codfor) VALUES ('001', '1', '001', '000020', '00', 'UN', 'L0001', 'T', 'F', 5, '001', '000100'),"
         " ('001', '2', '001', '000030', '00', 'UN', 'L0002', 'T', 'F', 0, '001', '000100'),"
         " ('001', '3', '001', '000030', '00', 'UN', 'L0003', 'T', 'F', 0, '001', '000100')");
    Exec("INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest) VALUES ('001', '001', '1', 0, 50),"
         " ('001', '001', '2', 0, 4), ('001', '001', '3', 0, 6)");
    // the lots' supplier, as the batch search lists them
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '000100', 'Fornecedor de Lotes')"
         " ON CONFLICT DO NOTHING");
    Exec("INSERT INTO kv_rel (filpar, codpar, tippar) VALUES ('001', '000100', 'F') ON CONFLICT DO NOTHING");
    Abre("O", "12");
    Item(1, {{"TIPPGT", Variant(std::string("2"))}});
    tela->gd_ItemRowChanged();
    // Only the payment type's column is left to edit.
    EXPECT_FALSE(Controle<TDbGrid>(*tela, "gd_Item").ColumnReadOnly("TIPPGT"));
    EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").ColumnReadOnly("QTDITE"));

    // The insert button on a row without quantity names its position.
    const int antes = itens().RecordCount();
    Item(2, {{"QTDITE", Variant(0.0)}});
    tela->BtnInserirClick();
    EXPECT_EQ(mensagens, std::vector<std::string>{
                             "Aviso: A quantidade do item: 2 deve ser maior que zero para inserir um novo item."});
    EXPECT_EQ(itens().RecordCount(), antes);

    // Asked from the batch field, the batch search lists the cell's lots; the user picks the last one listed.
    int listas = 0;
    TModalDialogScope escolha([&listas](QDialog&) {
        ++listas;
        TfrmAchaLot& busca = frmAchaLot();
        busca.dm.qrLotes.Last();
        busca.btOKClick();
        return busca.result();
    });
    Item(1, {{"QTDITE", Variant(1.0)},
             {"FLGEST", Variant(std::string("A"))},
             {"VALEST", Variant(std::string("T"))},
             {"TIPPRO", Variant(std::string("0"))}});
    tela->EscolheLote(&Controle<TComboDlg>(*tela, "db_NUMLOT"));
    EXPECT_EQ(listas, 1);
    EXPECT_EQ(Texto("NUMLOT"), "L0001");
    EXPECT_EQ(Texto("FILLOT") + "/" + Texto("SEQLOT"), "001/1");
    EXPECT_EQ(Texto("LOT_CODFOR"), "000100");
    EXPECT_NEAR(Valor("LOT_PERABA"), 5, 1e-9);
    EXPECT_NEAR(Valor("LOT_QTDEST"), 50, 1e-9);
    Item(2, {{"QTDITE", Variant(1.0)}, {"FLGEST", Variant(std::string("A"))}});
    tela->EscolheLote(&Controle<TComboDlg>(*tela, "db_NUMLOT"));
    EXPECT_EQ(listas, 2);
    EXPECT_EQ(Texto("NUMLOT"), "L0003");

    // Half a unit takes no lot; erasing the lot in the grid clears it with its supplier.
    Item(1, {{"QTDITE", Variant(0.5)}});
    tela->EscolheLote(&Controle<TComboDlg>(*tela, "db_NUMLOT"));
    EXPECT_EQ(Texto("NUMLOT"), "L0001");
    Item(1, {{"QTDITE", Variant(1.0)}, {"NUMLOT", Variant::Null()}});
    tela->EscolheLote(&Controle<TDbGrid>(*tela, "gd_Item"));
    for (const char* c : {"NUMLOT", "FILLOT", "SEQLOT", "LOT_CODFOR", "LOT_NOMFOR", "LOT_PERABA"})
        EXPECT_TRUE(itens().FieldByName(c).IsNull()) << c;
    EXPECT_EQ(listas, 2);
}

// A unit value typed below the item's, its larger discount accepted: once the plan is recalculated the items
// footers show the new totals, the DAV's total under the line total without the item panel, the total without
// discount under its column with it.
TEST_F(AlteracoesPedix, ATypedUnitValueLeavesTheFootersOnTheNewTotals) {
    Abre("O", "12");
    TDataSet& cabecalho = dmPedix().qr_Pedido;
    DefineValores(cabecalho, {{"PLA_PREINF", Variant(std::string())}});
    cabecalho.Post();
    Item(5, {{"QTDITE", Variant(2.0)},
             {"AUX_QTDITE", Variant(2.0)},
             {"OLD_QTDITE", Variant(2.0)},
             {"VLRENT", Variant(100.0)},
             {"VLRITE", Variant(100.0)},
             {"OLD_VLRITE", Variant(100.0)},
             {"PRECOV", Variant(100.0)},
             {"TAXDES", Variant(0.0)},
             {"DESMAX", Variant(5.0)},
             {"LOT_PERABA", Variant(0.0)},
             {"PERDXC", Variant(0.0)},
             {"VLRABA", Variant(0.0)},
             {"UNI_VLRABA", Variant(0.0)},
             {"USALOT", Variant(std::string("F"))},
             {"PROMOC", Variant(std::string("N"))},
             {"FLGEST", Variant(std::string("A"))}});
    tela->FPlanoPendente = true;
    tela->CalculaPlano();
    const double total = cabecalho.FieldByName("VLRTOT").AsFloat();
    const std::string vlrpgt = vendalo::IdentificadorBanco("VLRPGT"), vlrcus = vendalo::IdentificadorBanco("VLRCUS");
    TDbGrid& grade = Controle<TDbGrid>(*tela, "gd_Item");
    const auto numero = [](double v) { return FloatToStrF(v, ffNumber, 10, 2); };
    const auto semDesconto = [] {
        double soma = 0;
        for (itens().First(); !itens().Eof(); itens().Next())
            if (Texto("FLGEST") != "C")
                soma += Valor("VLRPGT");
        return soma;
    };
    Respostas = {{"Aceita desconto maior?", idYes}};
    for (auto [painel, digitado] : {std::pair{"I", 90.0}, std::pair{"N", 80.0}}) {
        SCOPED_TRACE(painel);
        DefineConfig("Config", "PosicaoPainel", std::string(painel));
        VaiPara(5);
        Muda("VLRITE", Variant(digitado));
        tela->CalculaPlano();
        VaiPara(5);
        EXPECT_NEAR(Valor("TAXDES"), digitado - 100, 1e-9);
        EXPECT_NEAR(Valor("VLRCUS"), 2 * digitado, 1e-9);
        EXPECT_NEAR(cabecalho.FieldByName("VLRTOT").AsFloat(), total - 2 * (100 - digitado), 1e-6);
        if (std::string(painel) == "N") {
            EXPECT_EQ(grade.FooterValue(vlrcus), numero(cabecalho.FieldByName("VLRTOT").AsFloat()));
            EXPECT_EQ(grade.FooterValue(vlrpgt), "");
        } else {
            EXPECT_EQ(grade.FooterValue(vlrpgt), numero(semDesconto()));
            EXPECT_EQ(grade.FooterValue(vlrcus), "");
        }
    }
}

// The insert button on a DAV without items adds its first row, with no message.
TEST_F(AlteracoesPedix, InsertButtonOnAnEmptyGridAddsTheFirstRow) {
    Abre("O", "12");
    for (itens().First(); !itens().IsEmpty(); itens().First())
        itens().Delete();
    tela->BtnInserirClick();
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    EXPECT_EQ(itens().State(), dsInsert);
}

// The quick entry of the reference field.
TEST_F(AlteracoesPedix, ReferenceEntry) {
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES"
         " ('001', '000020', '01', 'UN', 'RL23000000000001')");
    Exec("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES"
         " ('001', 1, '001', '000020', '01', 'UN', 25)");
    Exec("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES"
         " ('001', '001', '000020', '01', 'UN', 0, 100, 0)");
    Abre("O", "12");
    // RL23 is now one of the two cells of its basic reference: the reference search shows the matrix and its cell is
    // chosen; the supervisor's prompt is left.
    int autorizacoes = 0;
    TModalDialogScope dialogos([&autorizacoes](QDialog& d) {
        if (auto* autoriza = dynamic_cast<TfrmAutoriza*>(&d)) {
            ++autorizacoes;
            autoriza->btnSai->click();
        } else if (auto* busca = dynamic_cast<TfrmAchaRef*>(&d)) {
            if (busca->dm.qrDin_Grid.Locate("CODCOR", Variant(std::string("00")))) {
                busca->gd_Referencia->SetSelectedField("T_UN");
                busca->btOkClick();
            }
        }
        return d.result();
    });
    auto digita = [&](const std::string& texto) {
        mensagens.clear();
        Controle<QLineEdit>(*tela, "edReferencia").setText(QString::fromStdString(texto));
        tela->edReferenciaExit();
    };
    // Another item waits for its quantity.
    tela->ItemSemQuantidade = "3";
    digita("3*RL23");
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Obrigatório informar a quantidade do item: 3"});
    EXPECT_EQ(Controle<QLineEdit>(*tela, "edReferencia").text().toStdString(), "3*RL23");
    tela->ItemSemQuantidade.clear();

    // Three units without permission 398: the supervisor is asked; cancelled, one unit.
    const int antes = itens().RecordCount();
    digita("3*RL23");
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(itens().RecordCount(), antes + 1);
    EXPECT_EQ(Texto("REFPRO"), "RL23");
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
    EXPECT_NE(std::find(mensagens.begin(), mensagens.end(), "Aviso: Será informada \"1\" para quantidade do Item!"),
              mensagens.end());
    // written at its first quantity
    EXPECT_EQ(Le("SELECT qtdite::float8 FROM kv_ior WHERE codfil = '001' AND tipped = 'O' AND numped = '00000012'"
                 " AND numite = " +
                 Texto("NUMITE")),
              "1");

    EXPECT_EQ(Controle<QLineEdit>(*tela, "edReferencia").text().toStdString(), "");

    // A grid reference of 16 with a quantity in hundredths; an unknown one is taken whole.
    digita("RL230000000000010250");
    EXPECT_EQ(Texto("REFPRO"), "RL23000000000001");
    EXPECT_NEAR(Valor("QTDITE"), 2.5, 1e-9);
    EXPECT_EQ(itens().RecordCount(), antes + 2);
    digita("RL239999999999990250");
    // the product search looked for the whole code
    EXPECT_EQ(frmAchaRef().dm.qrDin_Busca.ParamByName("CODIGO").AsString(), "RL239999999999990250");
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Nenhum produto foi encontrado com este código!"});
    EXPECT_EQ(itens().RecordCount(), antes + 2);
}

// A reference with an apostrophe is taken by the reference field as the grid's code cell takes it (the demo's
// "Rolo D'Água"); a typed SQL condition is only a code that names no product.
TEST_F(AlteracoesPedix, ReferenceEntryWithAnApostrophe) {
    Exec("SELECT carrega_demo_planos()");
    Exec("SELECT carrega_demo_precos()");
    Abre("O", "12");
    int autorizacoes = 0;
    TModalDialogScope dialogos([&autorizacoes](QDialog& d) {
        if (auto* autoriza = dynamic_cast<TfrmAutoriza*>(&d)) {
            ++autorizacoes;
            autoriza->btnSai->click();
        }
        return d.result();
    });
    const int antes = itens().RecordCount();
    auto digita = [&](const std::string& texto) {
        mensagens.clear();
        Controle<QLineEdit>(*tela, "edReferencia").setText(QString::fromStdString(texto));
        tela->edReferenciaExit();
        EXPECT_EQ(Controle<QLineEdit>(*tela, "edReferencia").text().toStdString(), "") << texto;
    };
    // by its grid reference and by its product code
    digita("RDA'9");
    EXPECT_TRUE(mensagens.empty()) << ::testing::PrintToString(mensagens);
    EXPECT_EQ(itens().RecordCount(), antes + 1);
    EXPECT_EQ(Texto("REFPRO"), "RDA'9");
    EXPECT_EQ(Texto("CODMAT"), "D'AGU");
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
    digita("D'AGU");
    EXPECT_EQ(mensagens,
              std::vector<std::string>{"Confirmação: Este produto já foi informado.\r\nRepete mesmo assim?"});
    EXPECT_EQ(itens().RecordCount(), antes + 2);
    EXPECT_EQ(Texto("REFPRO"), "RDA'9");
    // with a quantity: three units ask the supervisor (cancelled: one unit)
    digita("3*RDA'9");
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(itens().RecordCount(), antes + 3);
    EXPECT_EQ(Texto("REFPRO"), "RDA'9");
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);

    // the blanks go and the rest is searched as a code
    digita("' OR '1'='1");
    EXPECT_EQ(frmAchaRef().dm.qrDin_Busca.ParamByName("CODIGO").AsString(), "'OR'1'='1");
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Nenhum produto foi encontrado com este código!"});
    EXPECT_EQ(itens().RecordCount(), antes + 3);
    EXPECT_EQ(Le("SELECT count(*) FROM kv_gra WHERE refpro = 'RDA''9'"), "1");
}

} // namespace
