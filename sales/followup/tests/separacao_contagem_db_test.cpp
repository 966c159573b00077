// The goods separation's entry against the private cluster, keys typed with QTest: the operator's identification,
// the counts spread over two rows of one product, a close pressed right after a count, the partial close that
// splits a DAV item, the close with differences and the checking.
#include "sales/followup/tests/SeparacaoTeste.h"

#include "sales/shell/ServicosTelas.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QGroupBox>

#include <filesystem>
#include <fstream>

namespace {

using korvel::test::TDoc;

class SeparacaoContagem : public korvel::test::SeparacaoBanco {
protected:
    // Both rows of DAV 174: the product's count column as stored, "row 1/row 2".
    std::string Contagens(const char* pCampo = "CONTEM") {
        return Valor(std::string("SELECT STRING_AGG(COALESCE(CAST(CAST(") + pCampo +
                     " AS INTEGER) AS VARCHAR), '-'), '/' ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000174'");
    }
    std::unique_ptr<TfrmSeparacaoMer> Dav174(bool pParcial) {
        Sessao().Permissoes[176 - 1] = pParcial;
        auto f = Tela();
        Carrega(*f, TDoc::Pedido, "001O00000174");
        EXPECT_TRUE(f->Carregado()) << Painel(*f);
        return f;
    }
    static void Conta(TfrmSeparacaoMer& f, const char* pEntrada) {
        Digita(f, pEntrada);
        QApplication::processEvents();
    }
};

TEST_F(SeparacaoContagem, TheOperatorIsIdentifiedByBadgeAndPassword) {
    Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, SENHA1, SENHA2, PERMIS, SIGNAT) VALUES"
         " ('001', '000172', 'SEM83', '0000000172', UPPER(MD5('Sem83x')), NULL, NULL, REPEAT('N', 1000), 2)");
    const struct {
        const char* Cracha;
        const char* Senha;
        bool Aceito;
        const char* Mensagem;
    } casos[] = {
        {"U0000000170", "Separa70", true, ""},
        {"U0000000172", "Sem83x", false, "Usuário não tem permissão!"},
        {"U0000000170", "Errada1", false, "Supervisor ou senha não conferem!"},
        {"U0000000170", "", false, "Informe a senha!"},
    };
    for (const auto& c : casos) {
        auto f = Tela();
        Digita(*f, c.Cracha);
        if (*c.Senha) {
            Tecla(*f, Qt::Key_F11);
            EXPECT_EQ(f->ed_EntradaDado->echoMode(), QLineEdit::Password);
            Digita(*f, c.Senha);
        }
        EXPECT_EQ(f->IdentificaUsuario(), c.Aceito) << c.Cracha << " " << c.Senha;
        if (!c.Aceito) {
            EXPECT_EQ(Painel(*f), c.Mensagem) << c.Senha;
            EXPECT_EQ(f->gb_Mensagem->title().toStdString(), "Mensagem de Alerta");
        }
    }
    auto f = Tela();
    Digita(*f, "U0000009999");
    EXPECT_EQ(Painel(*f), "Usuário não encontrado!");
    // without a password a number loads nothing
    f->Aguarda(TDoc::Pedido);
    Digita(*f, "001O00000174");
    EXPECT_FALSE(f->Carregado());
    EXPECT_EQ(Painel(*f), "Informe a senha!");
}

