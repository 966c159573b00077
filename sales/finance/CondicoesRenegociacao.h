#pragma once

#include "platform/rtl/TDateTime.h"

#include <optional>
#include <string>
#include <vector>

// Arithmetic of the renegotiation conditions: the total of a plan, its conditions and defaults, the limits a
// changed condition is checked against, and the rows of the new schedule. Amounts are the datasets' float
// values; every rounding goes through ArredondaValor.

// Plan columns of KV_PLA the conditions read.
struct TPlanoRenegociacao {
    // "O": the instalments' own values; anything else: the updated values.
    std::string RenSob;
    double DesJur = 0, JurRen = 0;
    double PriIde = 0, PriMin = 0, PriMax = 0;
    bool EntVlr = false;
    int ParIde = 0, ParMin = 0, ParMax = 0;
    double De1Ide = 0, De1Min = 0, De1Max = 0;
    bool JurTot = false;
    int PraIde = 0, PraMin = 0, PraMax = 0;
    int Period = 0;
};

// Working columns the conditions write on the plan row.
struct TCondicoes {
    int QtdPar = 0;
    double VlrEnt = 0, VlrPar = 0, VlrDes = 0;
    TDateTime DatPri;
};

// Plan total T from the value sum V and the updated sum U.
double TotalPlano(const TPlanoRenegociacao& pPlano, double pSomaValor, double pSomaAtualizada);

// Conditions for N instalments at rate t (%); empty when the instalment would be negative.
std::optional<TCondicoes> CalculaCondicoes(const TPlanoRenegociacao& pPlano, double pTotal, int pParcelas, double pTaxa,
                                           TDateTime pPrimeiraData);

// The plan's default conditions: its ideal count and rate, the first date PRAIDE days after today.
std::optional<TCondicoes> CondicoesPadrao(const TPlanoRenegociacao& pPlano, double pTotal, TDateTime pHoje);

// T less base0 (0 under JURTOT, else PRIIDE % of T): the base a discount value is a rate of.
double BaseDesconto(const TPlanoRenegociacao& pPlano, double pTotal);

// Rate of a discount value over BaseDesconto; empty when that base is 0 (the entry is the whole total).
std::optional<double> TaxaDoDesconto(const TPlanoRenegociacao& pPlano, double pTotal, double pVlrDes);

// The limits of a changed condition. C is the current total.
bool EntradaDentroDoLimite(const TPlanoRenegociacao& pPlano, double pEntrada, double pTotalAtual);
bool DescontoDentroDoLimite(const TPlanoRenegociacao& pPlano, double pTaxa);
// The entry counts as a payment.
bool ParcelasDentroDoLimite(const TPlanoRenegociacao& pPlano, int pQtdPar);
bool PrimeiraDataDentroDoLimite(const TPlanoRenegociacao& pPlano, TDateTime pDatPri, TDateTime pHoje);

// Asks to go beyond a plan's limit: a Yes and permission 213, else the permission message. True: accepted.
bool PermiteForaDoPlano(const std::string& pPergunta, bool pPermissao213);

// n >= 0 months after a date; a day past the month's end becomes its last day.
TDateTime SomaMeses(int pMeses, TDateTime pData);

// Second due date: PERIOD days after the first, or one month when PERIOD is 0.
TDateTime SegundoVencimento(const TPlanoRenegociacao& pPlano, TDateTime pPrimeiraData);

// Number of a schedule row, right-aligned in two characters (" 1").
std::string NumeroParcelaApos(int pNumero);

// One row of the new schedule.
struct TParcelaApos {
    std::string NumPar;
    TDateTime DatVen;
    double VlrPar = 0;
};

// Rows of the new schedule: the entry first (when positive) dated DATPRI, then the instalments from DATSEG
// month by month; with no DATSEG (0) the instalments fall i months after pAgora.
std::vector<TParcelaApos> MontaParcelasApos(const TCondicoes& pCondicoes, TDateTime pDatSeg, TDateTime pAgora);

// Values of the entry and instalment after an accepted change, both rounded to the cent.
struct TEntradaParcela {
    double VlrEnt = 0, VlrPar = 0;
};

// Typed entry: empty when there are no instalments or it is outside 0 .. C.
std::optional<TEntradaParcela> EntradaAlterada(double pTotalAtual, int pQtdPar, double pVlrEnt);
// Typed count n: the instalments share C less the entry; n = 0 makes the entry the whole C.
TEntradaParcela ParcelasAlteradas(double pTotalAtual, int pQtdPar, double pVlrEnt);
// Typed instalment: the entry takes the rest; empty when there are no instalments or it is outside 0 .. C.
std::optional<double> EntradaDaParcela(double pTotalAtual, int pQtdPar, double pVlrPar);

// A changed discount value or rate. Refused: Aceito false and the row keeps pAtual (its OLD_ values).
struct TResultadoDesconto {
    bool Aceito = false;
    TCondicoes Condicoes;
    // TAXDES of the accepted change.
    double TaxDes = 0;
};

// Discount value typed on a row whose accepted conditions are pAtual (QTDPAR, DATPRI and the OLD_ values).
TResultadoDesconto AlteraDesconto(const TPlanoRenegociacao& pPlano, double pTotal, const TCondicoes& pAtual,
                                  double pVlrDes, bool pPermissao213);
// Rate typed on such a row.
TResultadoDesconto AlteraTaxa(const TPlanoRenegociacao& pPlano, double pTotal, const TCondicoes& pAtual, double pTaxDes,
                              bool pPermissao213);

// A row of the new schedule as the checks before saving see it: NUMPAR as the grid shows it, DATVEN given, VLRPAR
// empty when not given.
struct TParcelaConferida {
    std::string NumPar;
    bool TemVencimento = true;
    std::optional<double> VlrPar;
};

// The messages of the checks before saving, in their order: series, business unit, the 99-instalment limit
// (QTDPAR plus the entry when there is one) and, per schedule row, a missing due date, a missing or zero value.
// Empty: the save may run.
std::vector<std::string> ConfereRenegociacao(const std::string& pSerie, const std::string& pUnidade, int pQtdPar,
                                             double pVlrEnt, const std::vector<TParcelaConferida>& pParcelas);
// The messages as one warning text: every one after the first on a new line.
std::string JuntaMensagens(const std::vector<std::string>& pMensagens);
