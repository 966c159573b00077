#pragma once

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// An empty database of its own with a store connection made by the factory.
class LojaTeste : public ::testing::Test {
protected:
    void SetUp() override { con = Conecta(); }

    std::unique_ptr<TConexaoMiddlewareBancoDAO> Conecta() {
        return TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, db.Host() + ":" + db.Port(), db.Name(), db.User(), "");
    }
    std::unique_ptr<TBaseDAO> BaseDAO() { return TFabricaMiddlewareDAO::GetBaseDAO(con->TransacaoBancoDAO()); }
    void Migra() { BaseDAO()->MigraBase(); }

    void Exec(const std::string& sql) { korvel::test::Exec(*con->Conn(), sql); }
    // The first column of the first row, as text ("" for NULL or no row).
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(*con->Conn(), sql, ""); }
    int Inteiro(const std::string& sql) { return std::stoi("0" + Texto(sql)); }

    // The dated application log of this program.
    static std::string LogAplicacao() {
        const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
    }

    korvel::test::PgTestDatabase db{korvel::test::PgTestTemplate::Empty};
    std::unique_ptr<TConexaoMiddlewareBancoDAO> con;
};

// A store migrated to the current schema, with a vault DAO on its connection.
class LojaMigrada : public LojaTeste {
protected:
    void SetUp() override {
        LojaTeste::SetUp();
        Migra();
    }
    TTransacaoBancoDAO* Transacao() { return con->TransacaoBancoDAO(); }
};
