#pragma once

#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"

// The route of the external NF-e emitter: the note is validated and handed over as files in PathSalvar, with a
// print request; the emitter's own answer files carry the authorisation.
class TMensageriaDFeDidizAzu final : public TMensageriaDFe {
public:
    // "OK", or "**ABORTE** ERRO VALIDACAO:" and the schema error; the note is not signed here.
    std::string AssinarValidarNF() override;
    // Writes the note and the print request; "OK" with pcStat 100, or "**ABORTE** ERRO ENVIO DIDIZAZU: " and
    // the cause, pcStat as passed.
    std::string EnviarNF(int pLote, bool pForcaSEFAZOffline, int& pcStat) override;
    std::string GetChaveAcessoAutorizacao() override { return {}; }
    std::string GetProtocoloAutorizacao() override { return {}; }

private:
    void GravaArquivo(const std::string& pNome, const std::string& pConteudo, const char* pErroRenomear) const;
};
