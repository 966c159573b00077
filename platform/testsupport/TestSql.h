#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"

#include <string>
#include <vector>

// Small statements and reads of the database tests, over one of the project's connections.
namespace korvel::test {

// Runs the text as it is (it may hold several statements); throws on error.
inline void Exec(TDbConnection& pConexao, const std::string& pSql) {
    pConexao.ExecSQL(pSql);
}

// The first column of the first row as text: pSemLinha without rows, pNulo (when given) for a null value.
inline std::string Scalar(TDbConnection& pConexao, const std::string& pSql, const char* pSemLinha = "",
                          const char* pNulo = nullptr) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    if (q.IsEmpty())
        return pSemLinha;
    if (pNulo && q.Fields(0).IsNull())
        return pNulo;
    return q.Fields(0).AsString();
}

// The first column of the first row as a number; 0 without rows or for a null.
inline int ScalarInt(TDbConnection& pConexao, const std::string& pSql) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    return q.Fields(0).AsInteger();
}

inline double ScalarFloat(TDbConnection& pConexao, const std::string& pSql) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    return q.Fields(0).AsFloat();
}

// The first column of every row, or every column of every row joined by pSeparador.
inline std::vector<std::string> Column(TDbConnection& pConexao, const std::string& pSql) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    std::vector<std::string> v;
    for (; !q.Eof(); q.Next())
        v.push_back(q.Fields(0).AsString());
    return v;
}

inline std::vector<std::string> Rows(TDbConnection& pConexao, const std::string& pSql, const char* pSeparador = "|") {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    std::vector<std::string> v;
    for (; !q.Eof(); q.Next()) {
        std::string linha;
        for (int i = 0; i < q.FieldCount(); ++i)
            linha += (i ? pSeparador : "") + q.Fields(i).AsString();
        v.push_back(std::move(linha));
    }
    return v;
}

} // namespace korvel::test
