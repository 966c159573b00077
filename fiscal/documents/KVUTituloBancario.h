#pragma once

#include "fiscal/edocs/components/KVUContaBancaria.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A bank title (bank slip): one instalment of a receivable collected through a bank account.
class TTituloBancario : public TKorvelObject {
public:
    // The account is referenced, not owned; no payer; "R$"; line break marker "|".
    TTituloBancario(const std::string& pChave, TContaBancaria* pContaBancaria);

    // Trimmed and left-padded with "0" to 3.
    const std::string& Filial() const noexcept { return FFilial; }
    void SetFilial(const std::string& Value);
    // Trimmed and left-padded with blanks to 10.
    const std::string& Sequen() const noexcept { return FSequen; }
    void SetSequen(const std::string& Value);
    std::string SequenInstrucao;

    TContaBancaria* ContaBancaria = nullptr;
    // The payer, owned.
    TParceiro* Sacado() const noexcept { return FSacado.get(); }
    void SetSacado(std::unique_ptr<TParceiro> Value) { FSacado = std::move(Value); }

    TDateTime DataVencimento;
    TDateTime DataProcessamento;
    bool Aceite = false;
    std::string EspecieDoc;
    // An empty or blank value stores "R$".
    const std::string& EspecieMoeda() const noexcept { return FEspecieMoeda; }
    void SetEspecieMoeda(const std::string& Value);

    int Parcela = 0;
    int TotalParcelas = 0;
    std::string NumeroDocumento;
    // Trimmed.
    const std::string& NossoNumero() const noexcept { return FNossoNumero; }
    void SetNossoNumero(const std::string& Value);
    TDateTime DataDocumento;

    Currency ValorDocumento;
    Currency ValorAbatimento;
    TDateTime DataAbatimento;
    Currency ValorDesconto;
    TDateTime DataDesconto;

    TEnumTipoDiasProtesto TipoDiasProtesto = TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_SemInstrucoes;
    int DiasDeProtesto = 0;
    TDateTime DataProtesto;

    TEnumTipoDeJurosMora TipoDeJurosMora = TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_ValorDia;
    TDateTime DataMoraJuros;
    Currency ValorMoraJuros;

    TEnumTipoDeMulta TipoDeMulta = TEnumTipoDeMulta::TEnumTipoDeMulta_PercentualCorrigido;
    Currency PercentualMulta;
    TDateTime DataMulta;

    // Each trimmed and left-padded with "0" to 2.
    const std::string& CodigoRemessa() const noexcept { return FCodigoRemessa; }
    void SetCodigoRemessa(const std::string& Value);
    const std::string& Instrucao1() const noexcept { return FInstrucao1; }
    void SetInstrucao1(const std::string& Value);
    const std::string& Instrucao2() const noexcept { return FInstrucao2; }
    void SetInstrucao2(const std::string& Value);

    // What a bank's return file tells of the title.
    Currency ValorRecebido;
    Currency ValorPago;
    Currency ValorOutrosCreditos;
    Currency ValorDespesaCobranca;
    Currency ValorIOF;
    Currency ValorOutrasDespesas;
    TDateTime DataCredito;
    TDateTime DataOcorrencia;
    std::string CodigoOcorrencia;
    std::string DescricaoOcorrencia;
    std::string SituacaoDeRetorno;
    std::string CodigoMotivoOcorrencia;
    std::string DescricaoMotivoOcorrencia;

    // The line break marker inside the messages.
    std::string QuebraDeLinha;
    // The setters remove every "<b>" and "</b>"; the line forms have each marker replaced by CR LF.
    const std::string& Mensagem() const noexcept { return FMensagem; }
    void SetMensagem(const std::string& Value);
    std::string MensagemEmLinhas() const;
    const std::string& MensagemInformativo() const noexcept { return FMensagemInformativo; }
    void SetMensagemInformativo(const std::string& Value);
    std::string MensagemInformativoEmLinhas() const;

private:
    std::string EmLinhas(const std::string& pTexto) const;

    std::string FFilial;
    std::string FSequen;
    std::unique_ptr<TParceiro> FSacado;
    std::string FEspecieMoeda;
    std::string FNossoNumero;
    std::string FCodigoRemessa;
    std::string FInstrucao1;
    std::string FInstrucao2;
    std::string FMensagem;
    std::string FMensagemInformativo;
};

// The titles of one account, which the group owns with them.
class TRetornoTitulosBancarios : public TKorvelObject {
public:
    explicit TRetornoTitulosBancarios(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::unique_ptr<TContaBancaria> ContaBancaria;
    TKorvelList<TTituloBancario> Titulos;
};

// One bank number as the database handed it out, and its printed form.
class TRetornoTituloBancarioNossoNumero : public TKorvelObject {
public:
    explicit TRetornoTituloBancarioNossoNumero(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::string NossoNumero;
    std::string NossoNumeroFormatado;
};
