/*
 * Keeps the list of loaded notes and runs generation, signing and validation over it with the
 * owner's configuration and signer. Notes from a file, a string or the writer all pass through
 * LoadFromString, so each entry is a parsed TNotaFiscal. Assinar stops at the first failure, while
 * VerificarAssinatura and Validar go through the whole list and report the failing notes together.
 */
#include "platform/dfe/NFeNotes.h"

#include "platform/crypto/Base64Bytes.h"
#include "platform/crypto/Digest.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeServiceAddresses.h"
#include "platform/dfe/NFeWriter.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/Canonical.h"
#include "platform/xml/TXMLSchemaSet.h"

#include <filesystem>

namespace {

std::string Sha1Bytes(const std::string& texto) {
    TDigest d("SHA1");
    d.Update(texto.data(), texto.size());
    return d.Final();
}

// The message goes in last, so a placeholder that happens to appear inside it is not expanded.
// Placeholders with no value here are removed rather than shown to the user.
std::string Alerta(const std::string& formato, const TXMLValidationError& e) {
    std::string s = StringReplace(formato, "%TAGNIVEL%", e.Path, rfReplaceAll);
    s = StringReplace(s, "%TAG%", e.Element, rfReplaceAll);
    s = StringReplace(s, "%ID%", "", rfReplaceAll);
    s = StringReplace(s, "%DESCRICAO%", "", rfReplaceAll);
    return StringReplace(s, "%MSG%", e.Message, rfReplaceAll);
}

std::string NomeNota(const TNotaFiscal& nota) {
    return std::to_string(nota.NFe().Ide.nNF) + " (" + nota.NFe().infNFe.ID + ")";
}

} // namespace

TNotaFiscal& TNotasFiscais::Items(int index) const {
    // The check comes before the cast, since a negative index would otherwise turn into a huge
    // unsigned one.
    if (index < 0 || index >= Count())
        throw EListError("Índice de nota fora dos limites: " + std::to_string(index));
    return *FItems[static_cast<size_t>(index)];
}

TNotaFiscal& TNotasFiscais::LoadFromString(std::string text) {
    // FromText throws before anything is appended, so bad text leaves the list unchanged. The list
    // holds pointers, so references to earlier notes survive its growth.
    FItems.push_back(TNotaFiscal::FromText(std::move(text)));
    return *FItems.back();
}

TNotaFiscal& TNotasFiscais::Replace(int index, std::string text) {
    // Called only for its range check. The new text is then parsed before the slot is overwritten,
    // so a failure keeps the old note; after success, references to the old one must not be used.
    Items(index);
    auto nota = TNotaFiscal::FromText(std::move(text));
    FItems[static_cast<size_t>(index)] = std::move(nota);
    return *FItems[static_cast<size_t>(index)];
}

TNotaFiscal& TNotasFiscais::Add(const nfe::TNFe& nfe) {
    const auto& cfg = FOwner.Configuracoes();
    TNFeWriterOptions o;
    o.Versao = VersaoDFToStr(cfg.Geral.VersaoDF);
    o.RetirarAcentos = cfg.Geral.RetirarAcentos;
    // With fgtSomenteProducao the tag is forced for tpAmb 1 but not for tpAmb 2; fgtSempre ignores
    // the environment.
    o.ForcarvICMSSubstituto =
        cfg.Geral.ForcarGerarTagRejeicao938 == TForcarGeracaoTag::fgtSempre ||
        (cfg.Geral.ForcarGerarTagRejeicao938 == TForcarGeracaoTag::fgtSomenteProducao && nfe.ide.tpAmb == 1);
    o.IdCSRT = cfg.RespTec.IdCSRT;
    o.CSRT = cfg.RespTec.CSRT;
    // Only model 65 needs the QR code and lookup addresses, so other notes never load the address
    // file.
    if (nfe.ide.mod == 65) {
        const auto& ws = cfg.WebServices;
        const auto enderecos = TNFeServiceAddresses::DoArquivo(Trim(ws.ArquivoServicos));
        const TDFeEnvironment ambiente =
            nfe.ide.tpAmb == 1 ? TDFeEnvironment::Production : TDFeEnvironment::Homologation;
        o.IdCSC = cfg.Geral.IdCSC;
        o.CSC = cfg.Geral.CSC;
        const std::string uf = CodigoParaUF(nfe.ide.cUF);
        o.URLQRCode = enderecos->Endereco(uf, 65, ambiente, 1, TNFeServico::QRCodeNFCe);
        o.URLChave = enderecos->Endereco(uf, 65, ambiente, 1, TNFeServico::ConsultaNFCe);
    }
    if (nfe.ide.mod == 65 && nfe.ide.tpEmis == 9) {
        // Off-line, the QR code carries the digest that the signature of infNFe will hold.
        auto semSupl = TNotaFiscal::FromText(GerarXMLNFe(nfe, o));
        // The digest covers infNFe alone, so the second generation must write that element exactly
        // as this first one did. The canonical form must also match the one used for signing.
        o.DigestValue = EncodeBase64Bytes(Sha1Bytes(Canonicalize(
            semSupl->Documento(), semSupl->Documento().DocumentElement().FirstElementNS("infNFe", NFeNamespace),
            TCanonicalForm::C14N10)));
    }
    return LoadFromString(GerarXMLNFe(nfe, o));
}

