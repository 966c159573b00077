/*
 * Issues the next number of a counter kept as one row of KV_COD. Connecting, creating the query
 * and running the SQL are separate wrapped steps, so a failing step is answered as worded text.
 * TContador decides which key parts count and builds the WHERE clause that the SELECT and the
 * UPDATE share. The SELECT locks the row and the commit releases it, so reading and storing must
 * stay in one transaction.
 */
#include "fiscal/interface/KVUNumeroSequencial.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUPassoExportacao.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "shared/dao/KVUFuncaoBanco.h"

#include <memory>

namespace {

const std::string Prefixo = "ERRO [Gera Proximo Numero Sequencial] ";

// The row of the counter: each part is either bound or null.
struct TContador {
    std::string Tabela, Filial, Serie, Chave;
    bool Sav = false;

    // In SQL a null column does not match "=", so a blank part is tested with IS NULL and its
    // parameter is absent from the text.
    std::string Condicao() const {
        return "CODTAB = :CODTAB AND " + std::string(Filial.empty() ? "FILCOD IS NULL" : "FILCOD = :FILCOD") + " AND " +
               (Serie.empty() ? "CODSER IS NULL" : "CODSER = :CODSER") + " AND " +
               (Chave.empty() ? "CODCHV IS NULL" : "CODCHV = :CODCHV");
    }
    // With Sav, 99998 gives 99999 and 99999 gives 0, so zero is a possible answer.
    std::string Seguinte() const { return Sav ? "MOD(ULTCOD + 1, 100000)" : "ULTCOD + 1"; }
    void Atribui(TDbQuery& q) const {
        q.ParamByName("CODTAB").SetAsString(Tabela);
        // Condicao leaves out the parameters of blank parts, hence FindParam; the INSERT names all
        // four.
        if (TDbParam* p = q.FindParam("FILCOD"))
            p->SetAsString(Filial);
        if (TDbParam* p = q.FindParam("CODSER"))
            p->SetAsString(Serie);
        if (TDbParam* p = q.FindParam("CODCHV"))
            p->SetAsString(Chave);
    }
};

std::string Gera(TDbConnection& pConn, TDbQuery& q, const std::string& pFilial, const std::string& pTabela,
                 const std::string& pSerie, const std::string& pChave) {
    if (!pConn.InTransaction())
        pConn.StartTransaction();
    TContador c;
    c.Tabela = pTabela;
    // Must be set before the branch and the key, which are dropped when it is true; the series
    // still separates counters.
    c.Sav = UpperCase(pTabela) == "SAV" && ExisteFuncaoBanco(pConn, "SAV_SEQUNI");
    c.Filial = Trim(pFilial).empty() || c.Sav ? "" : pFilial;
    c.Serie = Trim(pSerie).empty() ? "" : pSerie;
    c.Chave = Trim(pChave).empty() || c.Sav ? "" : pChave;

    // The lock makes a second caller wait for the commit, so the UPDATE computes from the same
    // ULTCOD: 41 gives 42 in both statements.
    q.SQL().SetText("SELECT " + c.Seguinte() + " AS CODIGO FROM KV_COD WHERE " + c.Condicao() + " FOR UPDATE");
    c.Atribui(q);
    q.Open();
    std::string codigo;
    if (!q.IsEmpty()) {
        codigo = q.FieldByName("CODIGO").AsString();
        q.Close();
        q.SQL().SetText("UPDATE KV_COD SET ULTCOD = " + c.Seguinte() + " WHERE " + c.Condicao());
        c.Atribui(q);
        q.ExecSQL();
    } else {
        q.Close();
        q.SQL().SetText("INSERT INTO KV_COD (CODTAB, FILCOD, ULTCOD, CODSER, CODCHV)"
                        " VALUES (:CODTAB, :FILCOD, 1, :CODSER, :CODCHV)");
        c.Atribui(q);
        q.ExecSQL();
        codigo = "1";
    }
    pConn.Commit();
    return codigo;
}

} // namespace

std::string GeraProximoNumeroSequencial(const std::string& pServidor, const std::string& pBanco,
                                        const std::string& pTipo, const std::string& pUsuario,
                                        const std::string& pSenha, const std::string& pFilial,
                                        const std::string& pTabela, const std::string& pSerie,
                                        const std::string& pChave) {
    try {
        PassoExportacao(Prefixo + "ao conectar-se com o banco de dados:",
                        [&] { ConectaBanco(MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha), true); });
        TDbConnection& conn = *ConexaoFiscora();
        auto q =
            PassoExportacao(Prefixo + "ao criar query dinâmica:", [&] { return std::make_unique<TDbQuery>(&conn); });
        // the frame's disconnect rolls a failed transaction back
        return PassoExportacao(Prefixo + "ao criar novo numero sequencial: ",
                               [&] { return Gera(conn, *q, pFilial, pTabela, pSerie, pChave); });
    } catch (const EFalhaExportacao& e) {
        return e.what();
    }
}
