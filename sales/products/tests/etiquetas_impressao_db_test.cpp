// The label rows and their print on the demo rows of the labels, headless, the prints caught by the print-job
// observer: the copies of the print set, the unit value, the built-in layout and a template per format, the typed
// references, the checks, the direct print of one reference and the print connection left behind.
#include "sales/products/KVFETQPR.h"

#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportPrinting.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/products/tests/ProdutosTesteBanco.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class EtiquetasImpressao : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_etiquetas()");
        Exec("UPDATE kv_cfg SET rbpath = '" KORVEL_SOURCE_DIR "/sales/products/relatorios'");
    }

    // Mode 6 with an empty row list, the rows typed as a user types them.
    void Linhas(TfrmEtiquetasProd& t, const std::vector<std::pair<std::string, int>>& pLinhas) {
        t.FormShow();
        t.SelecionaModo(meNenhuma);
        t.btPesquisaClick();
        TDataSet& d = t.dm.DinProduto;
        for (const auto& [referencia, quantidade] : pLinhas) {
            d.Append();
            d.FieldByName("REFPRO").SetAsString(referencia);
            t.DBREFPROExit();
            d.FieldByName("QTDETI").SetAsInteger(quantidade);
            d.Post();
        }
    }
    // The sessions on the database, once a closed one has had time to leave (its backend ends after the client).
    int ConexoesDoBanco(int pEsperadas = 1) {
        int n = 0;
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            TDbQuery q(&dmGeral().Db);
            q.SQL().Add("SELECT count(*) AS N FROM pg_stat_activity WHERE datname = current_database()"
                        " AND backend_type = 'client backend'");
            q.Open();
            n = q.FieldByName("N").AsInteger();
            if (n <= pEsperadas)
                break;
            QTest::qWait(20);
        }
        return n;
    }
    std::string TextoPdf(const TRenderedReport& r, const std::string& pNome) {
        const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/screenshots/etiquetas-impressao";
        fs::create_directories(pasta);
        const std::string pdf = pasta + "/" + pNome + ".pdf";
        ExportPdf(r, pdf, "Etiquetas");
        const auto png = korvel::test::RunProgram(
            {"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, pasta + "/" + pNome});
        EXPECT_EQ(png.ExitCode, 0) << png.Output;
        const auto texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"});
        EXPECT_EQ(texto.ExitCode, 0);
        return texto.Output;
    }
    static int Conta(const std::string& pTexto, const std::string& pParte) {
        int n = 0;
        for (size_t p = pTexto.find(pParte); p != std::string::npos; p = pTexto.find(pParte, p + 1))
            ++n;
        return n;
    }

    // a side dialog (the grade search of an unknown reference) is cancelled by the user
    int dialogos = 0;
    TModalDialogScope cancela{[this](QDialog&) {
        ++dialogos;
        return static_cast<int>(QDialog::Rejected);
    }};
    std::vector<TRenderedReport> impressos;
    std::vector<TPrintJob> trabalhos;
    TPrintJobObserverScope observador{[this](const TRenderedReport& r, const TPrintJob& j) {
        impressos.push_back(r);
        trabalhos.push_back(j);
    }};
};

TEST_F(EtiquetasImpressao, CopiesUnitValueAndRowsWithoutLabels) {
    Exec("UPDATE kv_pro SET fatcon = 4 WHERE codmat = '000880'");
    TfrmEtiquetasProd t;
    Linhas(t, {{"REG-PR-M", 2}, {"REG-BR-M", 3}, {"REG-BR-M", 0}});
    t.dm.ConectaImpressao();
    t.dm.MontaImpressao();
    const TConjuntoImpressao& c = t.dm.Impressao;
    ASSERT_EQ(c.RecordCount(), 5);
    const int ref = c.Coluna("REFPRO"), vlr = c.Coluna("VLRUNT"), fat = c.Coluna("FATCON");
    const std::vector<std::string> esperado = {"REG-PR-M", "REG-PR-M", "REG-BR-M", "REG-BR-M", "REG-BR-M"};
    for (long long n = 0; n < 5; ++n)
        EXPECT_EQ(c.Valor(n, ref).AsString(), esperado[static_cast<size_t>(n)]) << n;
    // PRECOV 10 over FATCON 4
    EXPECT_DOUBLE_EQ(c.Valor(0, vlr).AsDouble(), 2.5);
    t.dm.DesconectaImpressao();
    // a catalogue FATCON of 0 is 1 on the row, and the unit value is the price
    Exec("UPDATE kv_pro SET fatcon = 0 WHERE codmat = '000880'");
    TfrmEtiquetasProd u;
    u.FormShow();
    u.SelecionaModo(meCadastro);
    u.ckREFBAS->setChecked(true);
    u.ckREFBASClick();
    u.edREFBAS->setText("REG");
    u.btPesquisaClick();
    ASSERT_TRUE(u.dm.DinProduto.Locate("REFPRO", Variant(std::string("REG-PR-M"))));
    EXPECT_DOUBLE_EQ(u.dm.DinProduto.FieldByName("FATCON").AsFloat(), 1);
    u.dm.ConectaImpressao();
    u.dm.MontaImpressao();
    const TConjuntoImpressao& d = u.dm.Impressao;
    long long n = 0;
    while (n < d.RecordCount() && d.Valor(n, d.Coluna("REFPRO")).AsString() != "REG-PR-M")
        ++n;
    ASSERT_LT(n, d.RecordCount());
    EXPECT_DOUBLE_EQ(d.Valor(n, d.Coluna("VLRUNT")).AsDouble(), 10);
    EXPECT_DOUBLE_EQ(d.Valor(n, fat).AsDouble(), 1);
    u.dm.DesconectaImpressao();
}

TEST_F(EtiquetasImpressao, NineMillionLabelsOfOneRowTakeTheRoomOfOne) {
    TfrmEtiquetasProd t;
    Linhas(t, {{"REG-BR-M", 9999999}});
    t.dm.ConectaImpressao();
    // what the print set may take from here on: 1 GiB of address space
    std::ifstream status("/proc/self/status");
    std::string linha;
    long long usado = 0;
    while (std::getline(status, linha))
        if (linha.rfind("VmSize:", 0) == 0)
            usado = std::stoll(linha.substr(7)) * 1024;
    rlimit limite{};
    getrlimit(RLIMIT_AS, &limite);
    const rlimit antes = limite;
    limite.rlim_cur = static_cast<rlim_t>(usado + (1LL << 30));
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limite), 0);
    t.dm.MontaImpressao();
    const TConjuntoImpressao& c = t.dm.Impressao;
    EXPECT_EQ(c.RecordCount(), 9999999);
    long long copia = 0;
    EXPECT_EQ(c.LinhaDe(9999998, &copia), 0u);
    EXPECT_EQ(copia, 9999999);
    EXPECT_EQ(c.Valor(9999998, c.Coluna("REFPRO")).AsString(), "REG-BR-M");
    setrlimit(RLIMIT_AS, &antes);
    t.dm.DesconectaImpressao();
}

