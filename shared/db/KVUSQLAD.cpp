/*
 * Collects SQL lines and parameter values for a query or stored procedure, and supplies SQL
 * fragments in the dialect of the bank kind set for the process. Lines go straight into the query
 * or, in list mode, into a separate list that reaches it through MoveToQuery. Parameters are
 * looked up in the query and not in that list, so values are set after the move. For a stored
 * procedure, adding or moving lines throws. Without a component the calls do nothing, and a
 * parameter name that is not found is passed over.
 */
#include "shared/db/KVUSQLAD.h"

#include "shared/base/KVUFuncoes.h"

#include <atomic>

namespace {

const char* const kMetodoNaoPermitido = "Método não permitido para TUniStoredProc.";

// Sets the data type, then NULL or the value.
template <class F> void SetOrNull(TDbParam* p, TFieldType type, bool null, F set) {
    if (!p)
        return;
    // The type is set before Clear as well, so a NULL still carries the type of its column.
    p->SetDataType(type);
    if (null)
        p->Clear();
    else
        set(*p);
}

std::atomic<int>& TipoBanco() {
    // Shared by the whole process; 0 is Oracle and holds until SetTipoBancoSQL is called.
    static std::atomic<int> kind{0};
    return kind;
}

} // namespace

// The query's earlier text is dropped in both modes, so construction starts a new statement.
TSqlAdd::TSqlAdd(TDbQuery* Query, bool pSQLInList) : FQuery(Query), FIsProc(false), FSQLInList(pSQLInList) {
    if (FSQLInList)
        FSQLList = std::make_unique<TStringList>();
    if (FQuery)
        FQuery->SQL().Clear();
}

// The procedure is kept in the same pointer as a query, which lets the parameter methods serve
// both; FIsProc tells them apart.
TSqlAdd::TSqlAdd(TDbStoredProc* Query, const std::string& pStoredProcName) : FQuery(Query), FIsProc(true) {
    if (Query) {
        Query->SQL().Clear();
        Query->SetStoredProcName(pStoredProcName);
    }
}

std::unique_ptr<TSqlAdd> TSqlAdd::CriaSqlAdd(TDbQuery* Query, bool pSQLInList) {
    return std::make_unique<TSqlAdd>(Query, pSQLInList);
}

std::unique_ptr<TSqlAdd> TSqlAdd::CriaSqlAdd(TDbStoredProc* Query, const std::string& pStoredProcName) {
    return std::make_unique<TSqlAdd>(Query, pStoredProcName);
}

void TSqlAdd::DenyProc() const {
    if (FIsProc)
        throw Exception(kMetodoNaoPermitido);
}

TStringList* TSqlAdd::Lines() {
    // Checked before the null test, so a stored procedure throws even when the pointer is null.
    DenyProc();
    if (!FQuery)
        return nullptr;
    return FSQLInList ? FSQLList.get() : &FQuery->SQL();
}

void TSqlAdd::Add(const std::string& Expressao) {
    if (TStringList* l = Lines())
        l->Add(Expressao);
}

void TSqlAdd::Add(const std::string& Expressao, bool Inserir) {
    if (Inserir)
        Add(Expressao);
}

void TSqlAdd::Add(const std::string& Expressao, bool Inserir, std::initializer_list<FormatArg> Args) {
    // The format is applied just when the line is wanted, so a mismatch between text and arguments
    // goes unnoticed while Inserir is false.
    if (Inserir)
        Add(FormatArgs(Expressao, Args.begin(), static_cast<int>(Args.size())));
}

void TSqlAdd::MoveToQuery() {
    DenyProc();
    // Out of list mode the lines are in the query already.
    if (!FQuery || !FSQLInList)
        return;
    // The query ends with exactly the lines of the list. The list itself is kept, so more lines
    // can be added and moved again.
    FQuery->SQL().Clear();
    FQuery->SQL().AddStrings(*FSQLList);
}

