#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/domain/KVUProdutoServico.h"

#include <functional>
#include <string>

// A listed program file of the identification report.
class TArquivo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Nome;
    std::string MD5;
};

// The identification report, the configuration-parameters file, the technical production index and the
// name of the register file. Each failure raises the method's prefix, CR LF and the cause.
class TServicoArquivoFiscora : public TServicoPAF {
public:
    using TServicoPAF::TServicoPAF;

    // Today's date for file names; tests set a clock of their own.
    void SetRelogio(std::function<TDateTime()> pRelogio) { FRelogio = std::move(pRelogio); }

    void IdentificacaoFiscora(const std::string& pFilial, const std::string& pNomeAplicativo,
                              const std::string& pVersaoAplicativo, const std::string& pNomePrincipalExecutavel,
                              const std::string& pMD5PrincipalExecutavel, const std::string& pNumeroLaudo,
                              TDateTime pDataLaudo, const std::string& pNomeArquivoAutenticacao,
                              const std::string& pMD5ArquivoAutenticacao, const TKorvelList<TArquivo>* pArquivos,
                              const TKorvelList<TECF>* pECFs, const std::string& pVersaoRequisitos, int pNumeroColunas,
                              const std::string& pFileName);
    std::string NomeArquivoRegistrosFiscora(const std::string& pFilial, const std::string& pNumeroECF);
    void ParametrosConfiguracao(const std::string& pFilial, const std::string& pFileName);
    // Writes the register file pFileName unsigned; a reduction Z gives the file of the day pDataInicial. The
    // lists stay the caller's.
    void RegistrosFiscora(const std::string& pFilial, const std::string& pNumeroECF, TDateTime pDataInicial,
                          TDateTime pDataFinal, bool pReducaoZ, const std::string& pNomeAplicativo,
                          const std::string& pVersaoAplicativo, const std::string& pMD5ArquivoAutenticacao,
                          bool pGeraBlocoP, bool pGeraBlocoE, bool pEvidencia_Tabelas_DAV,
                          TKorvelList<TProdutoServico>* pProdutos, TKorvelList<TOrcamento>* pOrcamentos,
                          const std::string& pVersaoRequisitos, const std::string& pFileName);
    void TabelaIndiceTecnicoProducao(const std::string& pFileName);

private:
    std::function<TDateTime()> FRelogio = [] { return Now(); };
};