TEST_F(EtiquetasImpressao, BuiltInLayoutTemplateFilesAndTheConnectionLeftBehind) {
    // format "0" keeps the built-in layout even when TD_ETI names a template for it
    Exec("UPDATE td_eti SET rbfile = 'EtiquetaGondola.rtm' WHERE codtab = 0");
    const int conexoes = ConexoesDoBanco();
    TfrmEtiquetasProd t;
    Linhas(t, {{"REG-PR-M", 2}, {"REG-BR-M", 3}});
    t.cbFormato->SetValue("0");
    t.btImprimeClick(&t);
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_FALSE(trabalhos[0].ShowDialog);
    const std::string texto = TextoPdf(impressos[0], "formato-0");
    EXPECT_EQ(Conta(texto, "Referência:"), 5) << texto;
    EXPECT_EQ(Conta(texto, "REG-PR-M"), 2);
    EXPECT_EQ(Conta(texto, "REG-BR-M"), 3);
    EXPECT_GE(Conta(texto, "Preço de venda:"), 5);
    EXPECT_GE(Conta(texto, "R$10,00"), 2);
    EXPECT_EQ(Conta(texto, "Gôndola"), 0);
    EXPECT_EQ(ConexoesDoBanco(conexoes), conexoes);
    // the same labels again, not doubled
    t.btImprimeClick(&t);
    ASSERT_EQ(impressos.size(), 2u);
    EXPECT_EQ(Conta(TextoPdf(impressos[1], "formato-0-de-novo"), "Referência:"), 5);
    // format "1" through its file in the report folder
    t.cbFormato->SetValue("1");
    t.btImprimeClick(&t);
    ASSERT_EQ(impressos.size(), 3u);
    EXPECT_EQ(Conta(TextoPdf(impressos[2], "formato-1"), "Gôndola"), 5);
    // a missing template and one outside the folder: the report layer's error, nothing printed, no connection left
    for (const char* arquivo : {"NaoExiste.rtm", "../x.rtm", "/etc/passwd"}) {
        SCOPED_TRACE(arquivo);
        TDbQuery q(&dmGeral().Db);
        q.SQL().Add("UPDATE td_eti SET rbfile = :ARQ WHERE codtab = 1");
        q.ParamByName("ARQ").SetAsString(arquivo);
        q.ExecSQL();
        try {
            t.btImprimeClick(&t);
            ADD_FAILURE() << "printed";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(arquivo), std::string::npos) << e.what();
        }
        EXPECT_EQ(impressos.size(), 3u);
        EXPECT_EQ(ConexoesDoBanco(conexoes), conexoes);
    }
    // a print failing mid-way (the print set's statement broken)
    t.dm.qrImpressao.SQL().Add(" AND NAO_EXISTE = 1");
    t.cbFormato->SetValue("0");
    EXPECT_THROW(t.btImprimeClick(&t), std::exception);
    EXPECT_EQ(ConexoesDoBanco(conexoes), conexoes);
}