void TSqlAdd::ClearSQL() {
    // In list mode both copies are emptied, so the query does not keep text moved earlier. Unlike
    // Add, this is allowed for a stored procedure.
    if (FSQLInList)
        FSQLList->Clear();
    if (FQuery)
        FQuery->SQL().Clear();
}

void TSqlAdd::Clipbrd(bool) {
    DenyProc();
}

// Declares a parameter by hand with its type and direction. The methods below fix those two, In
// for values sent and Out for values returned.
void TSqlAdd::NewParam(const std::string& pNome, TFieldType t, TParamType d) {
    if (FQuery)
        FQuery->Params().CreateParam(t, pNome, d);
}

void TSqlAdd::NewParamStringIn(const std::string& pNome) {
    NewParam(pNome, ftString, ptInput);
}
void TSqlAdd::NewParamStringOut(const std::string& pNome) {
    NewParam(pNome, ftString, ptOutput);
}
void TSqlAdd::NewParamIntegerIn(const std::string& pNome) {
    NewParam(pNome, ftInteger, ptInput);
}
void TSqlAdd::NewParamIntegerOut(const std::string& pNome) {
    NewParam(pNome, ftInteger, ptOutput);
}
void TSqlAdd::NewParamFloatIn(const std::string& pNome) {
    NewParam(pNome, ftFloat, ptInput);
}
void TSqlAdd::NewParamFloatOut(const std::string& pNome) {
    NewParam(pNome, ftFloat, ptOutput);
}
void TSqlAdd::NewParamCurrencyIn(const std::string& pNome) {
    NewParam(pNome, ftCurrency, ptInput);
}
void TSqlAdd::NewParamCurrencyOut(const std::string& pNome) {
    NewParam(pNome, ftCurrency, ptOutput);
}
void TSqlAdd::NewParamBooleanIn(const std::string& pNome) {
    NewParam(pNome, ftBoolean, ptInput);
}
void TSqlAdd::NewParamBooleanOut(const std::string& pNome) {
    NewParam(pNome, ftBoolean, ptOutput);
}
void TSqlAdd::NewParamDateIn(const std::string& pNome) {
    NewParam(pNome, ftDate, ptInput);
}
void TSqlAdd::NewParamDateOut(const std::string& pNome) {
    NewParam(pNome, ftDate, ptOutput);
}
void TSqlAdd::NewParamDateTimeIn(const std::string& pNome) {
    NewParam(pNome, ftDateTime, ptInput);
}
void TSqlAdd::NewParamDateTimeOut(const std::string& pNome) {
    NewParam(pNome, ftDateTime, ptOutput);
}

TDbParam* TSqlAdd::Param(const std::string& pNome) {
    // During a run the names are looked up in the parameter list taken at its start, without
    // asking the query again.
    if (FParamRun)
        return FParamRun->FindParam(pNome);
    return FQuery ? FQuery->FindParam(pNome) : nullptr;
}

// Remembers the run that was active before, so runs may be nested: the inner one gives back the
// outer one's list when it ends. The object must not outlive its TSqlAdd, which the destructor
// writes to.
TSqlAdd::TParamRun::TParamRun(TSqlAdd& pSqlAdd) : FSqlAdd(pSqlAdd), FAnterior(pSqlAdd.FParamRun) {
    if (FSqlAdd.FQuery)
        FSqlAdd.FParamRun = &FSqlAdd.FQuery->Params();
}

TSqlAdd::TParamRun::~TParamRun() {
    FSqlAdd.FParamRun = FAnterior;
}

void TSqlAdd::SetParam(const std::string& pFieldName, const std::string& pValor) {
    // An empty text is stored as NULL; there is no switch to keep it as an empty string.
    SetOrNull(Param(pFieldName), ftString, pValor.empty(), [&](TDbParam& p) { p.SetAsString(pValor); });
}

