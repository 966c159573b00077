// The goods separation against the private cluster with its demo documents: the rows a load creates and brings in
// line, the refusals of a load, the write of each count on the shared connection, the row colours and the
// open-only filter kept per user.
#include "platform/testsupport/TestSql.h"
#include "sales/followup/tests/SeparacaoTeste.h"

#include <QGroupBox>
#include <QToolBar>
#include <QToolButton>

namespace {

using korvel::test::TDoc;
using SeparacaoDb = korvel::test::SeparacaoBanco;

TEST_F(SeparacaoDb, ALoadCreatesTheGoodsRowsAndALaterLoadBringsThemInLine) {
    {
        auto f = Tela();
        Carrega(*f, TDoc::Pedido, "001O00000170");
        ASSERT_TRUE(f->Carregado()) << Painel(*f);
        EXPECT_TRUE(f->LinhasCriadas());
        EXPECT_EQ(f->Linhas().RecordCount(), 3);
        EXPECT_EQ(f->lb_LabelCabecalho->text().toStdString(), "Pedido:");
        EXPECT_FALSE(f->bt_Cancela->isEnabled()); // rows just created
    }
    // three rows of the goods, open, of the current branch, numbered by the database
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO WHERE NUMPED = '00000170' AND FLGEST = 'A' AND FILVOL = '001'"
                    " AND LENGTH(SEQUEN) = 10 AND TRIM(SEQUEN) <> ''"),
              "3");
    EXPECT_EQ(Valor("SELECT STRING_AGG(CAST(NUMITE AS VARCHAR), ',' ORDER BY NUMITE) FROM KV_IVO"
                    " WHERE NUMPED = '00000170'"),
              "1,2,3");
    // a count stays, an item comes, an item goes
    Exec("UPDATE KV_IVO SET CONTEM = 2 WHERE NUMPED = '00000170' AND NUMITE = 1");
    Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRITE,"
         " FLGEST, SIGNAT) VALUES ('001', 'O', '00000170', 5, 5, '001', '000702', '00', 'UN', 3, 0.35, 'A', 1)");
    Exec("DELETE FROM KV_IOR WHERE NUMPED = '00000170' AND NUMITE = 2");
    {
        auto f = Tela();
        Carrega(*f, TDoc::Pedido, "001O170");
        ASSERT_TRUE(f->Carregado()) << Painel(*f);
        EXPECT_EQ(f->Linhas().RecordCount(), 3);
    }
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMITE || ':' || COALESCE(CAST(CONTEM AS VARCHAR), '-'), ',' ORDER BY NUMITE)"
                    " FROM KV_IVO WHERE NUMPED = '00000170'"),
              "1:2.0000,3:-,5:-");
    // rows already there: nothing new, cancelling offered
    auto f = Tela();
    Carrega(*f, TDoc::Pedido, "001O00000170");
    EXPECT_FALSE(f->LinhasCriadas());
    EXPECT_TRUE(f->bt_Cancela->isEnabled());
}

TEST_F(SeparacaoDb, AnAlertBeforeTheLoadIsGoneOnceTheDavIsLoaded) {
    auto f = Tela();
    // the number typed before the DAV button
    Digita(*f, "001O00000170");
    EXPECT_EQ(Painel(*f), "Informe o número da NF/Pedido!");
    Carrega(*f, TDoc::Pedido, "001O00000170");
    ASSERT_TRUE(f->Carregado());
    EXPECT_EQ(Painel(*f), "");
    EXPECT_EQ(f->gb_Mensagem->title().toStdString(), "Mensagem");
}

