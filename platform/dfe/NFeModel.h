/*
 * Describes a note to be written as a tree of plain structs rooted at TNFe, which
 * TNotasFiscais::Add hands to GerarXMLNFe. The structs hold data only: nothing here checks, totals
 * or cross-checks the fields, so whoever fills them keeps flags, groups and sums in step. The
 * namespace separates this TNFe from the global one in NFeNote.h, which holds what is read back
 * from a finished XML. Several defaults are real layout codes, so a field left alone still states
 * something about the note.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

// The NF-e and NFC-e as they are written (layouts 3.10 and 4.00). Codes are the layout's texts; an empty text
// or a zero date is an element left out where the layout allows it. Groups that the layout writes only with
// content carry their own "present" flag.
namespace nfe {

struct TRefNF {
    int cUF = 0;
    std::string AAMM;
    std::string CNPJ;
    int mod = 1;
    int serie = 0;
    int nNF = 0;
};

struct TRefECF {
    std::string mod; // "2B", "2C", "2D"
    std::string nECF;
    std::string nCOO;
};

// One reference to an earlier document, held as a key in refNFe, as a paper note or as a coupon.
// The two flags select the groups; filling refNF or refECF without setting its flag leaves the
// group marked absent.
struct TNFref {
    std::string refNFe;
    bool TemRefNF = false;
    TRefNF refNF;
    bool TemRefECF = false;
    TRefECF refECF;
};

struct TIde {
    int cUF = 0;
    // Held as a number, so leading zeros are not kept here: 00001234 is 1234. The struct read back
    // from XML keeps cNF as text instead.
    int cNF = 0;
    std::string natOp;
    std::string indPag; // 3.10 only; empty: not written
    int mod = 55;
    int serie = 0;
    int nNF = 0;
    TDateTime dhEmi;
    TDateTime dhSaiEnt;
    int tpNF = 1;
    int idDest = 1;
    int cMunFG = 0;
    int tpImp = 1;
    // The value 9 together with mod 65 makes Add generate the XML twice, because the QR code then
    // needs the digest of infNFe.
    int tpEmis = 1;
    // Starts at 2, and Add takes the production addresses only for 1, so a note for production has
    // to set this explicitly.
    int tpAmb = 2;
    int finNFe = 1;
    int indFinal = 0;
    int indPres = 1;
    // Uses -1 for "not written" because 0 is itself a code of this tag and could not double as the
    // absent mark.
    int indIntermed = -1; // 4.00 only; -1: not written
    int procEmi = 0;
    std::string verProc = "1.0";
    TDateTime dhCont;
    std::string xJust;
    std::vector<TNFref> NFref;
};

struct TEndereco {
    std::string xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    std::string xMun, UF;
    // A number, so a postal code such as 01310100 is held as 1310100 and its leading zero has to
    // be put back when it is written.
    int CEP = 0;
    int cPais = 0;
    std::string xPais, fone;
};

struct TEmit {
    std::string CNPJCPF;
    std::string xNome, xFant;
    TEndereco enderEmit;
    std::string IE, IM, CNAE;
    std::string CRT = "3";
};

struct TDest {
    std::string CNPJCPF;
    std::string idEstrangeiro;
    bool Estrangeiro = false;
    std::string xNome;
    // Starts true, unlike most of the presence flags here, so a recipient without an address must
    // clear it.
    bool TemEndereco = true;
    TEndereco enderDest;
    int indIEDest = 9;
    std::string IE, ISUF, IM, email;
};

// Delivery place (entrega).
struct TLocal {
    std::string CNPJCPF, xNome;
    TEndereco Endereco;
    std::string IE;
};

struct TComb {
    int cProdANP = 0;
    std::string descANP;
    std::string UFcons;
};

struct TAdi {
    int nAdicao = 0;
    int nSeqAdi = 0;
    std::string cFabricante;
    Currency vDescDI;
    std::string nDraw;
};

struct TDI {
    std::string nDI;
    TDateTime dDI;
    std::string xLocDesemb, UFDesemb;
    TDateTime dDesemb;
    int tpViaTransp = 1;
    Currency vAFRMM;
    int tpIntermedio = 1;
    std::string CNPJ, UFTerceiro, cExportador;
    std::vector<TAdi> adi;
};

struct TProd {
    std::string cProd, cEAN, xProd, NCM, CEST, cBenef, EXTIPI, CFOP, uCom;
    // Quantities and totals are Currency while the unit price is a double. vProd is a field of its
    // own and nothing here derives it, so the caller must round qCom times vUnCom and store the
    // result.
    Currency qCom;
    double vUnCom = 0;
    Currency vProd;
    std::string cEANTrib, uTrib;
    Currency qTrib;
    double vUnTrib = 0;
    Currency vFrete, vSeg, vDesc, vOutro;
    std::vector<TDI> DI;
    std::string xPed, nItemPed, nFCI;
    bool TemComb = false;
    TComb comb;
};

// One flat set of fields for all ICMS situations; which of them matter depends on the code in CST
// or CSOSN. Exactly one of these two should be filled, and since both start empty the caller has
// to choose one.
struct TICMS {
    std::string orig = "0";
    std::string CST;   // "00" ... "90"; empty with a CSOSN
    std::string CSOSN; // "101" ... "900"; empty with a CST
    std::string modBC = "3";
    Currency vBC, pRedBC, pICMS, vICMS;
    std::string modBCST = "4";
    Currency pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    Currency vBCFCP, pFCP, vFCP;
    Currency vBCFCPST, pFCPST, vFCPST;
    Currency vBCSTRet, pST, vICMSSubstituto, vICMSSTRet;
    Currency vBCFCPSTRet, pFCPSTRet, vFCPSTRet;
    Currency pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet;
    Currency pCredSN, vCredICMSSN;
    Currency vBCSTDest, vICMSSTDest;
    Currency pDif, vICMSDif, vICMSOp;
    Currency vICMSDeson;
    std::string motDesICMS;
    std::string UFST;
    Currency pBCOp;
};

struct TICMSUFDest {
    Currency vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart;
    Currency vFCPUFDest, vICMSUFDest, vICMSUFRemet;
};

struct TIPI {
    std::string cEnq;
    std::string CST; // "00" ... "99"
    Currency vBC, pIPI, vIPI;
};

struct TII {
    Currency vBC, vDespAdu, vII, vIOF;
};

// PIS or COFINS: by quantity for CST 03, by rate for 01 and 02, the rest by either or none.
struct TPisCofins {
    std::string CST = "99";
    Currency vBC, pAliq, qBCProd, vAliqProd, vValor;
};

struct TISSQN {
    Currency vBC, vAliq, vISSQN;
    int cMunFG = 0;
    std::string cListServ;
    Currency vOutro, vDescIncond;
    std::string indISS = "1";
    std::string indIncentivo = "2";
};

struct TImposto {
    Currency vTotTrib;
    // Chooses between two tax branches that both exist in memory: ISSQN when true, ICMS and II
    // when false. Filling a branch does not switch to it.
    bool Servico = false; // ISSQN in place of ICMS and II
    TICMS ICMS;
    bool TemICMSUFDest = false;
    TICMSUFDest ICMSUFDest;
    bool TemIPI = false;
    TIPI IPI;
    bool TemII = false;
    TII II;
    TPisCofins PIS, COFINS;
    TISSQN ISSQN;
};

struct TDet {
    int nItem = 0;
    TProd prod;
    TImposto imposto;
    // Governs the two amounts below it, so a zero percentage can be told apart from an item that
    // has no return data.
    bool TemDevol = false;
    Currency pDevol, vIPIDevol;
    std::string infAdProd;
};

struct TICMSTot {
    Currency vBC, vICMS, vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vFCP, vBCST, vST, vFCPST, vFCPSTRet;
    Currency vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib;
};

struct TISSQNtot {
    Currency vServ, vBC, vISS, vPIS, vCOFINS, vOutro, vDescIncond;
    TDateTime dCompet;
};

struct TRetTrib {
    Currency vRetPIS, vRetCOFINS, vRetCSLL;
};

struct TTotal {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TRetTrib retTrib;
};

struct TTransporta {
    std::string CNPJCPF, xNome, IE, xEnder, xMun, UF;
};

struct TVeiculo {
    std::string placa, UF, RNTC;
};

struct TVol {
    int64_t qVol = 0;
    std::string esp, marca, nVol;
    Currency pesoL, pesoB;
};

struct TTransp {
    int modFrete = 9;
    TTransporta transporta;
    TVeiculo veicTransp;
    std::vector<TVol> vol;
};

struct TDup {
    std::string nDup;
    TDateTime dVenc;
    Currency vDup;
};

struct TCobr {
    std::string nFat;
    Currency vOrig, vDesc, vLiq;
    std::vector<TDup> dup;
};

struct TDetPag {
    std::string indPag; // empty: not written
    std::string tPag;
    Currency vPag;
    bool TemCard = false;
    // These texts belong to the card group and go with TemCard.
    std::string tpIntegra, CNPJ, tBand, cAut;
};

struct TPag {
    std::vector<TDetPag> detPag;
    Currency vTroco;
};

struct TInfIntermed {
    std::string CNPJ, idCadIntTran;
};

struct TInfRespTec {
    std::string CNPJ, xContato, email, fone;
};

// The root of the tree. Vectors may be empty, while optional single groups are always constructed
// and rely on their flag to say whether they count.
struct TNFe {
    TIde ide;
    TEmit emit;
    std::vector<std::string> autXML;
    TDest dest;
    bool TemEntrega = false;
    TLocal entrega;
    std::vector<TDet> det;
    TTotal total;
    TTransp transp;
    bool TemCobr = false;
    TCobr cobr;
    // Starts true, so the payment group is present unless the caller clears this, even while
    // detPag is still empty.
    bool TemPag = true;
    TPag pag;
    bool TemInfIntermed = false;
    TInfIntermed infIntermed;
    std::string infAdFisco, infCpl;
    bool TemInfRespTec = false;
    TInfRespTec infRespTec;
};

} // namespace nfe