// Needed for string literals: without it a const char* would convert to bool before std::string,
// and the boolean overload would be chosen. A null pointer counts as empty and so becomes NULL.
void TSqlAdd::SetParam(const std::string& pFieldName, const char* pValor) {
    SetParam(pFieldName, std::string(pValor ? pValor : ""));
}

// With pAnulaZero a 0 is stored as NULL, for instance for an optional key; without it the 0 itself
// is written.
void TSqlAdd::SetParam(const std::string& pFieldName, int pValor, bool pAnulaZero) {
    SetOrNull(Param(pFieldName), ftInteger, pAnulaZero && pValor == 0, [&](TDbParam& p) { p.SetAsInteger(pValor); });
}

// Keeps a long argument from being ambiguous between the int, long long and double overloads. It
// is sent as ftLargeint whatever the width of long.
void TSqlAdd::SetParam(const std::string& pFieldName, long pValor, bool pAnulaZero) {
    SetParam(pFieldName, static_cast<long long>(pValor), pAnulaZero);
}

void TSqlAdd::SetParam(const std::string& pFieldName, long long pValor, bool pAnulaZero) {
    SetOrNull(Param(pFieldName), ftLargeint, pAnulaZero && pValor == 0, [&](TDbParam& p) { p.SetAsLargeInt(pValor); });
}

void TSqlAdd::SetParam(const std::string& pFieldName, Currency pValor, bool pAnulaZero) {
    SetOrNull(Param(pFieldName), ftCurrency, pAnulaZero && pValor == Currency(),
              [&](TDbParam& p) { p.SetAsCurrency(pValor); });
}

void TSqlAdd::SetParam(const std::string& pFieldName, double pValor, bool pAnulaZero) {
    // The zero test looks at four decimals: 0.00004 rounds to 0 and becomes NULL. A value that is
    // kept is written unrounded.
    SetOrNull(Param(pFieldName), ftFloat, pAnulaZero && ArredondaValor(pValor, 4) == 0,
              [&](TDbParam& p) { p.SetAsFloat(pValor); });
}

void TSqlAdd::SetParam(const std::string& pFieldName, TDateTime pValor, bool pAnulaZero) {
    // Zero is the empty date; a time alone, such as 0.5 for noon, is not zero and is kept.
    SetOrNull(Param(pFieldName), ftDateTime, pAnulaZero && pValor.Val == 0,
              [&](TDbParam& p) { p.SetAsDateTime(pValor); });
}

void TSqlAdd::SetParam(const std::string& pFieldName, TDate pValor, bool pAnulaZero) {
    SetOrNull(Param(pFieldName), ftDate, pAnulaZero && pValor.Val == 0, [&](TDbParam& p) { p.SetAsDate(pValor); });
}

void TSqlAdd::SetParam(const std::string& pFieldName, bool pValor) {
    // There is no NULL form here: false is written as false.
    if (TDbParam* p = Param(pFieldName))
        p->SetAsBoolean(pValor);
}

void TSqlAdd::SetParam(const std::string& pFieldName, const TMemoryStream& pValor) {
    if (TDbParam* p = Param(pFieldName))
        p->SetAsBlob(pValor.Bytes());
}

void TSqlAdd::SetParam(const std::string& pFieldName, const Variant& pValor, bool pAnulaZero) {
    // The variant's type picks the overload, and with it the parameter type and the NULL rule. A
    // date goes in as date and time, and an empty string becomes NULL whatever pAnulaZero says.
    switch (pValor.VarType()) {
    case varInteger:
        SetParam(pFieldName, pValor.AsInteger(), pAnulaZero);
        break;
    case varCurrency:
        SetParam(pFieldName, pValor.AsCurrency(), pAnulaZero);
        break;
    case varDate:
        SetParam(pFieldName, pValor.AsDateTime(), pAnulaZero);
        break;
    case varBoolean:
        SetParam(pFieldName, pValor.AsBoolean());
        break;
    case varInt64:
        SetParam(pFieldName, static_cast<long long>(pValor.AsInt64()), pAnulaZero);
        break;
    case varString:
        SetParam(pFieldName, pValor.AsString());
        break;
    default:
        // Empty, null and floating variants leave the parameter as it is.
        break;
    }
}

