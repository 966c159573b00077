#pragma once

// The floor of a read-only operation of the DAV screen: its statements as it sent them, each text prepared once on
// the raw session, sent again in the same order with the same values, every value of every row read.
#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/RawQueryFloor.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pedix_bench {

class TLeiturasFloor {
public:
    // Runs pOperacao once on pDb, keeping what it sends; pConexao is the raw session the floor sends on.
    void Captura(PGconn* pConexao, TDbConnection& pDb, const std::function<void()>& pOperacao) {
        conexao_ = pConexao;
        size_t textos = 0;
        std::vector<TStatementSent> enviados;
        SetStatementObserver(pDb, [&](const std::string&) { ++textos; });
        SetStatementValuesObserver(pDb, [&](const TStatementSent& s) { enviados.push_back(s); });
        pOperacao();
        SetStatementValuesObserver(pDb, nullptr);
        SetStatementObserver(pDb, nullptr);
        if (textos != enviados.size())
            std::fprintf(stderr, "%zu statements sent without parameters are not in the floor\n",
                         textos - enviados.size());
        std::map<std::string, std::string> nomes;
        for (const TStatementSent& s : enviados) {
            std::string chave = s.Sql;
            for (unsigned int t : s.Types)
                chave += "," + std::to_string(t);
            auto i = nomes.find(chave);
            if (i == nomes.end()) {
                i = nomes.emplace(chave, "leitura" + std::to_string(nomes.size())).first;
                korvel::test::PrepareSent(conexao_, i->second, s);
            }
            comandos_.push_back({i->second, s.Values, {}});
        }
        textos_ = nomes.size();
        for (TComando& c : comandos_)
            for (const auto& valor : c.Valores)
                c.Ponteiros.push_back(valor ? valor->c_str() : nullptr);
    }

    // The statements once; the number of rows read.
    int Envia() {
        int linhas = 0;
        size_t total = 0;
        for (const TComando& c : comandos_) {
            PGresult* r = PQexecPrepared(conexao_, c.Nome.c_str(), static_cast<int>(c.Ponteiros.size()),
                                         c.Ponteiros.data(), nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            const int n = PQntuples(r), colunas = PQnfields(r);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < colunas; ++j)
                    total += static_cast<size_t>(PQgetlength(r, i, j)) + (PQgetisnull(r, i, j) ? 0 : 1);
            linhas += n;
            PQclear(r);
        }
        benchmark::DoNotOptimize(total);
        return linhas;
    }

    size_t Quantidade() const { return comandos_.size(); }
    // The statement texts among them, each prepared once.
    size_t Textos() const { return textos_; }

private:
    struct TComando {
        std::string Nome;
        std::vector<std::optional<std::string>> Valores;
        std::vector<const char*> Ponteiros;
    };

    PGconn* conexao_ = nullptr;
    std::vector<TComando> comandos_;
    size_t textos_ = 0;
};

} // namespace pedix_bench
