#pragma once

#include <string>
#include <vector>

// Operating-system helpers: console commands, the machine and user names, the temporary folder, what
// holds a TCP port and which device a printer uses.
class TFuncoesWindows {
public:
    // Runs the program of pComando[0] (found on PATH; no shell) with the rest as its arguments, in
    // pDiretorioTrabalho (empty: the current folder), its standard output and error joined; returns
    // what it wrote. A program that cannot be started gives an empty text; one that runs longer than
    // pLimiteMs is killed and what it wrote until then is returned.
    static std::string GetSaidaComandoDOS(const std::vector<std::string>& pComando,
                                          const std::string& pDiretorioTrabalho, int pLimiteMs = 30000);
    static std::string NomeMaquina();
    static std::string UsuarioWindows();
    // With its trailing delimiter.
    static std::string TempPath();

    // Whether the TCP port is held by a program or service other than the named one; the holder's names
    // are returned (a service is a systemd unit). A blank port raises "Porta não informada!".
    static bool PortaEmUsoNoWindows(const std::string& pPorta, std::string& pExecutavelDeUsoPorta,
                                    std::string& pServiceNameDeUsoPorta, const std::string& pExecutavel,
                                    const std::string& pServiceName);
    // Empty when free or held by the named program or service; otherwise the sentence naming the holder.
    static std::string PortaEmUsoNoWindows(const std::string& pPorta, const std::string& pExecutavel,
                                           const std::string& pServiceName);
    // The device a print queue sends to (its device URI).
    static std::string PortaUtilizadaImpressora(const std::string& pNomeImpressora);
    // The names of the installed print queues, in the order the print system gives them.
    static std::vector<std::string> ImpressorasInstaladas();
    // Adds (or changes) the local raw queue pNomeImpressora that forwards its jobs to pDispositivo (a device
    // URI), enabled and accepting jobs. The name reaches the print system as a value only.
    static void AdicionaFilaImpressora(const std::string& pNomeImpressora, const std::string& pDispositivo);
};
