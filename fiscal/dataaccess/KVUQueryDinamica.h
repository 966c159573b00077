#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

class TSqlAdd;

// A named value of a stored SQL text; its key is its name.
class TParametroQuery : public TKorvelObject {
public:
    explicit TParametroQuery(const std::string& pNome, Variant pValor = Variant())
        : TKorvelObject(pNome), Nome(pNome), Valor(std::move(pValor)) {}

    std::string Nome;
    Variant Valor;
};

using TListaParametroQuery = TKorvelList<TParametroQuery>;

// A stored SQL text prepared with the caller's values (always texts), typed by the prefix of each name:
// optional blocks ("/*<opcional>*/ ... /*</opcional>*/") whose parameters are missing are dropped, a missing
// parameter outside them is refused, "set_" lists are written into the text and the rest stay to be bound.
class TQueryDinamica {
public:
    TQueryDinamica(int pTipo, const std::string& pTitulo, const std::string& pQueryOriginal,
                   const TListaParametroQuery* pParametros);

    std::string Titulo;
    int Tipo = 0;
    std::string QueryOriginal;
    TListaParametroQuery Parametros;
    TStringList Opcionais;
    TStringList Variaveis;
    std::string QueryConvertida;
    TFormatSettings FormatSettings;

    // Binds every remaining parameter by name; names the statement lacks are skipped.
    void AtribuiParametros(TSqlAdd& pSql) const;

private:
    std::string ValidaQuery(const TListaParametroQuery* pParametros);
    void CarregaOpcionais();
    void MontaParametros(const std::string& pQueryValidada, const TListaParametroQuery* pParametros);
    void Converte(const std::string& pQueryValidada);
    Variant ValorTipado(const std::string& pNome, const std::string& pTexto) const;
};