TEST_F(SeparacaoContagem, CountsAreSpreadOverTheRowsOfAProduct) {
    // the mask keeps the literals out of the value
    {
        auto f = Tela();
        f->Aguarda(TDoc::Pedido);
        QTest::keyClicks(f->ed_EntradaDado, "001o170");
        EXPECT_EQ(f->ed_EntradaDado->Value(), "001O170     ");
    }
    struct TCaso {
        const char* Nome;
        bool Parcial;
        std::vector<const char*> Entradas;
        const char* Contem;
        const char* Painel;
    };
    const TCaso casos[] = {
        {"4 by the EAN", false, {"4X7891700000701"}, "2/2", ""},
        {"2 more: 1 placed, 1 dropped", false, {"4X7891700000701", "2x7891700000701"}, "2/3", ""},
        {"2 more in partial mode", true, {"4X7891700000701", "2*PS840"}, "2/2", "A contagem ultrapassou a quantidade!"},
        {"2 taken back", false, {"4XPS840", "-2XPS840"}, "-/2", ""},
        {"missing in partial mode", true, {"F1XPS840"}, "-/-", ""},
        {"missing outside partial mode", false, {"F1XPS840"}, "-/-", "Quantidade inválida!"},
        {"0 with recount", false, {"4XPS840", "R", "0XPS840"}, "-/-", ""},
        {"0 without recount", false, {"4XPS840", "0XPS840"}, "2/2", "Quantidade inválida!"},
        {"a code not on the DAV", false, {"1X7891700000702"}, "-/-", "Produto não consta na NF/Pedido!"},
        {"a pending cancellation", false, {"A", "1XPS840"}, "-/-", "Confirma cancelar esta separação?"},
        {"a code beginning with U", false, {"UPS840"}, "-/-", "Usuário não encontrado!"},
    };
    for (const TCaso& c : casos) {
        Exec("DELETE FROM KV_IVO WHERE NUMPED = '00000174'");
        auto f = Dav174(c.Parcial);
        // the rows of the demo DAV start uncounted
        ASSERT_EQ(f->Linhas().RecordCount(), 2) << c.Nome;
        // cancelling is offered once the rows were there before the load
        if (std::string(c.Nome) == "a pending cancellation")
            f = Dav174(false);
        ambiente.Mensagens.clear();
        for (const char* e : c.Entradas)
            Conta(*f, e);
        EXPECT_EQ(Contagens(), c.Contem) << c.Nome;
        if (*c.Painel) {
            EXPECT_EQ(Painel(*f), c.Painel) << c.Nome;
        }
        if (std::string(c.Nome) == "missing in partial mode") {
            // the shortage stays on the screen until the close
            f->Linhas().First();
            EXPECT_DOUBLE_EQ(f->Linhas().FieldByName("QTDFAL").AsFloat(), 1) << c.Nome;
        }
        if (std::string(c.Nome) == "a code not on the DAV") {
            ASSERT_EQ(ambiente.Mensagens.size(), 1u);
            EXPECT_EQ(ambiente.Mensagens[0].Text, "Produto não consta na NF/Pedido!");
        }
    }
}

TEST_F(SeparacaoContagem, ACloseRightAfterACountFindsTheCountStored) {
    auto f = Dav174(false);
    Digita(*f, "5XPS840");
    // F12 at once: the queued writes run before the close reads the rows
    Tecla(*f, Qt::Key_F12);
    EXPECT_EQ(Contagens(), "2/3");
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST, '' ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000174'"), "EE");
    EXPECT_FALSE(f->Carregado());
    // closing the screen right after a count writes it as well
    Exec("DELETE FROM KV_IVO WHERE NUMPED = '00000174'");
    auto g = Dav174(false);
    Digita(*g, "4XPS840");
    g->close();
    EXPECT_EQ(Contagens(), "2/2");
}

TEST_F(SeparacaoContagem, WithoutPartialModeAShortRowClosesWithDifferences) {
    auto f = Dav174(false);
    Conta(*f, "4XPS840");
    Tecla(*f, Qt::Key_F12);
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST, '' ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000174'"), "PA");
    EXPECT_EQ(Painel(*f), "As quantidades não conferem");
    EXPECT_EQ(f->lb_Especificacao->text().toStdString(), "com a NF/Pedido!");
    EXPECT_TRUE(f->Carregado());
    // the short row shows its stored count again
    ASSERT_TRUE(f->Linhas().Locate("NUMITE", Variant(2)));
    EXPECT_DOUBLE_EQ(f->Linhas().FieldByName("CONTEM").AsFloat(), 2);
}

class SeparacaoParcial : public SeparacaoContagem {
protected:
    void SetUp() override {
        SeparacaoContagem::SetUp();
        Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, FILPRE, CODPRE, SIGNAT)"
             " VALUES ('001', 'O', '00000175', '001', '000100', 'A', '001', 1, 1)");
        Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
             " VLRITE, VLRCUS, VLRPGT, FLGEST, SIGNAT) VALUES ('001', 'O', '00000175', 4, 7, '001', '000703', '00',"
             " 'MT', 10, 10, 100, 100, 'A', 1)");
        pasta = std::filesystem::temp_directory_path() / "checkout";
        std::filesystem::create_directories(pasta);
        arquivo = pasta / "00000175.txt";
        std::ofstream(arquivo) << "DAV";
        Exec("UPDATE TD_FIL SET PATPED = '" + pasta.string() + "/' WHERE CODFIL = '001'");
        korvel::test::RespondeAutorizacao(
            [this](std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao, bool) {
                pedidas.push_back(pPermissao);
                pFilial = "001";
                pCodigo = "000171";
                pPermissoes = Valor("SELECT PERMIS FROM KV_USU WHERE CODUSU = '000171'");
                return 0;
            });
    }
    void TearDown() override {
        korvel::test::LimpaServicosTelas();
        SeparacaoContagem::TearDown();
    }
    // Counted 6 and 1 missing of the 10, then OK answered pResposta.
    std::unique_ptr<TfrmSeparacaoMer> Fecha(int pResposta) {
        auto f = Tela();
        Carrega(*f, TDoc::Pedido, "001O00000175");
        EXPECT_TRUE(f->Carregado()) << Painel(*f);
        Conta(*f, "6X7891700000703");
        Conta(*f, "F1XCF25");
        ambiente.Respostas = {pResposta};
        Tecla(*f, Qt::Key_F12);
        return f;
    }
    std::string Itens() {
        return Valor("SELECT STRING_AGG(NUMITE || ':' || ORDITE || ':' || CAST(CAST(QTDITE AS INTEGER) AS VARCHAR) ||"
                     " ':' || CAST(CAST(VLRCUS AS NUMERIC(10,2)) AS VARCHAR) || ':' ||"
                     " CAST(CAST(VLRPGT AS NUMERIC(10,2)) AS VARCHAR) || ':' || COALESCE(CAST(ITEORI AS VARCHAR), '-'),"
                     " ',' ORDER BY NUMITE) FROM KV_IOR WHERE NUMPED = '00000175'");
    }
    std::string Linhas() {
        return Valor("SELECT STRING_AGG(NUMITE || ':' || FLGEST || ':' || COALESCE(CAST(CAST(CONTEM AS INTEGER) AS"
                     " VARCHAR), '-') || ':' || COALESCE(CAST(CAST(QTDFAL AS INTEGER) AS VARCHAR), '-'), ','"
                     " ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000175'");
    }
    std::filesystem::path pasta, arquivo;
    std::vector<int> pedidas;
};