TNotaFiscal& TNotasFiscais::LoadFromFile(const std::string& path) {
    std::string text;
    // Only the reading is wrapped here; errors in the content keep FromText's own message.
    try {
        text = ReadFileBytes(path);
    } catch (const Exception& e) {
        throw EDFeError("Não foi possível ler o arquivo da NF-e \"" + path + "\": " + e.Message());
    }
    return LoadFromString(std::move(text));
}

// Notes whose signature still verifies are left untouched. The signer is requested at the first
// note that needs it, so a fully signed list never asks for one. When a note fails, those signed
// before it stay signed.
void TNotasFiscais::Assinar() {
    const TXMLSigner* signer = nullptr;
    for (auto& nota : FItems) {
        std::string erro;
        if (nota->VerificarAssinatura(erro))
            continue;
        if (signer == nullptr)
            signer = &FOwner.Signer();
        try {
            nota->Assinar(*signer);
        } catch (const EXMLError& e) {
            throw EDFeError("Erro ao assinar a nota " + NomeNota(*nota) + ": " + e.Message());
        }
    }
}

bool TNotasFiscais::VerificarAssinatura(std::string& erros) const {
    erros.clear();
    for (const auto& nota : FItems) {
        std::string erro;
        if (!nota->VerificarAssinatura(erro))
            erros += (erros.empty() ? "" : "\n") + std::string("Nota ") + NomeNota(*nota) + ": " + erro;
    }
    // The result rests on the collected text, so an empty list counts as verified.
    return erros.empty();
}

void TNotasFiscais::Validar() const {
    const auto& cfg = FOwner.Configuracoes();
    if (Trim(cfg.Arquivos.PathSchemas).empty())
        throw EDFeError("Pasta dos schemas da NF-e não informada (Configuracoes.Arquivos.PathSchemas).");
    // A version text of "4.00" gives nfe_v4.00.xsd. The version comes from the configuration, not
    // from the note, so the whole list is checked against one schema.
    const std::string path =
        (std::filesystem::path(cfg.Arquivos.PathSchemas) / ("nfe_v" + VersaoDFToStr(cfg.Geral.VersaoDF) + ".xsd"))
            .string();
    std::shared_ptr<const TXMLSchemaSet> schema;
    try {
        schema = TXMLSchemaSet::Load(path);
    } catch (const EXMLError& e) {
        throw EDFeError("Schema da NF-e indisponível \"" + path + "\": " + e.Message());
    }

    std::string falhas;
    for (const auto& nota : FItems) {
        std::vector<TXMLValidationError> erros = nota->ValidarSchema(*schema);
        if (erros.empty())
            continue;
        falhas += (falhas.empty() ? "" : "\n") + std::string("Falha na validação dos dados da nota ") + NomeNota(*nota);
        // Without this option the exception names the failing notes but not the individual schema
        // errors.
        if (cfg.Geral.ExibirErroSchema)
            for (const TXMLValidationError& e : erros)
                falhas += "\n" + Alerta(cfg.Geral.FormatoAlerta, e);
    }
    if (!falhas.empty())
        throw EDFeError(falhas);
}
