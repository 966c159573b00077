#pragma once

#include "platform/db/TMemTable.h"
#include "shared/base/KVUKorvelException.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDbConnection;
class TDbQuery;
class TStringList;

// The statement rules of the SQL script files: SELECT, EXECUTE and ROLLBACK statements, each ending
// with the line that holds a ";" (a SELECT also at the end of the file).
enum class TTipoComando { Nenhum, Select, Execute, Rollback };

struct TComandoSQL {
    TTipoComando Tipo = TTipoComando::Nenhum;
    // Every line right-trimmed and preceded by CR LF.
    std::string Texto;
};

// A statement of no known kind ended by ";". Each caller words the refusal.
class EComandoNaoReconhecido : public TKorvelException {
public:
    explicit EComandoNaoReconhecido(const std::string& pComando);
    const std::string& Comando() const noexcept { return FComando; }
    std::string ClassName() const override { return "EComandoNaoReconhecido"; }

private:
    std::string FComando;
};

// An EXECUTE or ROLLBACK whose last line has no ";" at the end of the file.
class EComandoSemFim : public TKorvelException {
public:
    explicit EComandoSemFim(const std::string& pComando);
    const std::string& Comando() const noexcept { return FComando; }
    std::string ClassName() const override { return "EComandoSemFim"; }

private:
    std::string FComando;
};

// The statements of the lines, before any runs. A trailing text of no kind (blank lines, a comment)
// is dropped.
std::vector<TComandoSQL> SeparaComandos(const TStringList& pLinhas);

struct TAcoesComandos {
    std::function<void(const std::string&)> Consulta;
    std::function<void(const std::string&)> Chamada;
    std::function<void()> Rollback;
};

// Starts a transaction unless one is open, hands each statement to its action and commits when a
// transaction is still open at the end. A failure leaves the transaction to the caller.
void ExecutaComandosSQL(const std::vector<TComandoSQL>& pComandos, TDbConnection& pConn, const TAcoesComandos& pAcoes);

// The rows of an open query as the answer table: date and date-time columns as texts of 20, text
// columns as wide as their longest value (at least 1), other columns with their type. Walks the rows.
std::unique_ptr<TMemTable> TabelaDoResultado(TDbQuery& pQuery);

// A value of the result that could not be read (the writing of the file failed for another reason).
class ELeituraResultado : public TKorvelException {
public:
    explicit ELeituraResultado(const std::string& pMensagem);
    std::string ClassName() const override { return "ELeituraResultado"; }
};

// The same answer table saved as TMemTable::SaveToXML saves it, written row by row as the rows are read,
// without holding the table. Returns the number of rows. A value that cannot be read raises
// ELeituraResultado; a file that cannot be written raises as SaveToXML does.
int SalvaResultadoXML(TDbQuery& pQuery, const std::string& pArquivo, TMemTable::TCelulaLimpa* pPrimeiraLimpa);