TEST_F(SeparacaoParcial, APartialCloseSplitsTheItemAndDeletesTheHandOverFileAfterTheCommit) {
    auto f = Fecha(6);
    EXPECT_EQ(pedidas, std::vector<int>{431});
    EXPECT_EQ(Itens(), "4:7:6:60.00:60.00:-,5:8:3:30.00:30.00:4,6:9:1:10.00:10.00:4");
    EXPECT_EQ(Linhas(), "4:E:6:-,5:A:-:0,6:F:0:1");
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_FALSE(f->Carregado());
    EXPECT_EQ(f->OperadorCodigoUsuario(), "000170");
}

TEST_F(SeparacaoParcial, AnswerNoMarksTheCountedRowsAndSplitsAsWell) {
    auto f = Fecha(7);
    EXPECT_EQ(Itens(), "4:7:6:60.00:60.00:-,5:8:3:30.00:30.00:4,6:9:1:10.00:10.00:4");
    EXPECT_EQ(Linhas(), "4:P:6:-,5:A:-:0,6:F:0:1");
    EXPECT_EQ(Painel(*f), "As quantidades não conferem");
    EXPECT_TRUE(f->Carregado());
}

TEST_F(SeparacaoParcial, AFailedItemCopyRollsEverythingBackAndKeepsTheFile) {
    Exec("CREATE FUNCTION recusa_copia() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
         " RAISE EXCEPTION 'copia recusada'; END $$");
    Exec("CREATE TRIGGER tg_recusa_copia BEFORE INSERT ON kv_ior FOR EACH ROW EXECUTE FUNCTION recusa_copia()");
    auto f = Fecha(6);
    EXPECT_EQ(Itens(), "4:7:10:100.00:100.00:-");
    EXPECT_EQ(Linhas(), "4:A:6:-");
    EXPECT_TRUE(std::filesystem::exists(arquivo));
    EXPECT_TRUE(f->Carregado());
    EXPECT_FALSE(menu.DBGeral.InTransaction());
    std::vector<std::string> textos;
    for (const TMessageRequest& m : ambiente.Mensagens)
        textos.push_back(m.Text.substr(0, m.Text.find('\n')));
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Erro ao duplicar KV_IOR!"), textos.end());
    EXPECT_NE(std::find_if(textos.begin(), textos.end(),
                           [](const std::string& t) {
                               return t.rfind("Não foi possível completar a Transação. Erro: ", 0) == 0;
                           }),
              textos.end());
}

TEST_F(SeparacaoContagem, CheckingClosesWithoutWritingAndUpdateShowsDifferences) {
    Exec("INSERT INTO KV_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, CONTEM, FLGEST) VALUES"
         " ('001', '001', 'O', '00000174', 1, 2, 'P'), ('001', '001', 'O', '00000174', 2, 3, 'P')");
    auto f = Tela(true);
    Carrega(*f, TDoc::Pedido, "001O00000174");
    ASSERT_TRUE(f->Carregado()) << Painel(*f);
    Conta(*f, "2XPS840");
    Tecla(*f, Qt::Key_F5);
    EXPECT_EQ(Painel(*f), "Conferência com diferenças!");
    EXPECT_EQ(f->EstadoSeparacao(), 3);
    Conta(*f, "3XPS840");
    EXPECT_EQ(Contagens("CONFERIDO"), "2/3");
    EXPECT_EQ(Contagens(), "2/3"); // the separator's counts untouched
    Tecla(*f, Qt::Key_F12);
    EXPECT_FALSE(f->Carregado());
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST, '' ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000174'"), "PP");
}

} // namespace
