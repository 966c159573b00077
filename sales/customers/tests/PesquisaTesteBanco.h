/*
 * A gtest fixture base that points the program's main connection at a private PostgreSQL database,
 * loads the demo rows and answers the search services with a fixed user name and two counters. The
 * connection, dialect, services and picture list live outside the fixture, so SetUp replaces their
 * state and TearDown undoes most of it. A derived fixture runs this SetUp before its own steps and
 * this TearDown after them.
 */
#pragma once

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::test {

// The search dialogs' test set-up: the demo rows of the searches on a private database as the main connection,
// the logged-in user "TESTE", the state pictures 9 and 50, the boxes answered by the shell environment.
class PesquisaBanco : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        OpenTestConnection(dmGeral().Db, db);
        Exec("SELECT carrega_demo_pesquisas()");
        korvel::test::PesquisaTeste().Apelido = [] { return std::string("TESTE"); };
        korvel::test::PesquisaTeste().Cadastro = [this] { ++cadastros; };
        korvel::test::PesquisaTeste().Ajuda = [this] { ++ajudas; };
        TImageList& imagens = ImagensFormularios16();
        imagens.Clear();
        // Indexes 0 to 50 are filled so that 9 is red, 50 green and the others grey. Without the
        // Clear() before, a second test would append after the first one's pictures.
        for (int i = 0; i <= 50; ++i) {
            QPixmap p(16, 16);
            p.fill(i == 9 ? Qt::red : i == 50 ? Qt::green : Qt::gray);
            imagens.Add(p);
        }
    }
    void TearDown() override {
        LimpaRegistroFormularios();
        korvel::test::LimpaPesquisaTeste();
        // The connection is not a fixture member, so it must be closed here, before db is
        // destroyed with the fixture.
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }

    TAmbienteShell ambiente;
    PgTestDatabase db;
    int cadastros = 0, ajudas = 0;
};

} // namespace korvel::test
