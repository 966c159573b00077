/*
 * Holds the data of issued documents as a two-level tree: each TRegistroJ1 contains the list of
 * its TRegistroJ2 items. The records only carry values; no field is computed from another, so the
 * caller fills in totals, discounts and surcharges.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// Item of a fiscal document.
class TRegistroJ2 {
public:
    std::string CNPJ; // not written: the line takes the parent's
    TDateTime DATA_EMISSAO;
    std::string NUMERO_ITEM;
    std::string CODIGO_PRODUTO;
    std::string DESCRICAO;
    Currency QUANTIDADE;
    std::string UNIDADE;
    Currency VALOR_UNITARIO;
    Currency DESCONTO_ITEM;
    Currency ACRESCIMO_ITEM;
    Currency VALOR_LIQUIDO;
    std::string TOTALIZADOR_PARCIAL;
    std::string CASAS_DECIMAIS_QTDE;
    std::string CASAS_DECIMAIS_VAL_UNIT;
    // NUMERO_NOTA, SERIE_NOTA, CHAVE_NF and TIPO_DOC are written from the item itself, not from
    // its J1, so set them in both.
    std::string NUMERO_NOTA;
    std::string SERIE_NOTA;
    std::string CHAVE_NF;
    std::string TIPO_DOC;
    bool RegistroValido = true;
};

using TRegistroJ2List = TRegistroList<TRegistroJ2>;

// Fiscal document issued, with its items.
class TRegistroJ1 {
public:
    std::string CNPJ;
    TDateTime DATA_EMISSAO;
    Currency SUBTOTAL;
    Currency DESC_SUBTOTAL;
    std::string INDICADOR_DESC;
    Currency ACRES_SUBTOTAL;
    std::string INDICADOR_ACRES;
    Currency VALOR_LIQUIDO;
    std::string INDICADOR_CANC;
    Currency VAL_CANC_ACRES;
    std::string ORDEM_APLIC_DES_ACRES;
    std::string NOME_CLIENTE;
    std::string CPFCNPJ_CLIENTE;
    std::string NUMERO_NOTA;
    std::string SERIE_NOTA;
    std::string CHAVE_NF;
    std::string TIPO_DOC;
    bool RegistroValido = true;
    // Held by value, so the items are destroyed with their document.
    TRegistroJ2List RegistroJ2;
};

using TRegistroJ1List = TRegistroList<TRegistroJ1>;
