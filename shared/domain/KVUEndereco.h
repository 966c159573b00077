#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <cstdint>
#include <memory>
#include <string>

// The key under which the checkout program knows a partner it registered itself.
class TParceiroChaveCheckout {
public:
    // Only an empty key is accepted: "Não implementado TParceiroChaveCheckout.Create".
    explicit TParceiroChaveCheckout(const std::string& pChave = std::string());

    std::string Filial;
    std::string NumeroECF;
    int Chave = 0;
};

// An address of a partner; also the billing, delivery or invoicing address of a quote.
class TEndereco : public TKorvelObject {
public:
    explicit TEndereco(const std::string& pChave = std::string());

    std::string FilCli;
    std::string CodCli;
    std::string CodFil;
    int NumEnd = 0;
    int64_t CodIbg = 0;
    std::string Logradouro;
    std::string Numero;
    std::string Comple;
    std::string Bairro;
    TEnumTipoParceiro TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    std::string Documento;
    std::string Documento2;
    int CEP = 0;
    int CodPai = 1058;
    std::string SiglaUF;
    std::string Cidade;
    std::string InsMun;
    std::string Pais;
    int Tipo = 0;
    int ChaveAlternativaEndereco = 0;
    std::string CodigoMunicipio;
    // The user who registered the address; shared with whoever else holds it.
    std::shared_ptr<TUsuario> Usuario;
    std::string TipoLogradouro;
    std::string CodigoExterno;
    std::string NomeRecebedor;
    bool Update = false;
    bool Gravar = false;

    int TipoPessoaInt() const { return static_cast<int>(TipoPessoa); }
    // 0 to 5; other values are ignored.
    void SetTipoPessoaInt(int Value);
    std::string CNPJ() const;
    std::string CPF() const;
    bool Brasil() const { return CodPai == 1058; }
    const std::string& DDD() const { return FDDD; }
    // A value shorter than 3 characters is trimmed; of a longer one the first 2 are kept.
    void SetDDD(const std::string& Value);
    const std::string& Telefone() const { return FTelefone; }
    void SetTelefone(const std::string& Value);
    // Absent until set; owned.
    TParceiroChaveCheckout* ChaveAlternativaParceiro() const { return FChaveAlternativaParceiro.get(); }
    void SetChaveAlternativaParceiro(std::unique_ptr<TParceiroChaveCheckout> Value) {
        FChaveAlternativaParceiro = std::move(Value);
    }

private:
    std::string FDDD;
    std::string FTelefone;
    std::unique_ptr<TParceiroChaveCheckout> FChaveAlternativaParceiro;
};

class TEnderecoHelper {
public:
    static std::string MontaChave(const std::string& pCodfil, int pNumend);
    static std::string ExtraiCodfilDaChave(const std::string& pChave);
    // 0 when the code part is not an integer.
    static int ExtraiNumendDaChave(const std::string& pChave);
    static std::unique_ptr<TEndereco> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TEndereco* pObject);
};

class TParceiroChaveCheckoutHelper {
public:
    static std::unique_ptr<TParceiroChaveCheckout> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TParceiroChaveCheckout* pObject);
};
