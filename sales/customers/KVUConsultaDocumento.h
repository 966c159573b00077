#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// The tax authority's answer to a CPF consult, as the branch's middleware returns it.
class TConsultaCPF : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
    std::string Documento;
    TDateTime DataNascimento, DataInscricao;
    std::string Nome, Situacao, DigitoVerificador;
    TDateTime Emissao;
    std::string CodCtrlControle;
};

// The answer to a CNPJ consult.
class TConsultaCNPJ : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
    std::string RazaoSocial, NomeFantasia, Documento, eMail;
    TDateTime DataAbertura;
    std::string EmpresaTipo, NaturezaJuridica, EFR, Situacao;
    TDateTime DataSituacao;
    std::string MotivoSituacaoCad, CNAE1, CNAE2, Logradouro, Numero, Comple, Bairro;
    int CEP = 0;
    std::string Cidade, SiglaUF, DDD, Telefone;
};

// JSON of the answers: members read by name with the reader's defaults; written in the record's order, dates
// as "DD/MM/YYYY", without "Chave". Null in, null out.
class TConsultaCPFHelper {
public:
    static std::unique_ptr<TConsultaCPF> fromJSON(const TJSONValue* pJSON);
    static std::unique_ptr<TJSONValue> toJSON(const TConsultaCPF* pConsulta);
};
class TConsultaCNPJHelper {
public:
    static std::unique_ptr<TConsultaCNPJ> fromJSON(const TJSONValue* pJSON);
    static std::unique_ptr<TJSONValue> toJSON(const TConsultaCNPJ* pConsulta);
};
