/*
 * Gives rows already in a test database their signatures. For one table it looks up the signed
 * columns, reads them from every row together with the KV_UID row its CODUID points to, feeds the
 * values by position into a TLinhaTeste and keeps the signature beside the row's CTID. Only after
 * the reading query is closed are the signatures written back. Run it once the test data is in
 * place, since a signature covers the values as they stand at that moment.
 */
#include "fiscal/dataaccess/tests/support/DavAssinados.h"

#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace korvel::test {

void AssinaTabela(TDbConnection& pConn, const std::string& pTabela, const std::string& pColunaAssinatura) {
    const TTabelaAssinada* tabela = TabelaAssinada(pTabela);
    if (!tabela)
        throw std::invalid_argument("tabela sem assinatura: " + pTabela);
    std::string campos;
    for (const TCampoAssinado& c : tabela->Campos)
        campos += ", T." + std::string(c.Nome);
    TDbQuery q(&pConn);
    // The U_ aliases keep the access columns apart from the table's own, which include a CODUID
    // too. An inner join would drop the rows that point to no KV_UID row and leave them unsigned.
    q.SQL().Add("SELECT CAST(T.CTID AS VARCHAR(30)) AS LINHA" + campos +
                ", U.CODUID AS U_CODUID, U.USEROS AS U_USEROS, U.DATOPE AS U_DATOPE, U.NOMMAQ AS U_NOMMAQ,"
                " U.VERBAS AS U_VERBAS, U.VERSIS AS U_VERSIS, U.NOMSIS AS U_NOMSIS, U.SESSION_ID AS U_SESSION_ID,"
                " U.CODEMP AS U_CODEMP, U.ASSINA AS U_ASSINA FROM " +
                pTabela + " T LEFT JOIN KV_UID U ON U.CODUID = T.CODUID");
    q.Open();
    // PostgreSQL gives a row a new CTID when it is updated, so all rows are read and signed before
    // the first update.
    std::vector<std::pair<std::string, std::string>> assinaturas;
    for (; !q.Eof(); q.Next()) {
        TLinhaTeste linha(*tabela);
        for (size_t i = 0; i < tabela->Campos.size(); ++i) {
            const TDbField& f = q.FieldByName(tabela->Campos[i].Nome);
            switch (tabela->Campos[i].Forma) {
            case TFormaAssinatura::Texto:
                linha.Define(i, f.AsString());
                break;
            case TFormaAssinatura::Inteiro:
            case TFormaAssinatura::Inteiro64:
                // NULL, blank and non-numeric text all sign as 0; the trim lets blank-padded
                // character columns count as numbers.
                linha.Define(i, f.IsNull() ? std::int64_t{0} : StrToInt64Def(Trim(f.Text()), 0));
                break;
            case TFormaAssinatura::DataHora:
                linha.Define(i, f.AsDateTime());
                break;
            case TFormaAssinatura::Valor:
                linha.Define(i, f.AsFloat());
                break;
            }
        }
        TAcessoAssinatura acesso;
        // The joined key is NULL just when the join found no row, which selects the plain form
        // below.
        const bool comAcesso = !q.FieldByName("U_CODUID").IsNull();
        if (comAcesso) {
            acesso.CodUid = q.FieldByName("U_CODUID").AsInteger();
            acesso.UserOs = q.FieldByName("U_USEROS").AsString();
            acesso.DatOpe = q.FieldByName("U_DATOPE").AsDateTime();
            acesso.NomMaq = q.FieldByName("U_NOMMAQ").AsString();
            acesso.VerBas = q.FieldByName("U_VERBAS").AsInteger();
            acesso.VerSis = q.FieldByName("U_VERSIS").AsString();
            acesso.NomSis = q.FieldByName("U_NOMSIS").AsString();
            acesso.SessionId = q.FieldByName("U_SESSION_ID").AsInteger();
            acesso.CodEmp = q.FieldByName("U_CODEMP").AsString();
            acesso.Assina = q.FieldByName("U_ASSINA").AsString();
        }
        assinaturas.emplace_back(
            q.FieldByName("LINHA").AsString(),
            linha.Assina(acesso, comAcesso ? TTextoLinha::Acesso : TTextoLinha::Simples, TFormaGuardada::Banco));
    }
    q.Close();
    TDbQuery u(&pConn);
    u.SQL().Add("UPDATE " + pTabela + " SET " + pColunaAssinatura + " = :ASSINA WHERE CTID = CAST(:LINHA AS TID)");
    for (const auto& [linha, assinatura] : assinaturas) {
        u.ParamByName("ASSINA").SetAsString(assinatura);
        u.ParamByName("LINHA").SetAsString(linha);
        u.ExecSQL();
    }
}

void AssinaTabelasDav(TDbConnection& pConn) {
    for (const char* tabela : {"KV_ORC", "KV_IOR", "TL_IOR_PAF", "KV_PRO", "KV_GRA", "TD_MED", "KV_IUF", "TD_ICM",
                               "KV_IMU", "TD_ISS", "KV_CLI", "TD_ECF"})
        AssinaTabela(pConn, tabela);
    // KV_CFG keeps its signature in a column of its own, so the default ASSINA does not serve
    // here.
    AssinaTabela(pConn, "KV_CFG", "FISCORA_ASSINA");
}

} // namespace korvel::test