TEST_F(EtiquetasImpressao, TypedReferencesAndTheChecksOfAPrint) {
    TfrmEtiquetasProd t;
    // an EAN fills the row of its cell and becomes the grade reference; an unknown one keeps the typed text
    Linhas(t, {{"7890000008801", 1}, {"NAOEXISTE", 1}});
    TDataSet& d = t.dm.DinProduto;
    d.First();
    EXPECT_EQ(d.FieldByName("REFPRO").AsString(), "REG-BR-M");
    EXPECT_EQ(d.FieldByName("DESMAT").AsString(), "Regata Listrada");
    EXPECT_DOUBLE_EQ(d.FieldByName("PRECOV").AsFloat(), 24.9);
    d.Next();
    EXPECT_EQ(d.FieldByName("REFPRO").AsString(), "NAOEXISTE");
    EXPECT_TRUE(d.FieldByName("DESMAT").IsNull());
    EXPECT_EQ(dialogos, 1);
    // the print button without a format
    t.cbFormato->setCurrentIndex(-1);
    t.btImprimeClick(t.btImprime);
    // a row without quantity stays current
    d.First();
    d.Edit();
    d.FieldByName("QTDETI").Clear();
    d.Post();
    d.Last();
    t.cbFormato->SetValue("0");
    t.btImprimeClick(&t);
    EXPECT_EQ(d.RecNo(), 1);
    // every row deleted
    while (!d.IsEmpty())
        t.btnApagaRegistroClick();
    t.btImprimeClick(&t);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Informe o formato da etiqueta", "Informe a quantidade para cada produto!",
                                        "Informe ao menos um produto!"}));
    EXPECT_TRUE(impressos.empty());
}

TEST_F(EtiquetasImpressao, CharacterisationsOfAPrintRowWithAnApostropheAndABackslash) {
    Exec("INSERT INTO td_crt (codtab, descrt, usodet, ordcrt) VALUES (3, 'Segmento;Ramo', 'C', 1),"
         " (2, 'Acabamento', 'P', 1) ON CONFLICT DO NOTHING");
    Exec("INSERT INTO kv_crtxcli (filcli, codcli, codcrt, usodet, descrt) VALUES ('003', 'ETQ001', 3, 'C',"
         " 'Atacado\\Varejo'), ('003', 'ETQ002', 3, 'C', 'Outro')");
    Exec(
        "INSERT INTO kv_crtxpro (filmat, codmat, codcrt, usodet, descrt) VALUES ('001', '000880', 2, 'P', 'Canelado')");
    TfrmEtiquetasProd t;
    t.FormShow();
    // the separation's direct print on a screen of its own, gone before this one prints: this screen keeps its
    // characterisation lists
    {
        TfrmEtiquetasProd outra;
        outra.ImprimeEtiquetaReferencia("REG-PR-M", "0", 1);
    }
    ASSERT_EQ(impressos.size(), 1u);
    t.SelecionaModo(meDav);
    t.DBNUMORC->setText("1234");
    t.DBNUMORCExit();
    t.btPesquisaClick();
    ASSERT_TRUE(t.dm.DinProduto.Active());
    EXPECT_EQ(t.dm.DinProduto.FieldByName("NOMCLI").AsString(), "Loja D'Ávila");
    t.dm.ConectaImpressao();
    t.dm.MontaImpressao();
    t.dm.qrImpressaoAfterScroll(0, t.Caracterizacoes());
    TDbDataSet& cli = t.dm.qr_CaracterizacaoCli;
    ASSERT_TRUE(cli.Active());
    ASSERT_EQ(cli.RecordCount(), 1);
    EXPECT_EQ(cli.FieldByName("CODCLI").AsString(), "ETQ001");
    // a backslash prints as it is stored
    EXPECT_EQ(cli.Fields(cli.FieldCount() - 1).AsString(), "Atacado\\Varejo");
    TDbDataSet& pro = t.dm.qr_CaracterizacaoPro;
    ASSERT_TRUE(pro.Active());
    EXPECT_EQ(pro.Fields(pro.FieldCount() - 1).AsString(), "Canelado");
    t.dm.DesconectaImpressao();
    EXPECT_FALSE(cli.Active());
}

TEST_F(EtiquetasImpressao, OneReferenceStraightToTheDefaultQueueOnALocalScreen) {
    {
        TfrmEtiquetasProd local;
        local.ImprimeEtiquetaReferencia("REG-PR-M", "0", 3);
    }
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_FALSE(trabalhos[0].ShowDialog);
    EXPECT_TRUE(trabalhos[0].PrinterName.empty());
    EXPECT_EQ(Conta(TextoPdf(impressos[0], "referencia"), "REG-PR-M"), 3);
    EXPECT_TRUE(Textos().empty());
}

} // namespace
