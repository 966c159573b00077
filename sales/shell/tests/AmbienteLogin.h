#pragma once

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFSENHA.h"
#include "sales/shell/ParametrosPrograma.h"
#include "sales/shell/PerfisConexao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/db/KVUSQLAD.h"
#include "signing/SigningSettings.h"

#include <QLineEdit>

#include "platform/ui/TMappedComboBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

// A database role of the cluster (made when missing; roles are cluster-wide) with the programs' rights
// on the tables of one test database.
inline void GaranteLogin(TDbConnection& pAdm, const std::string& pNome) {
    pAdm.ExecSQL("DO $$ BEGIN CREATE ROLE \"" + pNome +
                 "\" LOGIN CREATEROLE; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
    pAdm.ExecSQL("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"" + pNome + "\"");
    pAdm.ExecSQL("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO \"" + pNome + "\"");
}

// The alias KORVEL_POSTGRESQL of the workstation pointing at the database.
inline void GravaPerfil(const std::string& pHost, const std::string& pPorta, const std::string& pBanco,
                        const std::string& pAlias = "KORVEL_POSTGRESQL") {
    TIniFile ini(ArquivoPerfisConexao());
    ini.WriteString(pAlias, "driver", "PostgreSQL");
    ini.WriteString(pAlias, "host", pHost);
    ini.WriteString(pAlias, "port", pPorta);
    ini.WriteString(pAlias, "database", pBanco);
}

// The session's test world: private folders, a database with the demo rows of the sales program and of
// the login, the schema owner DONO_TL, the alias, the main window with the shared pictures, the login form.
class AmbienteLogin : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
        SetTipoBancoSQL(0);
        ambiente = std::make_unique<TAmbienteShell>();
        db = std::make_unique<PgTestDatabase>();
        OpenTestConnection(adm, *db);
        adm.ExecSQL("SELECT carrega_demo_vendalo()");
        adm.ExecSQL("SELECT carrega_demo_sessao()");
        // the owner of the identification row is the schema owner; it holds no permission of its own
        GaranteLogin(adm, "DONO_TL");
        adm.ExecSQL("ALTER TABLE KV_IDF OWNER TO \"DONO_TL\"");
        adm.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, NIVUSU, SIGNAT) VALUES ('001', '000090', "
                    "'DONO_TL', '0000000090', 2, 2)");
        // a plain user of MD5 passwords
        adm.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, VALSEN, PERMIS, NIVUSU, SIGNAT) "
                    "VALUES ('001', '000091', 'MARIA', '0000000091', UPPER(MD5('Rosa3916')), "
                    "TIMESTAMP '2099-12-31 00:00:00', RPAD('S', 1000, 'S'), 1, 2)");
        for (const char* nome : {"MARIA", "CAIXA", "VENCIDO", "FIXO", "ANTIGO"})
            GaranteLogin(adm, nome);
        GravaPerfil(db->Host(), db->Port(), db->Name());
        DefineParametrosPrograma({});
        DefineEncerramentoAplicacao([this](int pCodigo) { codigosFim.push_back(pCodigo); });
        dummy = std::make_unique<TDUMMY>();
        menu = std::make_unique<TfrmMenu>();
        frm = std::make_unique<TfrmSenha>();
    }
    void TearDown() override {
        frm.reset();
        menu.reset();
        dummy.reset();
        dmGeral().Db.Close();
        DefineEncerramentoAplicacao(nullptr);
        DefineParametrosPrograma({});
        adm.Close();
        db.reset();
        ambiente.reset();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
        SetTipoBancoSQL(0);
    }

    // A fresh activation of the form with the typed values, then OK.
    void Entra(const std::string& pUsuario, const std::string& pSenha, const std::string& pKorvel,
               const std::string& pFilial) {
        frm->FormActivate();
        Digita(pUsuario, pSenha, pKorvel, pFilial);
        OK();
    }
    void Digita(const std::string& pUsuario, const std::string& pSenha, const std::string& pKorvel,
                const std::string& pFilial) {
        frm->edtUsuario->setText(QString::fromStdString(pUsuario));
        frm->edtSenha->setText(QString::fromStdString(pSenha));
        frm->edtKorvel->setText(QString::fromStdString(pKorvel));
        frm->EditFilial->setEditText(QString::fromStdString(pFilial));
    }
    void OK() {
        ambiente->Mensagens.clear();
        frm->btnOKClick();
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente->Mensagens)
            t.push_back(m.Text);
        return t;
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(adm, pSql, "<nenhum>", "<null>"); }
    static std::string Pid(TDbConnection& pConexao) {
        TDbQuery q(&pConexao);
        q.SQL().Add("SELECT pg_backend_pid() AS PID");
        q.Open();
        return q.FieldByName("PID").AsString();
    }

    std::unique_ptr<TAmbienteShell> ambiente;
    std::unique_ptr<PgTestDatabase> db;
    TDbConnection adm;
    std::unique_ptr<TDUMMY> dummy;
    std::unique_ptr<TfrmMenu> menu;
    std::unique_ptr<TfrmSenha> frm;
    std::vector<int> codigosFim;
};

} // namespace korvel::test
