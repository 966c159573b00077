#include "shared/async/KVUThreadConsultaBanco.h"

#include <gtest/gtest.h>

namespace {

TEST(ThreadConsultaBanco, ExecuteBecomesTheCallFormOfEachServer) {
    struct Caso {
        const char* Texto;
        const char* Servidor;
        const char* Esperado;
    };
    const Caso casos[] = {
        // the statement as the thread gathers it: each line preceded by CR LF
        {"\r\nEXECUTE F(1);", "PG", "\r\nSELECT F(1);"},
        {"\r\nEXECUTE F(1);", "ORA", "\r\nDECLARE \r\nvTEMP VARCHAR2(255);\r\nBEGIN\r\nvTEMP:= F(1);\r\nEND;"},
        // any type other than "ORA" takes the PostgreSQL form
        {"\r\nEXECUTE F(1);", "ora", "\r\nSELECT F(1);"},
        {"\r\nEXECUTE F(1);", "Oracle", "\r\nSELECT F(1);"},
        // only one final semicolon goes
        {"\r\nEXECUTE F(1);;", "PG", "\r\nSELECT F(1);;"},
        // a statement spread over lines keeps them
        {"\r\nEXECUTE GRAVA(1,\r\n 'X');", "PG", "\r\nSELECT GRAVA(1,\r\n 'X');"},
        // no line begins with "EXECUTE ": left as it is, without its semicolon
        {"\r\n  EXECUTE F(1);", "PG", "\r\n  EXECUTE F(1)"},
        {"\r\nexecute f(1);", "ORA", "\r\nexecute f(1)"},
        {"EXECUTE F(1);", "PG", "EXECUTE F(1)"},
        // the first EXECUTE of the text is the one replaced
        {"\r\n-- EXECUTE antigo\r\nEXECUTE F(2);", "PG", "\r\n-- SELECT antigo\r\nEXECUTE F(2);"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TThreadConsultaBanco::ConverteExecute(c.Texto, c.Servidor), c.Esperado)
            << c.Texto << " / " << c.Servidor;
}

} // namespace
