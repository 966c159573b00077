#pragma once

#include "fiscal/middleware/KVUImpressora.h"

#include <string>

// The operating system's printers: the installed queues, whether one exists or prints on no paper, and
// the installation of a missing queue from the print server. Nothing raises: failures go to the plain log
// and come back as false or an empty name.
class TServicoSO {
public:
    TServicoSO() = delete;

    // One record per installed queue, in the system's order, with Nome set.
    static TListaImpressora ConsultaImpressora();
    // The name, not blank, is an installed queue (case ignored).
    static bool ImpressoraValida(const std::string& pNomeImpressora);
    // The queue's device is one of the virtual ports (TEnum::PortaVirtualImpressoraGetList).
    static bool ImpressoraComPortaVirtual(const std::string& pNomeImpressora);
    // Adds the queue pNomeImpressora forwarding to the same queue of the print server of fiscora.ini
    // ([Impressao] ServidorImpressao; none set: nothing is installed), then waits until it is present.
    static bool InstalarImpressora(const std::string& pNomeImpressora);
    // The printer to use: pNomeImpressora, else pNomeImpressoraDefault, each checked or installed; empty
    // when neither will do or the one found prints to a virtual port.
    static std::string GetNomeImpressoraValida(const std::string& pNomeImpressora,
                                               const std::string& pNomeImpressoraDefault);

private:
    static std::string ValidaOuInstalaImpressora(const std::string& pNomeImpressora);
};
