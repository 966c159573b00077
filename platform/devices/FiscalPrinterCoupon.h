#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

// A tax rate as the printer lists it.
struct TFiscalPrinterRate {
    int Sequencia = 0;  // position in the printer's list, from 1
    std::string Indice; // the printer's code of the rate ("01")
    Currency Aliquota;  // percentage
    char Tipo = 'T';    // T ICMS, S ISS
    Currency Total;     // the day's total, once read
};

// A payment method as the printer lists it.
struct TFiscalPrinterPaymentMethod {
    std::string Indice; // the printer's code ("01")
    std::string Descricao;
    bool PermiteVinculado = false;
    Currency Total; // the day's total, once read
};

// One fuel pump of the coupon's footer: nozzle, opening and closing meter readings.
struct TFiscalPrinterPump {
    int Bico = 0;
    Currency EI;
    Currency EF;
    bool Automatico = false;
};

struct TFiscalPrinterFooterTax {
    std::string Fonte;
    std::string Chave;
    bool ModoCompacto = false;
    Currency ValorAproximadoFederal;
    Currency ValorAproximadoEstadual;
    Currency ValorAproximadoMunicipal;
};

struct TFiscalPrinterFooterDF {
    bool Imprimir = false;
    bool ProgramaDeCredito = false;
};

// The footer of the next coupon to close: set field by field between calls, printed at the closing
// and emptied once a coupon is closed or cancelled.
struct TFiscalPrinterFooter {
    std::string MD5;
    std::string Dav;
    std::string DavOs;
    std::string PreVenda;
    std::string NF;
    bool ParaibaLegal = false;
    bool CupomMania = false;
    bool MinasLegal = false;
    TFiscalPrinterFooterDF NotaLegalDF;
    TFiscalPrinterFooterTax Imposto;
    std::vector<TFiscalPrinterPump> PostoCombustivel;
    std::string Placa;
    std::string QtdeKM;
};

// One item as the component hands it to the printer.
struct TFiscalPrinterSale {
    std::string Codigo;
    std::string Descricao;
    std::string AliquotaECF; // "T01", "FF", ...
    Currency Qtd;
    Currency ValorUnitario;
    Currency ValorDescontoAcrescimo;
    std::string Unidade;
    std::string TipoDescontoAcrescimo; // "$" amount, "%" percentage
    std::string DescontoAcrescimo;     // "D" discount, "A" increase
    int CodDepartamento = -1;          // -1: none
};

// A range of the fiscal memory or of the MFD: dates, or counters (COO or reduction numbers).
enum TFiscalPrinterRangeKind { rgDatas, rgCOO, rgCRZ };
struct TFiscalPrinterRange {
    TFiscalPrinterRangeKind Tipo = rgDatas;
    TDateTime DataInicial;
    TDateTime DataFinal;
    int Inicial = 0;
    int Final = 0;
};

// What a text download of the MFD is made for.
enum TFiscalPrinterFinality { finMF, finMFD, finTDM, finRZ, finRFD };
// Counters of a range of the MFD.
enum TFiscalPrinterCounter { tpcCOO, tpcCRZ };
// Document kinds of a download; every download here takes them all.
enum TFiscalPrinterDocuments { docTodos };
// The files the printer writes from its memories.
enum TFiscalPrinterFileKind { arqMFDBinario, arqMFBinario, arqMFDTexto, arqEspelhoMFD, arqCotepeMF, arqCotepeMFD };
