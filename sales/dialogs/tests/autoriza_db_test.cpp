// The identification prompt as the DAV movement command asks it, on the private cluster.
#include "sales/dialogs/KVFckaut.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;
using TResposta = std::function<void(TfrmAutoriza&)>;

TResposta Digita(const char* pNome, const char* pSenha) {
    return [pNome, pSenha](TfrmAutoriza& d) {
        d.edNome->setText(QString::fromUtf8(pNome));
        d.edSenha->setText(QString::fromUtf8(pSenha));
        d.btnOk->click();
    };
}

class Autoriza : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                            "VALUES ('001', '000091', 'MARIA', '0000000091', UPPER(MD5('Rosa3916')), 1, 2, "
                            "RPAD('S', 1000, 'S'))");
        RegistraServicosDialogos();
        RegistraJanela<QWidget>("TfrmHistoricoOrcamento");
        DefineConfig("Config", "SenhaOperacao", std::string("1"));
        TfrmAutoriza::NomeLembrado().clear();
    }
    void TearDown() override {
        ServicosTelas() = {};
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(Autoriza, TheDavMovementAsksWhoIsThereAndThenThePermission) {
    // cancelled: nothing opens and nothing is said
    {
        TVigiaModal<TfrmAutoriza> vigia({[](TfrmAutoriza& d) { d.btnSai->click(); }});
        frm.ExecutaComando("HistricodeOramentos1");
        EXPECT_EQ(vigia.Vistos, 1);
        EXPECT_TRUE(ambiente.Mensagens.empty());
    }
    // identified, but the session lacks permission 324
    {
        std::string rotulo;
        TVigiaModal<TfrmAutoriza> vigia({[&rotulo](TfrmAutoriza& d) {
                                             rotulo = d.Label1->text().toStdString();
                                             Digita("maria", "errada")(d);
                                         },
                                         Digita("maria", "Rosa3916")});
        frm.ExecutaComando("HistricodeOramentos1");
        EXPECT_EQ(rotulo, "Usuário");
        EXPECT_EQ(Textos(), (std::vector<std::string>{"Supervisor ou senha não conferem!",
                                                      "Usuário sem permissão 324 - Acesso a Movimentação de DAV ."}));
        EXPECT_EQ(Sessao().UsuarioIdentificado, "MARIA");
        EXPECT_TRUE(frm.Area->subWindowList().isEmpty());
    }
    // with the permission the screen opens; the last name is proposed again
    ambiente.Mensagens.clear();
    Sessao().Permissoes[324 - 1] = true;
    std::string proposto;
    TVigiaModal<TfrmAutoriza> vigia({[&proposto](TfrmAutoriza& d) {
        proposto = d.edNome->text().toStdString();
        Digita("MARIA", "Rosa3916")(d);
    }});
    frm.ExecutaComando("HistricodeOramentos1");
    EXPECT_EQ(proposto, "MARIA");
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_EQ(frm.Area->subWindowList().size(), 1);
}

TEST_F(Autoriza, APermissionIsGrantedByItsLetterOrToTheSchemaOwner) {
    frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                        "VALUES ('001', '000092', 'JOAO', '0000000092', UPPER(MD5('Lima77')), 1, 2, "
                        "RPAD('N', 30, 'N') || 'S' || RPAD('N', 969, 'N'))");
    // the schema owner, by nickname or by external code, holds every permission
    frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                        "VALUES ('001', '000093', QUALDONO(), '0000000093', UPPER(MD5('Dono1')), 1, 2, "
                        "RPAD('N', 1000, 'N'))");
    TfrmAutoriza autoriza(&frm.DBGeral);
    struct Caso {
        const char* nome;
        const char* senha;
        int permissao;
        int esperado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"JOAO", "Lima77", 31, 0, nullptr},
        {"joao", "Lima77", 32, 1, "Você não possui privilégios suficientes para esta operação.\r\nPermissão: 032"},
        {"92", "Lima77", 5, 1, "Você não possui privilégios suficientes para esta operação.\r\nPermissão: 005"},
        {"93", "Dono1", 265, 0, nullptr},
    };
    for (const Caso& c : casos) {
        ambiente.Mensagens.clear();
        TVigiaModal<TfrmAutoriza> vigia({Digita(c.nome, c.senha)});
        std::string filial, codigo, permissoes;
        EXPECT_EQ(autoriza.SolicitaAutorizacao(filial, codigo, permissoes, c.permissao, true), c.esperado) << c.nome;
        EXPECT_EQ(autoriza.Label1->text().toStdString(), "Supervisor");
        EXPECT_EQ(filial, "001");
        EXPECT_EQ(permissoes.size(), 1000u);
        EXPECT_EQ(Textos(), c.mensagem ? std::vector<std::string>{c.mensagem} : std::vector<std::string>{}) << c.nome;
    }
    // cancelled: 2 and the outputs untouched
    TVigiaModal<TfrmAutoriza> vigia({[](TfrmAutoriza& d) { d.btnSai->click(); }});
    std::string filial = "x", codigo = "y";
    EXPECT_EQ(autoriza.SolicitaAutorizacao(filial, codigo, 31, false), 2);
    EXPECT_EQ(autoriza.Label1->text().toStdString(), "Usuário");
    EXPECT_EQ(filial, "x");
    EXPECT_EQ(codigo, "y");
}

} // namespace
