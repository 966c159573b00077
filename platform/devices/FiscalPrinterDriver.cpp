/*
 * Turns a printer model into the driver object that carries out its commands, with an entry in the
 * settings taking precedence over the default choice.
 */
#include "platform/devices/FiscalPrinterDriver.h"

#include "platform/devices/VirtualFiscalPrinter.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

std::unique_ptr<TFiscalPrinterDriver> CreateFiscalPrinterDriver(const TFiscalPrinterProperties& properties,
                                                                const TFiscalPrinterDriverSettings& settings) {
    std::string name = properties.Modelo == ecfNenhum ? "Nenhum" : "Virtual";
    // An entry replaces the default even for ecfNenhum. Its text is trimmed and matched with
    // letter case ignored, so " virtual " still selects the virtual printer.
    if (const auto it = settings.DriverByModel.find(properties.Modelo); it != settings.DriverByModel.end())
        name = Trim(it->second);
    if (SameText(name, "Nenhum"))
        return nullptr;
    if (SameText(name, "Virtual"))
        return std::make_unique<TVirtualFiscalPrinter>(properties, settings);
    throw Exception("Driver de impressora fiscal desconhecido para o modelo " +
                    std::string(FiscalPrinterModelName(properties.Modelo)) + ": " + name);
}
