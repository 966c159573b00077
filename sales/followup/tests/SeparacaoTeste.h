#pragma once

// The goods separation's database tests: the demo documents on a private database as the main window's
// connection, the operator SEPARA logged in at branch 001, the entry typed with keys.
#include "sales/followup/kvfsepme.h"

#include "platform/data/TField.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvel::test {

using TDoc = TfrmSeparacaoMer::TAguardando;

class SeparacaoBanco : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        OpenTestConnection(menu.DBGeral, db);
        Exec("SELECT carrega_demo_separacao()");
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000170";
        s.UsuarioApelido = "SEPARA";
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        s.Permissoes[176 - 1] = true;
    }
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    void Exec(const std::string& pSql) { korvel::test::Exec(menu.DBGeral, pSql); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(menu.DBGeral, pSql, "<none>", "<null>"); }
    std::unique_ptr<TfrmSeparacaoMer> Tela(bool pConferencia = false) {
        auto f = std::make_unique<TfrmSeparacaoMer>();
        f->DefineModoConferencia(pConferencia ? 1 : 0);
        f->AtualizaTela();
        return f;
    }
    // Typed into the entry, then Enter.
    static void Digita(TfrmSeparacaoMer& f, const char* pTexto) {
        QTest::keyClicks(f.ed_EntradaDado, QString::fromUtf8(pTexto));
        QTest::keyClick(f.ed_EntradaDado, Qt::Key_Return);
    }
    static void Tecla(TfrmSeparacaoMer& f, Qt::Key pTecla) { QTest::keyClick(f.ed_EntradaDado, pTecla); }
    // The operator's badge, then F11 and the password.
    static void Identifica(TfrmSeparacaoMer& f, const char* pCracha = "U0000000170", const char* pSenha = "Separa70") {
        Digita(f, pCracha);
        Tecla(f, Qt::Key_F11);
        Digita(f, pSenha);
    }
    // The operator identified, a document button, the number typed, Enter.
    static void Carrega(TfrmSeparacaoMer& f, TDoc pTipo, const char* pValor) {
        Identifica(f);
        f.Aguarda(pTipo);
        Digita(f, pValor);
    }
    static std::string Painel(TfrmSeparacaoMer& f) { return f.lb_DesProduto->text().toStdString(); }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu menu;
    PgTestDatabase db;
};

} // namespace korvel::test