void TSqlAdd::ClearValueParam() {
    if (!FQuery)
        return;
    // The parameters stay and lose just their values, so the same statement can be filled again.
    TDbParams& params = FQuery->Params();
    for (int i = 0; i < params.Count(); ++i)
        params[i].Clear();
}

void SetTipoBancoSQL(int pTipo) {
    // Relaxed order is enough because the number stands alone and no other data is handed over
    // with it.
    TipoBanco().store(pTipo, std::memory_order_relaxed);
}

int GetTipoBancoSQL() {
    return TipoBanco().load(std::memory_order_relaxed);
}

std::string SqlExpressaoBanco(const std::string& pExpressao) {
    // Oracle evaluates the expression in an anonymous block, where a result over 254 bytes is an
    // error, while PostgreSQL selects it: "now()" becomes "select now();". Other kinds give an
    // empty text.
    switch (GetTipoBancoSQL()) {
    case 0:
        return "DECLARE v varchar2(254); BEGIN v:= " + pExpressao + "; END;";
    case 1:
        return "select " + pExpressao + ";";
    default:
        return "";
    }
}

std::string SqlTipoNumerico() {
    switch (GetTipoBancoSQL()) {
    case 0:
        return "NUMBER";
    case 1:
        return "NUMERIC";
    default:
        return "";
    }
}

int CriaSequenciaRownum(int pTipoBanco, TDbConnection& pConn) {
    if (pTipoBanco != 1)
        return 0;
    // The number comes from a sequence in the database, so sessions get different ones. With 7 the
    // temporary sequence is SQROWNUMTEMP7, and the caller passes that 7 on to SqlRownum and
    // RemoveSequenciaRownum. For other kinds the result is 0 and the database is not touched.
    TDbQuery q(&pConn);
    q.SQL().Add("SELECT NextVal('sqrownum') as SEQUEN");
    q.Open();
    const int n = q.FieldByName("SEQUEN").AsInteger();
    const std::string create =
        "CREATE TEMPORARY SEQUENCE SQROWNUMTEMP" + std::to_string(n) + " INCREMENT 1 MINVALUE 1 CYCLE ;";
    try {
        pConn.ExecSQL(create);
    } catch (const EDbError&) {
        // A sequence of that name is left in this session: drop it and try once more.
        RemoveSequenciaRownum(pTipoBanco, n, pConn);
        // A second failure is not caught and reaches the caller, as does a failed drop.
        pConn.ExecSQL(create);
    }
    return n;
}

std::string SqlRownum(int pTipoBanco, int n) {
    switch (pTipoBanco) {
    case 0:
        return "ROWNUM";
    case 1:
        // Lower case matches the sequence created above, because PostgreSQL folds unquoted names.
        // Oracle's ROWNUM needs no sequence, so n is ignored there.
        return "nextval('sqrownumtemp" + std::to_string(n) + "')";
    default:
        return "";
    }
}

void RemoveSequenciaRownum(int pTipoBanco, int n, TDbConnection& pConn) {
    if (pTipoBanco == 1)
        pConn.ExecSQL("DROP SEQUENCE SQROWNUMTEMP" + std::to_string(n) + ";");
}

// The forms without a kind read the process-wide one at the time of the call. It must stay the
// same from creation to removal, or the removal does nothing and the sequence lasts until the
// session ends.
int CriaSequenciaRownum(TDbConnection& pConn) {
    return CriaSequenciaRownum(GetTipoBancoSQL(), pConn);
}

std::string SqlRownum(int n) {
    return SqlRownum(GetTipoBancoSQL(), n);
}

void RemoveSequenciaRownum(int n, TDbConnection& pConn) {
    RemoveSequenciaRownum(GetTipoBancoSQL(), n, pConn);
}