TEST_F(SeparacaoDb, LoadCasesTheirRefusalsAndThePartialMode) {
    struct TCaso {
        const char* Nome;
        const char* Preparo;
        bool Conferencia;
        TDoc Tipo;
        const char* Entrada;
        bool Carregado;
        const char* Painel;
        int Estado;
        const char* LinhasDepois; // KV_IVO rows of the document afterwards
    };
    const TCaso casos[] = {
        {"letter in the note", nullptr, false, TDoc::Nota, "00101001 12A45", false, "Número da NF inválido!", 0,
         "SELECT COUNT(*) FROM KV_IVO WHERE SEQIVE = '0000000170'"},
        {"services only", nullptr, false, TDoc::Pedido, "001O00000171", false, "Pedido Não Encontrado", 0,
         "SELECT COUNT(*) FROM KV_IVO WHERE NUMPED = '00000171'"},
        {"boxed", nullptr, false, TDoc::Pedido, "001O00000173", false, "Este pedido já foi encaixotado!", 0,
         "SELECT COUNT(*) FROM KV_IVO WHERE NUMPED = '00000173'"},
        {"sold", nullptr, false, TDoc::Pedido, "001O00000172", false, "Este Pedido já foi faturado!", 0,
         "SELECT COUNT(*) FROM KV_IVO WHERE NUMPED = '00000172'"},
        {"closed order while checking", "UPDATE KV_PED SET FLGEST = 'E' WHERE NUMPED = '00000170'", true,
         TDoc::Reposicao, "00100000170", true, "Este Pedido de Reposição já foi separado!", 1,
         "SELECT COUNT(*) FROM KV_IVO WHERE NUMIPE = '00000170'"},
        {"invoice", nullptr, false, TDoc::Nota, "00101001170", true, "", 0,
         "SELECT COUNT(*) FROM KV_IVO WHERE SEQIVE = '0000000170'"},
        {"invoice not found", nullptr, false, TDoc::Nota, "00101001999", false, "NF não encontrada!", 0,
         "SELECT COUNT(*) FROM KV_IVO WHERE SEQIVE = '0000000999'"},
    };
    const char* esperadas[] = {"0", "0", "1", "1", "2", "2", "0"};
    for (size_t i = 0; i < std::size(casos); ++i) {
        const TCaso& c = casos[i];
        if (c.Preparo)
            Exec(c.Preparo);
        auto f = Tela(c.Conferencia);
        f->ed_EntradaDado->setText(QString::fromUtf8(c.Entrada));
        // straight to the load: the open-state check of the entry is its own case below
        if (c.Tipo == TDoc::Nota)
            f->AbreNota();
        else if (c.Tipo == TDoc::Pedido)
            f->AbrePedido();
        else
            f->AbreReposicao();
        EXPECT_EQ(f->Carregado(), c.Carregado) << c.Nome;
        if (*c.Painel) {
            EXPECT_EQ(Painel(*f), c.Painel) << c.Nome;
        }
        EXPECT_EQ(f->EstadoSeparacao(), c.Estado) << c.Nome;
        EXPECT_EQ(Valor(c.LinhasDepois), esperadas[i]) << c.Nome;
    }
    // a sold DAV typed after the DAV button is not open
    auto f = Tela();
    Carrega(*f, TDoc::Pedido, "001O00000172");
    EXPECT_EQ(Painel(*f), "Pedido não está aberto.");
    // an invoice turns the partial mode off, a DAV afterwards takes it from permission 176
    auto nota = Tela();
    Carrega(*nota, TDoc::Nota, "00101001170");
    ASSERT_TRUE(nota->Carregado());
    EXPECT_FALSE(nota->SeparacaoParcial());
    EXPECT_EQ(nota->Linhas().RecordCount(), 2);
    auto pedido = Tela();
    Carrega(*pedido, TDoc::Pedido, "001O00000170");
    EXPECT_TRUE(pedido->SeparacaoParcial());
    Sessao().Permissoes[176 - 1] = false;
    auto semPermissao = Tela();
    Carrega(*semPermissao, TDoc::Pedido, "001O00000170");
    EXPECT_FALSE(semPermissao->SeparacaoParcial());
}

TEST_F(SeparacaoDb, EachCountIsOneCommittedWriteAndAFailedOneShowsTheStoredValue) {
    auto f = Tela();
    Carrega(*f, TDoc::Pedido, "001O00000170");
    ASSERT_TRUE(f->Carregado());
    TDataSet& l = f->Linhas();
    l.First();
    const std::string filvol = l.FieldByName("FILVOL").AsString(), sequen = l.FieldByName("SEQUEN").AsString();
    const std::string onde = " FROM KV_IVO WHERE FILVOL = '" + filvol + "' AND SEQUEN = '" + sequen + "'";
    const std::string pid = Valor("SELECT pg_backend_pid()");
    TDbConnection outra;
    korvel::test::OpenTestConnection(outra, db);
    auto estado = [&] { return korvel::test::Scalar(outra, "SELECT state FROM pg_stat_activity WHERE pid = " + pid); };
    const struct {
        std::vector<double> Contagens;
        const char* Contem;
    } casos[] = {{{2.5}, "2.5000"}, {{0}, "<null>"}, {{1, 3}, "3.0000"}};
    for (const auto& c : casos) {
        for (double v : c.Contagens)
            f->GravaItem(filvol, sequen, v);
        QApplication::processEvents();
        EXPECT_EQ(Valor("SELECT CAST(CONTEM AS VARCHAR)" + onde), c.Contem);
        EXPECT_FALSE(menu.DBGeral.InTransaction());
        EXPECT_EQ(estado(), "idle");
    }
    // checking changes only CONFERIDO
    auto conf = Tela(true);
    Carrega(*conf, TDoc::Pedido, "001O00000170");
    ASSERT_TRUE(conf->Carregado());
    conf->GravaItem(filvol, sequen, 4);
    QApplication::processEvents();
    EXPECT_EQ(Valor("SELECT CONTEM || '/' || CONFERIDO" + onde), "3.0000/4.0000");

    // a refused write: the server's message in the panel, the row as stored, nothing left open
    Exec("CREATE FUNCTION recusa_contagem() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
         " IF NEW.contem = 99 THEN RAISE EXCEPTION 'contagem recusada'; END IF; RETURN NEW; END $$");
    Exec("CREATE TRIGGER tg_recusa BEFORE UPDATE ON kv_ivo FOR EACH ROW EXECUTE FUNCTION recusa_contagem()");
    ASSERT_TRUE(l.Locate("FILVOL;SEQUEN", {Variant(filvol), Variant(sequen)}));
    l.Edit();
    l.FieldByName("CONTEM").SetAsFloat(99);
    l.Post();
    f->GravaItem(filvol, sequen, 99);
    QApplication::processEvents();
    EXPECT_NE(Painel(*f).find("contagem recusada"), std::string::npos) << Painel(*f);
    EXPECT_EQ(f->gb_Mensagem->title().toStdString(), "Mensagem de Alerta");
    ASSERT_TRUE(l.Locate("FILVOL;SEQUEN", {Variant(filvol), Variant(sequen)}));
    EXPECT_DOUBLE_EQ(l.FieldByName("CONTEM").AsFloat(), 3);
    EXPECT_EQ(estado(), "idle");
    f->GravaItem(filvol, sequen, 5);
    QApplication::processEvents();
    EXPECT_EQ(Valor("SELECT CAST(CONTEM AS VARCHAR)" + onde), "5.0000");
}

