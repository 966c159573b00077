#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

class TACBrSAT;
class TDocEmitidoEletronico;
class TEndereco;
class TPagamento;
class TParceiro;

// Fills the SAT component's CF-e from a sale document and lets the component write it. Every reference
// is borrowed.
class TGeradorCfeSat {
public:
    TACBrSAT* ACBrSAT = nullptr;
    const TParceiro* Emissor = nullptr;
    const TDocEmitidoEletronico* Doc = nullptr;
    const TEndereco* Endereco = nullptr; // not read
    const TKorvelList<TPagamento>* Pagamentos = nullptr;
    TDateTime DataAtual; // not read
    TEnumTipoSAT TipoSAT = TEnumTipoSAT::tsAparelhoSAT;

    // The CF-e of the sale as the device takes it. A real device needs [Desenvolvedor] CNPJ of fiscora.ini.
    std::string GeraXML();

private:
    void PreencheCFe();
    void PreencheIdentificacao();
    void PreencheDestinatario();
    void PreencheEntrega();
    void PreencheItens();
    void PreencheTotais();
    void PreenchePagamentos();
};
