#pragma once

#include "platform/dfe/CFeKinds.h"
#include "platform/dfe/NFeKinds.h"
#include "platform/rtl/Currency.h"

#include <string>
#include <vector>

// What the application fills in a CF-e SAT of sale: the groups and fields of the published input layout,
// with the few the device computes itself that the application still sets (vICMS, vPIS, vCFe, ...).

struct TCFeInfCFe {
    Currency versaoDadosEnt = Currency::FromRaw(700); // 0.07
};

struct TCFeIdeEntrada {
    std::string CNPJ; // the software house's
    std::string signAC;
    int numeroCaixa = 0;
};

struct TCFeEmit {
    std::string CNPJ, IE, IM;
    TpcnRegTrib cRegTrib = TpcnRegTrib::RTSimplesNacional;
    TpcnRegTribISSQN cRegTribISSQN = TpcnRegTribISSQN::RTISSNenhum;
    TpcnindRatISSQN indRatISSQN = TpcnindRatISSQN::irNao;
};

// CNPJCPF: 14 digits are a CNPJ, others a CPF; empty, no buyer.
struct TCFeDest {
    std::string CNPJCPF, xNome;
};

// Written only when a street is given.
struct TCFeEntrega {
    std::string xLgr, nro, xCpl, xBairro, xMun, UF;
};

struct TCFeProd {
    std::string cProd, cEAN, xProd, NCM, CFOP, uCom;
    Currency qCom;
    double vUnCom = 0;
    TpcnindRegra indRegra = TpcnindRegra::irArredondamento;
    Currency vDesc, vOutro, vRatDesc, vRatAcr;
};

// One of CST (regime normal) and CSOSN (Simples Nacional) is given, the other left empty.
struct TCFeICMS {
    TpcnOrigemMercadoria orig = TpcnOrigemMercadoria::oeNacional;
    TpcnCSTIcms CST = TpcnCSTIcms::cstVazio;
    TpcnCSOSNIcms CSOSN = TpcnCSOSNIcms::csosnVazio;
    Currency pICMS, vICMS;
};

// Rates as fractions (1.65 % is 0.0165); qBCProd and vAliqProd for a CST taxed by quantity.
struct TCFePIS {
    TpcnCstPis CST = TpcnCstPis::pis49;
    Currency vBC, pPIS, vPIS, qBCProd, vAliqProd;
};

struct TCFeCOFINS {
    TpcnCstCofins CST = TpcnCstCofins::cof49;
    Currency vBC, pCOFINS, vCOFINS, qBCProd, vAliqProd;
};

struct TCFeImposto {
    Currency vItem12741;
    TCFeICMS ICMS;
    TCFePIS PIS;
    TCFeCOFINS COFINS;
};

struct TCFeDet {
    int nItem = 0;
    TCFeProd Prod;
    TCFeImposto Imposto;
    std::string infAdProd;
};

struct TCFeDescAcrEntr {
    Currency vDescSubtot, vAcresSubtot;
};

struct TCFeTotal {
    Currency vCFe, vCFeLei12741;
    TCFeDescAcrEntr DescAcrEntr;
};

struct TCFeMP {
    TpcnCodigoMP cMP = TpcnCodigoMP::mpDinheiro;
    Currency vMP;
    int cAdmC = 0; // 0: none
};

struct TCFeInfAdic {
    std::string infCpl;
};

struct TCFeVenda {
    TCFeInfCFe infCFe;
    TCFeIdeEntrada ide;
    TCFeEmit Emit;
    TCFeDest Dest;
    TCFeEntrega Entrega;
    std::vector<TCFeDet> Det;
    TCFeTotal Total;
    std::vector<TCFeMP> Pagto;
    TCFeInfAdic InfAdic;
};

// What the application fills in a CF-e SAT of cancellation.
struct TCFeCancelamento {
    std::string ChaveCancelamento; // chCanc: "CFe" and the cancelled sale's access key
    TCFeIdeEntrada ide;
    TCFeDest Dest;
};