TEST(SeparacaoCores, TheRowColoursOfBothModes) {
    const QColor navy(0x00, 0x00, 0x80), olive(0x80, 0x80, 0x00), infoText(0x00, 0x00, 0x00), infoBk(0xFF, 0xFF, 0xE1),
        moneyGreen(0xC0, 0xDC, 0xC0), white(0xFF, 0xFF, 0xFF), red(0xFF, 0x00, 0x00), cream(0xFF, 0xFB, 0xF0),
        black(0x00, 0x00, 0x00);
    struct TCaso {
        const char* Nome;
        TCorLinhaSeparacao Linha;
        QColor Texto, Fundo;
    };
    const TCaso casos[] = {
        {"2 of 5", {false, 0, 2.0, 0, 5, std::nullopt, false}, olive, infoBk},
        {"5 of 5", {false, 0, 5.0, 0, 5, std::nullopt, false}, infoText, moneyGreen},
        {"nothing", {false, 0, std::nullopt, 0, 5, std::nullopt, false}, navy, white},
        {"all missing", {false, 0, std::nullopt, 5, 5, std::nullopt, false}, infoText, moneyGreen},
        {"2.00004 of 2 (rounded)", {false, 0, 2.00004, 0, 2, std::nullopt, false}, infoText, moneyGreen},
        {"checking refreshed, differing", {true, 3, 5.0, 0, 5, 4.0, false}, red, cream},
        {"checking refreshed, equal", {true, 3, 5.0, 0, 5, 5.0, false}, black, cream},
        {"checking saved, equal", {true, 0, 5.0, 0, 5, 5.0, true}, black, moneyGreen},
        {"checking not refreshed", {true, 0, 5.0, 0, 5, 1.0, false}, black, cream},
    };
    for (const TCaso& c : casos) {
        const TCoresSeparacao r = CoresSeparacao(c.Linha);
        EXPECT_FALSE(r.Padrao) << c.Nome;
        EXPECT_EQ(r.Texto, c.Texto) << c.Nome;
        EXPECT_EQ(r.Fundo, c.Fundo) << c.Nome;
    }
    EXPECT_TRUE(CoresSeparacao({false, 1, 2.0, 0, 5, std::nullopt, false}).Padrao);
}

TEST_F(SeparacaoDb, TheOpenOnlyFilterKeepsShortRowsAndIsKeptPerUser) {
    Exec("INSERT INTO KV_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, CONTEM, QTDFAL, FLGEST) VALUES"
         " ('001', '001', 'O', '00000170', 1, NULL, 5, 'A'), ('001', '001', 'O', '00000170', 2, 10, NULL, 'A'),"
         " ('001', '001', 'O', '00000170', 3, 1, NULL, 'A')");
    {
        auto f = Tela();
        Carrega(*f, TDoc::Pedido, "001O00000170");
        ASSERT_TRUE(f->Carregado());
        EXPECT_EQ(f->Linhas().RecordCount(), 3);
        f->btFiltrar->click();
        // the complete row goes, the one declared missing stays
        EXPECT_EQ(f->Linhas().RecordCount(), 2);
        EXPECT_FALSE(f->Linhas().Locate("NUMITE", Variant(2)));
        EXPECT_TRUE(f->Linhas().Locate("NUMITE", Variant(1)));
        f->GravaFiltro(); // as closing the screen does
    }
    auto mesmo = Tela();
    EXPECT_TRUE(mesmo->btFiltrar->isChecked());
    Sessao().UsuarioApelido = "OUTRO";
    auto outro = Tela();
    EXPECT_FALSE(outro->btFiltrar->isChecked());
    // checking hides the bar and never filters
    Sessao().UsuarioApelido = "SEPARA";
    auto conf = Tela(true);
    Carrega(*conf, TDoc::Pedido, "001O00000170");
    EXPECT_TRUE(conf->tbFiltro->isHidden());
    EXPECT_EQ(conf->Linhas().RecordCount(), 3);
}

} // namespace
