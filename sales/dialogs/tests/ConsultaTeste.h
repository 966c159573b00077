#pragma once

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/TestSql.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QImage>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvel::test {

// The texts of the message boxes shown so far.
inline std::vector<std::string> Textos(const TAmbienteShell& pAmbiente) {
    std::vector<std::string> t;
    for (const TMessageRequest& m : pAmbiente.Mensagens)
        t.push_back(m.Text);
    return t;
}

// The first column of every row of a query.
inline std::vector<std::string> Linhas(TDbConnection& pConexao, const std::string& pSql) {
    return Column(pConexao, pSql);
}

// The first column of the first row; "<nenhum>" without rows.
inline std::string Valor(TDbConnection& pConexao, const std::string& pSql) {
    const std::vector<std::string> v = Linhas(pConexao, pSql);
    return v.empty() ? "<nenhum>" : v.front();
}

// A PNG of the screen under screenshots/ in the build folder, drawn without showing it (which would run the
// form's showing again).
inline void SalvaTela(QWidget& pTela, const char* pNome) {
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    if (pTela.layout())
        pTela.layout()->activate();
    EXPECT_TRUE(pTela.grab().toImage().save(QString::fromStdString((pasta / pNome).string())));
}

} // namespace korvel::test
