/*
 * Holds the registration data of one partner and declares its checks, derived texts and JSON
 * conversion. Callers write the plain fields directly, while the second document, the addresses,
 * the checkout key and the relations are private and reached through accessors. The helper has no
 * state: it builds a key from branch and code, turns JSON into a partner that the caller then
 * owns, and turns a partner back into a JSON value.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/base/KVUMensagemValidacaoList.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <set>
#include <string>

using TSetOfRelacaoParceiro = std::set<TEnumRelacaoParceiro>;

// A partner of the chain: customer, supplier, carrier, own branch and the rest.
class TParceiro : public TKorvelObject {
public:
    // FilCli and CodCli are taken from the key.
    explicit TParceiro(const std::string& pChave = std::string());

    std::string FilCli;
    std::string CodCli;
    std::string RazaoSocial;
    std::string UltNom; // last name of a natural person
    std::string NomeFantasia;
    int CodigoPais = 0;
    std::string Documento;
    std::string Sufram;
    TEnumTipoParceiro TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    bool VendaAoConsumidor = false;
    TEnumRegimeTributario RegimeTributario = TEnumRegimeTributario::rtVazio;
    std::string SigEst;
    std::string eMail;
    TDateTime DatNas;
    TEnumSexo CodSex = TEnumSexo::sxNaoConhecido;
    TEnumEstadoCivil EstadoCivil = TEnumEstadoCivil::ecIndefinido;
    std::string Observ;
    std::string CelularDDD;
    std::string Celular;
    std::string Documento2Orgao;
    std::string Documento2Uf;
    TDateTime Documento2Emissao;
    bool Revenda = false;
    bool Isento = false;
    std::string InscricaoEstadual;
    std::string TipoDocumento;
    std::string FilEnd;
    int NumEnd = 0;
    std::string CodRNTC;
    std::string CNAE;
    TDateTime DataOperacao;
    // The user of the registering operation; shared with whoever else holds it.
    std::shared_ptr<TUsuario> Usuario;
    int FidelizacaoChave = 0;
    bool EntidadeIsenta = false;
    TEnumDetTipoParceiro DetalheTipoParceiro = TEnumDetTipoParceiro::dtpNulo;
    bool PermiteCreditoSimples = false;
    Currency ValorLimiteCredito;
    TDateTime VencimentoLimiteCredito;
    TEnumParceiroDenegado Denegado = TEnumParceiroDenegado::TEnumParceiroDenegado_Nao;
    std::string CodigoExterno;
    bool Gravar = false;
    bool Update = false;

    // At most the first 14 characters.
    std::string Documento2() const;
    // The text is stored uncut. The 14-character limit applies on reading, so a 16-character value
    // is kept whole here and Documento2 returns its first 14.
    void SetDocumento2(const std::string& Value) { FDocumento2 = Value; }
    std::string CNPJ() const;
    std::string CPF() const;
    // False for the initial CodigoPais of 0, so a partner whose country was not filled in does not
    // count as Brazilian.
    bool Brasil() const { return CodigoPais == 1058; }
    // Returns the list itself, not a copy, so what the caller adds or removes changes the partner.
    TKorvelList<TEndereco>& EnderecoList() { return FEnderecoList; }
    const TKorvelList<TEndereco>& EnderecoList() const { return FEnderecoList; }
    // The partner keeps ownership. The pointer may be null, and it dangles once SetChaveCheckout
    // replaces the key or the partner is destroyed.
    TParceiroChaveCheckout* ChaveCheckout() const { return FChaveCheckout.get(); }
    void SetChaveCheckout(std::unique_ptr<TParceiroChaveCheckout> Value) { FChaveCheckout = std::move(Value); }
    // Read-only view of the private set, so a change has to go through SetRelacaoParceiro, which
    // keeps rpCliente in it.
    const TSetOfRelacaoParceiro& RelacaoParceiro() const { return FRelacaoParceiro; }
    // rpCliente is always included.
    void SetRelacaoParceiro(const TSetOfRelacaoParceiro& Value);
    std::string NomeCompleto() const;
    bool GravarEnderecos() const;

    // Error messages, or nullptr when there is none.
    std::unique_ptr<TMensagemValidacaoList> Validar() const;

private:
    std::string FDocumento2;
    TKorvelList<TEndereco> FEnderecoList;
    std::unique_ptr<TParceiroChaveCheckout> FChaveCheckout;
    TSetOfRelacaoParceiro FRelacaoParceiro;
};

class TParceiroHelper {
public:
    static std::string MontaChave(const std::string& pFilcli, const std::string& pCodcli);
    static std::unique_ptr<TParceiro> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TParceiro* pObject);
};
