#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUFinanceiro.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A cash withdrawal or reinforcement of the drawer; it owns only the posting a writer built for it.
class TSangriaOuReforco : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequenciador;
    std::string NumeroECF;
    int CodigoCaixa = 0;
    std::string Documento;
    TEnumUsoCaixa Uso = TEnumUsoCaixa::ucNaoInformado;
    Currency Valor;
    Currency ValorOriginal;
    std::string Identificacao;
    std::string Historico;
    bool OffLine = false;
    int MoedaChave = 0;
    TUsuario* Usuario = nullptr;
    TUsuario* UsuarioRecebimento = nullptr;
    TDateTime Data;
    TDateTime DataFiscal;
    TDateTime DataRecebimento;
    TFinanceiro* Financeiro = nullptr;
    // The posting a writer built for the movement; Financeiro points to it.
    std::unique_ptr<TFinanceiro> FinanceiroGerado;
    int UnidadeDeNegociosChave = 0;
    bool Identificada = false;
};
