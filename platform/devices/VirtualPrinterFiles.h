#pragma once

#include "platform/devices/FiscalPrinterTypes.h"
#include "platform/rtl/Currency.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The files of the virtual fiscal printer, in its folder. Every file is UTF-8 text.
inline constexpr std::string_view VirtualStateFile = "estado.txt";
inline constexpr std::string_view VirtualFiscalMemoryFile = "memoria_fiscal.txt";
inline constexpr std::string_view VirtualMfdFile = "mfd.txt";
inline constexpr std::string_view VirtualJournalFile = "diario.txt";
inline constexpr std::string_view VirtualScriptFile = "roteiro.txt";
inline constexpr std::string_view VirtualCouponFile = "cupom.txt";

// One line of the journal, the fiscal memory or the MFD: NAME=value fields separated by tabs, in
// their order; tabs and line breaks inside a value are written as blanks.
using TVirtualRecord = std::vector<std::pair<std::string, std::string>>;
std::string FormatVirtualRecord(const TVirtualRecord& record);
TVirtualRecord ParseVirtualRecord(std::string_view line);
// The value of a field; empty when the record lacks it.
std::string VirtualField(const TVirtualRecord& record, std::string_view name);
// Every record of a file, empty when the file is missing.
std::vector<TVirtualRecord> ReadVirtualRecords(const std::string& path);
// The lines of a file without their CR; none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);
// Writes the text to a temporary file and renames it over the file; raises when it cannot.
void ReplaceVirtualFile(const std::string& path, const std::string& text);
// Appends one line; raises when the file cannot be written.
void AppendVirtualRecord(const std::string& path, const TVirtualRecord& record);

// Rates and methods are indexed by their position: the first is "01". Their totals are the day's.
struct TVirtualRate {
    char Tipo = 'T'; // T ICMS, S ISS
    Currency Percentual;
    Currency Total;
};
struct TVirtualPaymentMethod {
    std::string Descricao;
    bool PermiteVinculado = false;
    Currency Total;
};

// The day's totals outside the rates, ICMS and ISSQN apart.
struct TVirtualTotals {
    Currency Descontos;
    Currency Acrescimos;
    Currency Cancelamentos;
    Currency SubstituicaoTributaria; // sold as FF
    Currency Isencao;                // II
    Currency NaoTributado;           // NN
    Currency DescontosISSQN;
    Currency AcrescimosISSQN;
    Currency CancelamentosISSQN;
    Currency SubstituicaoTributariaISSQN; // FS
    Currency IsencaoISSQN;                // IS
    Currency NaoTributadoISSQN;           // NS
};
struct TVirtualTotalName {
    std::string_view Name; // key in the state file
    Currency TVirtualTotals::*Field;
};
// In the state file's order.
std::span<const TVirtualTotalName> VirtualTotalNames();

// A non-fiscal totaliser; an empty code stands for its position ("01" for the first).
struct TVirtualNonFiscal {
    std::string Indice;
    std::string Nome;
    bool operator==(const TVirtualNonFiscal&) const = default;
};

// The code of the totaliser at that place of the list.
std::string VirtualNonFiscalCode(const std::vector<TVirtualNonFiscal>& items, size_t place);
// The place of the totaliser of that code ("5" finds "05"); npos for none.
size_t FindVirtualNonFiscal(const std::vector<TVirtualNonFiscal>& items, const std::string& code);

// The largest value of a counter of the state file, as wide as the printer's answer of it: COO, CCF, CRO,
// GNF and GRG are fields of 6 digits, CRZ and CDC of 4; 0 for a name that is no counter.
int VirtualCounterLimit(std::string_view name);
// The counter's next value; a full counter is refused (EOverflow naming it) rather than wrapped.
int NextVirtualCounter(int value, std::string_view name);

// What the printer keeps between power cycles.
struct TVirtualPrinterState {
    bool Ativa = false;
    TFiscalPrinterState Estado = estLivre;
    int COO = 0;
    int CCF = 0;
    int CRZ = 0;
    int CRO = 0;
    int GNF = 0;
    int GRG = 0;
    int CDC = 0;
    Currency GrandeTotal;
    TDateTime DataMovimento; // 0 while no movement is open
    bool ReducaoZPendente = false;
    std::vector<TVirtualRate> Aliquotas;
    std::vector<TVirtualPaymentMethod> FormasPagamento;
    std::vector<TVirtualNonFiscal> TotalizadoresNaoFiscais;
    std::vector<std::string> RelatoriosGerenciais;
    TVirtualTotals Totais;
    bool MFD = true;                // the printer has a detail memory
    std::string DocumentoAberto;    // "CCD" (linked voucher) or "RG" (managerial report) while one is open
    std::string UltimoDocumento;    // kind of the last document printed: CF, CCD, RG, CNF, LX, RZ, LMF, ...
    std::string ConsumidorPendente; // "document|name|address" identified for the next document
    // Identity, clock and settings.
    std::string NumSerie = "VIRTUAL0000000000001";
    std::string CNPJ;
    std::string IE;
    int NumECF = 1;
    std::string NumVersao = "01.00.00"; // firmware
    std::string SubModelo = "ECF VIRTUAL";
    TDateTime DataHoraSB;   // when the basic software was recorded
    bool Arredonda = false; // false: amounts are truncated
    bool HorarioVerao = false;
    int Colunas = 48;
    int StatusEstendido = 0; // the status byte of information 65; 0 answers nothing
    std::string IdAplicativo;
};

// NAME=value lines ("#" starts a comment); a counter past its field's width is refused with the file,
// the name and the value; list items repeat their name in order. A missing file
// is a new printer; an unknown name or an unreadable value raises an error naming it.
TVirtualPrinterState ReadVirtualState(const std::string& path);
// Written to a temporary file and renamed over the old one.
void WriteVirtualState(const std::string& path, const TVirtualPrinterState& state);
