#pragma once

#include "platform/devices/FiscalPrinterCoupon.h"
#include "platform/rtl/TDateTime.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The printer models the fiscal-printer component knows; ecfNenhum has no driver.
enum TFiscalPrinterModel {
    ecfNenhum,
    ecfNaoFiscal,
    ecfBematech,
    ecfSweda,
    ecfDaruma,
    ecfSchalter,
    ecfMecaf,
    ecfYanco,
    ecfDataRegis,
    ecfUrano,
    ecfICash,
    ecfQuattro,
    ecfFiscNET,
    ecfEpson,
    ecfNCR,
    ecfSwedaSTX,
    ecfEscECF,
    ecfECFVirtual,
};

// States of a fiscal printer as the component reports them.
enum TFiscalPrinterState {
    estNaoInicializada,
    estLivre,
    estVenda,
    estPagamento,
    estRelatorio,
    estBloqueada,
    estRequerZ,
    estRequerX,
    estNaoFiscal,
};

// Enumeration name ("ecfBematech"), and back; an unknown name raises.
std::string_view FiscalPrinterModelName(TFiscalPrinterModel model);
TFiscalPrinterModel FiscalPrinterModelFromName(std::string_view name);
// The model's text as the component shows it ("Bematech").
std::string_view FiscalPrinterModelText(TFiscalPrinterModel model);

std::string_view FiscalPrinterStateName(TFiscalPrinterState state);
TFiscalPrinterState FiscalPrinterStateFromName(std::string_view name);

// The settings a driver takes from its component; the driver reads them when it runs a command,
// so a command sees the values in force at that moment.
struct TFiscalPrinterProperties {
    TFiscalPrinterModel Modelo = ecfNenhum;
    std::string Porta;
    int TimeOut = 3; // seconds
    int Velocidade = 9600;
    std::string ArqLOG; // the component's own log; empty for none
    bool ReTentar = true;
    bool BloqueiaMouseTeclado = true;
    bool ExibeMensagem = true;
    std::string PathDLL; // folder of the printer maker's own library
    TFiscalPrinterFooter InfoRodapeCupom;

    // Asks for a generated file to be signed (file path).
    std::function<void(const std::string&)> OnPAFCalcEAD;
    // The printer reports little paper left.
    std::function<void()> OnMsgPoucoPapel;
};

// Which driver serves each model and how the virtual printer runs.
struct TFiscalPrinterDriverSettings {
    // Driver name per model ("Virtual" or "Nenhum"); a model missing here takes the default: none
    // for ecfNenhum, the virtual printer for every other.
    std::map<TFiscalPrinterModel, std::string> DriverByModel;
    // Folder of the virtual printer's files.
    std::string VirtualFolder;
    // The virtual printer's clock stands still at this moment when set.
    std::optional<TDateTime> FixedClock;
    // Waits are written to the journal instead of slept.
    bool RecordWaits = false;
};
