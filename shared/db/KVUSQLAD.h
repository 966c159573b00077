#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

// A date without time of day, for the date overload of SetParam.
struct TDate : TDateTime {
    constexpr TDate() = default;
    constexpr explicit TDate(TDateTime d) : TDateTime(d.Val) {}
};

// Builds the text of one statement line by line and sets its parameters.
class TSqlAdd {
public:
    // Over a query; in list mode the lines wait in a list of the builder's own until MoveToQuery.
    TSqlAdd(TDbQuery* Query, bool pSQLInList);
    // Over a stored procedure: no lines, only parameters.
    TSqlAdd(TDbStoredProc* Query, const std::string& pStoredProcName);
    // Keeps a literal name from turning into the Boolean of the query constructor.
    TSqlAdd(TDbStoredProc* Query, const char* pStoredProcName) : TSqlAdd(Query, std::string(pStoredProcName)) {}
    TSqlAdd(const TSqlAdd&) = delete;
    TSqlAdd& operator=(const TSqlAdd&) = delete;

    static std::unique_ptr<TSqlAdd> CriaSqlAdd(TDbQuery* Query, bool pSQLInList);
    static std::unique_ptr<TSqlAdd> CriaSqlAdd(TDbStoredProc* Query, const std::string& pStoredProcName);
    static std::unique_ptr<TSqlAdd> CriaSqlAdd(TDbStoredProc* Query, const char* pStoredProcName) {
        return CriaSqlAdd(Query, std::string(pStoredProcName));
    }

    void Add(const std::string& Expressao);
    void Add(const std::string& Expressao, bool Inserir);
    // Formatted through Format only when Inserir is true.
    void Add(const std::string& Expressao, bool Inserir, std::initializer_list<FormatArg> Args);

    void MoveToQuery();
    void ClearSQL();
    void Clipbrd(bool Mensagem = false);

    void NewParamStringIn(const std::string& pNome);
    void NewParamStringOut(const std::string& pNome);
    void NewParamIntegerIn(const std::string& pNome);
    void NewParamIntegerOut(const std::string& pNome);
    void NewParamFloatIn(const std::string& pNome);
    void NewParamFloatOut(const std::string& pNome);
    void NewParamCurrencyIn(const std::string& pNome);
    void NewParamCurrencyOut(const std::string& pNome);
    void NewParamBooleanIn(const std::string& pNome);
    void NewParamBooleanOut(const std::string& pNome);
    void NewParamDateIn(const std::string& pNome);
    void NewParamDateOut(const std::string& pNome);
    void NewParamDateTimeIn(const std::string& pNome);
    void NewParamDateTimeOut(const std::string& pNome);

    // A name the statement lacks is skipped. Texts: empty is NULL. Numbers and dates: NULL when
    // pAnulaZero and the value is zero (a double rounded to 4 decimals).
    void SetParam(const std::string& pFieldName, const std::string& pValor);
    void SetParam(const std::string& pFieldName, const char* pValor);
    void SetParam(const std::string& pFieldName, int pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, long pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, long long pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, Currency pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, double pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, TDateTime pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, TDate pValor, bool pAnulaZero = false);
    void SetParam(const std::string& pFieldName, bool pValor);
    // Binary large object with the whole content of the stream.
    void SetParam(const std::string& pFieldName, const TMemoryStream& pValor);
    // Dispatches on the variant's type; other types (empty, null, double) leave the parameter untouched.
    void SetParam(const std::string& pFieldName, const Variant& pValor, bool pAnulaZero = false);

    void ClearValueParam();

    // While one lives, the builder's SetParam calls find parameters in the statement as it stood when the run
    // began, without reading its text again for each one: for the many values of one statement whose text does
    // not change meanwhile.
    class TParamRun {
    public:
        explicit TParamRun(TSqlAdd& pSqlAdd);
        ~TParamRun();
        TParamRun(const TParamRun&) = delete;
        TParamRun& operator=(const TParamRun&) = delete;

    private:
        TSqlAdd& FSqlAdd;
        TDbParams* FAnterior;
    };

private:
    TStringList* Lines();
    void DenyProc() const;
    TDbParam* Param(const std::string& pNome);
    void NewParam(const std::string& pNome, TFieldType t, TParamType d);

    TDbQuery* FQuery;
    bool FIsProc;
    bool FSQLInList = false;
    std::unique_ptr<TStringList> FSQLList;
    // The parameters of a TParamRun under way, else null.
    TDbParams* FParamRun = nullptr;
};

// Process-wide database kind of the dialect routines: 0 Oracle, 1 PostgreSQL; 0 at load.
void SetTipoBancoSQL(int pTipo);
int GetTipoBancoSQL();

std::string SqlExpressaoBanco(const std::string& pExpressao);
std::string SqlTipoNumerico();
// PostgreSQL: a new temporary sequence for SqlRownum and its number; 0 on other kinds.
// The forms with pTipoBanco serve callers that keep their own kind; the others use GetTipoBancoSQL().
int CriaSequenciaRownum(int pTipoBanco, TDbConnection& pConn);
std::string SqlRownum(int pTipoBanco, int n);
void RemoveSequenciaRownum(int pTipoBanco, int n, TDbConnection& pConn);
int CriaSequenciaRownum(TDbConnection& pConn);
std::string SqlRownum(int n);
void RemoveSequenciaRownum(int n, TDbConnection& pConn);
