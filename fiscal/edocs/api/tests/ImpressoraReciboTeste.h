#pragma once

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "platform/devices/PosPrinter.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace reciboteste {

// The models the factory sets a receipt printer up for.
inline constexpr TEnumModeloImpressora Modelos[] = {TEnumModeloImpressora::miEpson, TEnumModeloImpressora::miBematech,
                                                    TEnumModeloImpressora::miDaruma};

// The factory's receipt printer of a model, printing into a file of the test.
class TImpressoraRecibo {
public:
    explicit TImpressoraRecibo(TEnumModeloImpressora pModelo)
        : Impressora(TKorvelACBrHelper::ACBrPosPrinterNew(pModelo)) {
        Impressora->Device().Porta = FArquivo.Path();
    }
    // The bytes printed since the last call.
    std::string Bytes() const {
        const std::string bytes = ReadFileBytes(FArquivo.Path());
        std::filesystem::resize_file(FArquivo.Path(), 0);
        return bytes;
    }

private:
    TTempFile FArquivo{"recibo", ".prn"};

public:
    std::unique_ptr<TACBrPosPrinter> Impressora;
};

} // namespace reciboteste
