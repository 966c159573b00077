/*
 * Turns the CPF and CNPJ answers into JSON and back by walking one table per record type. A table
 * row ties a JSON name to a member pointer, Le and Escreve loop over the rows, and the public
 * helper functions choose the table. A new member therefore needs one row here to be read and
 * written alike.
 */
#include "sales/customers/KVUConsultaDocumento.h"

#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

namespace {

constexpr const char* kData = "DD/MM/YYYY";

// The members of each record in the order toJSON writes them.
template <class R> struct TMembro {
    const char* Nome;
    // One of the three pointers is set per row. The loops test Texto, then Data, and take Inteiro
    // as what remains, so a row with none of them would go through a null member pointer.
    std::string R::*Texto = nullptr;
    TDateTime R::*Data = nullptr;
    int R::*Inteiro = nullptr;
};

const TMembro<TConsultaCPF> kCPF[] = {
    {"Documento", &TConsultaCPF::Documento},
    {"DataNascimento", nullptr, &TConsultaCPF::DataNascimento},
    {"DataInscricao", nullptr, &TConsultaCPF::DataInscricao},
    {"Nome", &TConsultaCPF::Nome},
    {"Situacao", &TConsultaCPF::Situacao},
    {"DigitoVerificador", &TConsultaCPF::DigitoVerificador},
    {"Emissao", nullptr, &TConsultaCPF::Emissao},
    {"CodCtrlControle", &TConsultaCPF::CodCtrlControle},
};

using C = TConsultaCNPJ;
// CEP is the one integer member, so its row passes two nullptr to reach the third pointer.
const TMembro<C> kCNPJ[] = {
    {"RazaoSocial", &C::RazaoSocial},
    {"NomeFantasia", &C::NomeFantasia},
    {"Documento", &C::Documento},
    {"eMail", &C::eMail},
    {"DataAbertura", nullptr, &C::DataAbertura},
    {"EmpresaTipo", &C::EmpresaTipo},
    {"NaturezaJuridica", &C::NaturezaJuridica},
    {"EFR", &C::EFR},
    {"Situacao", &C::Situacao},
    {"DataSituacao", nullptr, &C::DataSituacao},
    {"MotivoSituacaoCad", &C::MotivoSituacaoCad},
    {"CNAE1", &C::CNAE1},
    {"CNAE2", &C::CNAE2},
    {"Logradouro", &C::Logradouro},
    {"Numero", &C::Numero},
    {"Comple", &C::Comple},
    {"Bairro", &C::Bairro},
    {"CEP", nullptr, nullptr, &C::CEP},
    {"Cidade", &C::Cidade},
    {"SiglaUF", &C::SiglaUF},
    {"DDD", &C::DDD},
    {"Telefone", &C::Telefone},
};

template <class R, size_t N> std::unique_ptr<R> Le(const TJSONValue* pJSON, const TMembro<R> (&pMembros)[N]) {
    if (!pJSON)
        return nullptr;
    // Chave goes to the constructor the records inherit from TKorvelObject and has no table row,
    // which is why Escreve leaves it out.
    auto r = std::make_unique<R>(TJSONUtil::GetStr(pJSON, "Chave"));
    for (const auto& m : pMembros) {
        if (m.Texto)
            (*r).*m.Texto = TJSONUtil::GetStr(pJSON, m.Nome);
        else if (m.Data)
            (*r).*m.Data = TJSONUtil::GetDateTime(pJSON, m.Nome);
        else
            (*r).*m.Inteiro = TJSONUtil::GetInt(pJSON, m.Nome);
    }
    return r;
}

template <class R, size_t N> std::unique_ptr<TJSONValue> Escreve(const R* pRegistro, const TMembro<R> (&pMembros)[N]) {
    if (!pRegistro)
        return nullptr;
    // Starts as an object, so a record with empty members still gives the full set of names.
    auto j = std::make_unique<TJSONValue>(TJSONValue::object());
    for (const auto& m : pMembros) {
        if (m.Texto)
            (*j)[m.Nome] = TJSONUtil::SetStr(pRegistro->*m.Texto);
        else if (m.Data)
            (*j)[m.Nome] = TJSONUtil::SetDateTime(pRegistro->*m.Data, kData);
        else
            (*j)[m.Nome] = TJSONUtil::SetInt(pRegistro->*m.Inteiro);
    }
    return j;
}

} // namespace

std::unique_ptr<TConsultaCPF> TConsultaCPFHelper::fromJSON(const TJSONValue* pJSON) {
    return Le(pJSON, kCPF);
}

std::unique_ptr<TJSONValue> TConsultaCPFHelper::toJSON(const TConsultaCPF* pConsulta) {
    return Escreve(pConsulta, kCPF);
}

std::unique_ptr<TConsultaCNPJ> TConsultaCNPJHelper::fromJSON(const TJSONValue* pJSON) {
    return Le(pJSON, kCNPJ);
}

std::unique_ptr<TJSONValue> TConsultaCNPJHelper::toJSON(const TConsultaCNPJ* pConsulta) {
    return Escreve(pConsulta, kCNPJ);
}
