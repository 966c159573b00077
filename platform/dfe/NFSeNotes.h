#pragma once

#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>
#include <vector>

// The namespace of the national NFS-e model, version 2.04, that the city service speaks.
inline const std::string NFSeNamespace = "http://www.abrasf.org.br/nfse.xsd";

// The NFS-e the city issued for an RPS.
struct TNFSe {
    std::string Numero;
    std::string CodigoVerificacao;
    TDateTime DataEmissao;
    std::string XML; // the Nfse element as the city returned it
};

// What an RPS says, as the DANFSE and the requests read it.
struct TRPSNFSe {
    std::string Numero;
    std::string Serie;
    std::string Tipo;
    TDateTime DataEmissao;
    std::string PrestadorCnpj;
    std::string PrestadorInscricaoMunicipal;
    std::string TomadorDocumento;
    std::string TomadorRazaoSocial;
    std::string ItemListaServico;
    std::string Discriminacao;
    std::string CodigoMunicipio;
    std::string ValorServicos;
    std::string Aliquota;
    std::string ValorIss;
};

// One note: the RPS as loaded (the Rps element on its own), and its NFS-e once the city gave it.
class TNotaFiscalNFSe {
public:
    std::string XMLOriginal;
    TRPSNFSe Rps;
    // Null until the city's answer carried the NFS-e.
    TNFSe* NFSe() const { return FNFSe.get(); }
    void SetNFSe(std::unique_ptr<TNFSe> pNFSe) { FNFSe = std::move(pNFSe); }

private:
    std::unique_ptr<TNFSe> FNFSe;
};

// The notes of one batch.
class TNotasFiscaisNFSe {
public:
    std::string NumeroLote;
    bool Transacao = false; // the batch stands or falls as a whole

    void Clear();
    int Count() const { return static_cast<int>(FItens.size()); }
    // Null for an index out of range.
    TNotaFiscalNFSe* Items(int pIndice) const;

    // Loads an RPS (Rps), a sent batch (EnviarLoteRpsEnvio: each of its RPS) or a city's answer holding NFS-e
    // (each CompNfse, with the RPS it declares). Raises EDFeError for a text that is none of them.
    void LoadFromString(const std::string& pXML);

private:
    std::vector<std::unique_ptr<TNotaFiscalNFSe>> FItens;
};

// The NFS-e of an Nfse element (or of a CompNfse holding it); null when there is none.
std::unique_ptr<TNFSe> LerNFSe(const std::string& pXML);
