#pragma once

#include "platform/dfe/DFeConfiguration.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

// The NF-e 4.00 services a state publishes, and the NFC-e public query page.
enum class TNFeServico {
    StatusServico,
    Autorizacao,
    RetAutorizacao,
    ConsultaProtocolo,
    Inutilizacao,
    RecepcaoEvento,
    QRCodeNFCe,  // the address the NFC-e QR code opens
    ConsultaNFCe // the key-query page printed on the NFC-e receipt (urlChave)
};
// The name the address file uses ("NFeStatusServico", ...).
std::string NFeServicoNome(TNFeServico pServico);

// The text of data/NFeServicos.txt, built into the library.
const std::string& NFeServicosEmbutidos();

// IBGE state codes: 0 and "" for what is not a state.
int UFParaCodigo(const std::string& pUF);
std::string CodigoParaUF(int pCodigo);

// The addresses of the services by state, model, environment and emission form. A file of lines
// "UF;model;environment;emission;service;address" ('#' starts a comment); UF "*" stands for every state
// without a line of its own; emission 1 serves every form without a line of its own (6 SVC-AN, 7 SVC-RS).
class TNFeServiceAddresses {
public:
    // A malformed line raises EDFeError naming the source and the line.
    static TNFeServiceAddresses FromText(const std::string& pTexto, const std::string& pOrigem);
    static TNFeServiceAddresses FromFile(const std::string& pArquivo);
    // The file built into the library: test addresses only.
    static const TNFeServiceAddresses& Padrao();
    // The addresses of pArquivo (blank: the built-in file), read again only when the file changed.
    static std::shared_ptr<const TNFeServiceAddresses> DoArquivo(const std::string& pArquivo);

    // A missing address raises EDFeError naming the state, the model and the service.
    std::string Endereco(const std::string& pUF, int pModelo, TDFeEnvironment pAmbiente, int pTpEmis,
                         TNFeServico pServico) const;

private:
    using TChave = std::tuple<std::string, int, int, int, std::string>;
    std::map<TChave, std::string> FEnderecos;
    std::string FOrigem;
};
