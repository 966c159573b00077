#pragma once

#include "fiscal/dataaccess/KVUColunasConsulta.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUOrcamentoItem.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <span>
#include <string>

// What the units of TOrcamentoDAO share: row-to-record tables and the statement pieces.
namespace orcamentodao {

// One entry of a row-to-record table: the columns it reads (as the stored layout names them) and how.
template <class T> struct TColunaRegistro {
    const char* Colunas;
    void (*Le)(T&, const TColunasConsulta&);
};

template <class T, size_t N>
void LeColunas(T& pRegistro, const TColunasConsulta& pQuery, const TColunaRegistro<T> (&pMapa)[N]) {
    for (const auto& entrada : pMapa)
        entrada.Le(pRegistro, pQuery);
}

// A query of the connection built by pMonta on a builder in list mode (pMonta moves the lines to the query
// before it binds), then opened; pPrepara plans the text once per session. Freed by the caller's pointer.
template <class F>
std::unique_ptr<TDbQuery> AbreConsulta(TConexaoLojaneBancoDAO* pDB, F&& pMonta, bool pPrepara = false) {
    auto q = pDB->NewQuery();
    {
        TSqlAdd sql(q.get(), true);
        pMonta(sql);
    }
    q->SetAutoPrepare(pPrepara);
    q->Open();
    return q;
}

// The lines of a statement text, collected as the builder collects them.
struct TLinhasSQL {
    std::string Texto;
    void Add(const std::string& pLinha) {
        Texto += pLinha;
        Texto += '\n';
    }
    void Add(const std::string& pLinha, bool pInserir) {
        if (pInserir)
            Add(pLinha);
    }
};

// A query opened again and again with one text: its fields, and the column look-ups over them, are made once.
class TConsultaReusada {
public:
    // Opens pTexto (a text that outlives this object) with the parameters pAtribui sets; nullptr when no row comes.
    template <class F>
    const TColunasConsulta* Abre(TConexaoLojaneBancoDAO* pDB, const std::string& pTexto, F&& pAtribui) {
        if (!FQuery || FTexto != &pTexto) {
            FColunas.reset();
            FSql.reset();
            FQuery = pDB->NewQuery();
            FSql = std::make_unique<TSqlAdd>(FQuery.get(), true);
            FSql->Add(pTexto);
            FSql->MoveToQuery();
            FTexto = &pTexto;
            // The same text runs once per DAV of a fiscal file: planned once per connection.
            FQuery->SetAutoPrepare(true);
        }
        FQuery->Close();
        pAtribui(*FSql);
        FQuery->Open();
        if (FQuery->IsEmpty())
            return nullptr;
        if (!FColunas || !FColunas->Atual())
            FColunas = std::make_unique<TColunasConsulta>(*FQuery);
        return FColunas.get();
    }

private:
    const std::string* FTexto = nullptr; // the text the query holds, one of the callers' static texts
    std::unique_ptr<TDbQuery> FQuery;
    std::unique_ptr<TSqlAdd> FSql;              // the builder that binds FQuery's parameters
    std::unique_ptr<TColunasConsulta> FColunas; // over FQuery's fields: freed first
};

// How one parameter of a row binding is sent. Texts go untyped, so that the server turns them into their
// column's type as the back office's own statements do (an empty text is NULL); T/F flags are texts; integers
// and currencies keep zero; dates and date-times send NULL for the zero date.
enum class TFormaParametro { Texto, Inteiro, Inteiro64, Valor, Data, DataHora };

// The value a binding row gives: NULL, or the member its form reads.
struct TValorParametro {
    bool Nulo = true;
    std::string Texto;
    long long Inteiro = 0;
    Currency Valor;
    TDateTime Data;
};

inline TValorParametro Nulo() {
    return {};
}
inline TValorParametro Txt(const std::string& v) {
    TValorParametro r;
    r.Nulo = false;
    r.Texto = v;
    return r;
}
inline TValorParametro TF(bool v) {
    return Txt(v ? "T" : "F");
}
inline TValorParametro Num(long long v) {
    TValorParametro r;
    r.Nulo = false;
    r.Inteiro = v;
    return r;
}
inline TValorParametro Vlr(Currency v) {
    TValorParametro r;
    r.Nulo = false;
    r.Valor = v;
    return r;
}
inline TValorParametro Dat(TDateTime v) {
    TValorParametro r;
    r.Nulo = false;
    r.Data = v;
    return r;
}

// One row of a table's binding: the parameter, its form and the record's value.
template <class T> struct TParametroRegistro {
    const char* Nome;
    TFormaParametro Forma;
    TValorParametro (*Valor)(T&);
};

void AtribuiParametro(TDbParam& pParam, TFormaParametro pForma, const TValorParametro& pValor);

// Every parameter of the table that the statement names; the others are skipped.
template <class T, size_t N>
void AtribuiParametros(TDbQuery& pQuery, T& pRegistro, const TParametroRegistro<T> (&pTabela)[N]) {
    for (const auto& p : pTabela)
        if (TDbParam* param = pQuery.FindParam(p.Nome))
            AtribuiParametro(*param, p.Forma, p.Valor(pRegistro));
}

// "(C1, C2, ...) VALUES (:c1, :c2, ...)" of the columns, parameters in lower case.
std::string ColunasValoresSQL(std::span<const char* const> pColunas);
// "C1 = :c1, C2 = :c2, ..." of the columns.
std::string AtribuicoesSQL(std::span<const char* const> pColunas);

// "A.C1, A.C2, ..." of the columns.
std::string ListaSQL(const std::string& pAlias, std::span<const char* const> pColunas);

// The header state of a stored DAV, with the screen's and the sale link's own codes.
TEnumSituacaoOrc SituacaoOrcLida(const TDbField& f);

// The item columns both item readings map alike.
void LeItemComum(TOrcamentoItem& pItem, const TColunasConsulta& pQuery);
// The origin item, only when the row names one.
void LeOrigemInformada(TOrcamentoItem& pItem, const TColunasConsulta& pQuery);

} // namespace orcamentodao

struct TConsultasReusadas {
    orcamentodao::TConsultaReusada Itens;
    orcamentodao::TConsultaReusada Alteracoes;
};
