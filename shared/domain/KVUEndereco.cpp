/*
 * Converts addresses and their alternative checkout keys to and from JSON, and splits an address
 * key into branch and number. The constructor fills CodFil and NumEnd from the key, but fromJSON
 * then overwrites both from their own entries. CNPJ and CPF are views of the one Documento field,
 * chosen by person type, so toJSON writes them but fromJSON does not read them back. The order of
 * reads in fromJSON matters where a second entry backs up or overrides the first.
 */
#include "shared/domain/KVUEndereco.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUJSONDominio.h"

TParceiroChaveCheckout::TParceiroChaveCheckout(const std::string& pChave) {
    if (!pChave.empty())
        throw TKorvelException("Não implementado TParceiroChaveCheckout.Create");
}

// The key "00112" gives CodFil "001" and NumEnd 12; an empty key gives an empty branch and 0.
TEndereco::TEndereco(const std::string& pChave)
    : TKorvelObject(pChave), CodFil(TEnderecoHelper::ExtraiCodfilDaChave(pChave)),
      NumEnd(TEnderecoHelper::ExtraiNumendDaChave(pChave)) {}

void TEndereco::SetTipoPessoaInt(int Value) {
    // The check comes before the cast, so a number such as 9 leaves the earlier TipoPessoa in
    // place.
    if (Value >= 0 && Value <= 5)
        TipoPessoa = static_cast<TEnumTipoParceiro>(Value);
}

std::string TEndereco::CNPJ() const {
    // Each type other than Fisica treats the document as a CNPJ, so at most one of CNPJ and CPF is
    // non-empty.
    return TipoPessoa != TEnumTipoParceiro::TEnumTipoParceiro_Fisica ? Documento : std::string();
}

std::string TEndereco::CPF() const {
    return TipoPessoa == TEnumTipoParceiro::TEnumTipoParceiro_Fisica ? Documento : std::string();
}

void TEndereco::SetDDD(const std::string& Value) {
    // "119" becomes "11", and "1 " becomes "1".
    FDDD = Length(Value) < 3 ? Trim(Value) : Copy(Value, 1, 2);
}

void TEndereco::SetTelefone(const std::string& Value) {
    FTelefone = Trim(Value);
}

std::string TEnderecoHelper::MontaChave(const std::string& pCodfil, int pNumend) {
    // The number is not padded: "001" and 7 give "0017". The two methods below recover the parts
    // only when the branch has exactly 3 characters.
    return pCodfil.empty() ? std::string() : pCodfil + IntToStr(pNumend);
}

std::string TEnderecoHelper::ExtraiCodfilDaChave(const std::string& pChave) {
    return Copy(pChave, 1, 3);
}

int TEnderecoHelper::ExtraiNumendDaChave(const std::string& pChave) {
    // Starts right after the branch; 99 is simply a generous upper bound that takes the rest of
    // the key.
    return StrToIntDef(Copy(pChave, 4, 99), 0);
}

std::unique_ptr<TEndereco> TEnderecoHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto e = std::make_unique<TEndereco>(jsondominio::Chave(o));
    e->FilCli = TJSONUtil::GetStr(o, "FilCli");
    e->CodCli = TJSONUtil::GetStr(o, "CodCli");
    e->CodFil = TJSONUtil::GetStr(o, "CodFil");
    e->NumEnd = TJSONUtil::GetInt(o, "NumEnd");
    e->CodIbg = TJSONUtil::GetInt64(o, "CodIbg");
    e->Logradouro = TJSONUtil::GetStr(o, "Logradouro");
    // A street of spaces counts as missing and falls back to "Endereco". toJSON writes the result
    // under "Logradouro" alone.
    if (Trim(e->Logradouro).empty())
        e->Logradouro = TJSONUtil::GetStr(o, "Endereco");
    e->Numero = TJSONUtil::GetStr(o, "Numero");
    e->Comple = TJSONUtil::GetStr(o, "Comple");
    e->Bairro = TJSONUtil::GetStr(o, "Bairro");
    e->TipoPessoa = TEnum::TipoParceiroFromInt(TJSONUtil::GetInt(o, "TipoPessoa"));
    // Applied after "TipoPessoa", so a number from 0 to 5 here wins; swapping the two reads would
    // reverse that.
    e->SetTipoPessoaInt(TJSONUtil::GetInt(o, "TipoPessoaInt"));
    e->Documento = TJSONUtil::GetStr(o, "Documento");
    e->Documento2 = TJSONUtil::GetStr(o, "Documento2");
    e->CEP = TJSONUtil::GetInt(o, "CEP");
    // A postal code may arrive as text: when the numeric read gives 0, the same entry is read as a
    // string, so " 1310100 " becomes 1310100. Text that is not an integer leaves 0.
    if (e->CEP == 0)
        e->CEP = StrToIntDef(Trim(TJSONUtil::GetStr(o, "CEP")), 0);
    e->CodPai = TJSONUtil::GetInt(o, "CodPai");
    e->SiglaUF = TJSONUtil::GetStr(o, "SiglaUF");
    // Same fallback as for the street, here from "SiglaUF" to "UF".
    if (Trim(e->SiglaUF).empty())
        e->SiglaUF = TJSONUtil::GetStr(o, "UF");
    e->SetDDD(TJSONUtil::GetStr(o, "DDD"));
    e->SetTelefone(TJSONUtil::GetStr(o, "Telefone"));
    e->Cidade = TJSONUtil::GetStr(o, "Cidade");
    e->InsMun = TJSONUtil::GetStr(o, "InsMun");
    e->Pais = TJSONUtil::GetStr(o, "Pais");
    e->Tipo = TJSONUtil::GetInt(o, "Tipo");
    // The address takes ownership of the key object; a null from the helper is stored as no
    // alternative key.
    e->SetChaveAlternativaParceiro(
        TParceiroChaveCheckoutHelper::fromJSON(TJSONUtil::GetObj(o, "ChaveAlternativaParceiro")));
    e->ChaveAlternativaEndereco = TJSONUtil::GetInt(o, "ChaveAlternativaEndereco");
    e->CodigoMunicipio = TJSONUtil::GetStr(o, "CodigoMunicipio");
    e->Usuario = TUsuarioHelper::fromJSON(TJSONUtil::GetObj(o, "Usuario"));
    e->CodigoExterno = TJSONUtil::GetStr(o, "CodigoExterno");
    return e;
}

TJSONValue TEnderecoHelper::toJSON(const TEndereco* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    const TEndereco& e = *pObject;
    TJSONValue o = TJSONValue::object();
    o["FilCli"] = TJSONUtil::SetStr(e.FilCli);
    o["CodCli"] = TJSONUtil::SetStr(e.CodCli);
    o["CodFil"] = TJSONUtil::SetStr(e.CodFil);
    o["NumEnd"] = TJSONUtil::SetInt(e.NumEnd);
    o["CodIbg"] = TJSONUtil::SetInt64(e.CodIbg);
    o["Logradouro"] = TJSONUtil::SetStr(e.Logradouro);
    o["Numero"] = TJSONUtil::SetStr(e.Numero);
    o["Comple"] = TJSONUtil::SetStr(e.Comple);
    o["Bairro"] = TJSONUtil::SetStr(e.Bairro);
    o["TipoPessoa"] = TJSONUtil::SetInt(TEnum::TipoParceiroToInt(e.TipoPessoa));
    // The same field goes out twice, above through the TEnum mapping and here as its raw enum
    // number.
    o["TipoPessoaInt"] = TJSONUtil::SetInt(e.TipoPessoaInt());
    o["Documento"] = TJSONUtil::SetStr(e.Documento);
    o["Documento2"] = TJSONUtil::SetStr(e.Documento2);
    // Written as a number, so leading zeros are not kept: 01310100 goes out as 1310100.
    o["CEP"] = TJSONUtil::SetInt(e.CEP);
    o["CodPai"] = TJSONUtil::SetInt(e.CodPai);
    o["CNPJ"] = TJSONUtil::SetStr(e.CNPJ());
    o["CPF"] = TJSONUtil::SetStr(e.CPF());
    o["SiglaUF"] = TJSONUtil::SetStr(e.SiglaUF);
    o["DDD"] = TJSONUtil::SetStr(e.DDD());
    o["Telefone"] = TJSONUtil::SetStr(e.Telefone());
    o["Cidade"] = TJSONUtil::SetStr(e.Cidade);
    o["InsMun"] = TJSONUtil::SetStr(e.InsMun);
    o["Pais"] = TJSONUtil::SetStr(e.Pais);
    o["Tipo"] = TJSONUtil::SetInt(e.Tipo);
    jsondominio::Poe(o, "ChaveAlternativaParceiro", TParceiroChaveCheckoutHelper::toJSON(e.ChaveAlternativaParceiro()));
    o["ChaveAlternativaEndereco"] = TJSONUtil::SetInt(e.ChaveAlternativaEndereco);
    o["CodigoMunicipio"] = TJSONUtil::SetStr(e.CodigoMunicipio);
    jsondominio::Poe(o, "Usuario", TUsuarioHelper::toJSON(e.Usuario.get()));
    o["CodigoExterno"] = TJSONUtil::SetStr(e.CodigoExterno);
    return o;
}

std::unique_ptr<TParceiroChaveCheckout> TParceiroChaveCheckoutHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    // Built with the default empty key, since the constructor raises on any other; the fields are
    // filled afterwards.
    auto c = std::make_unique<TParceiroChaveCheckout>();
    c->Filial = TJSONUtil::GetStr(o, "Filial");
    c->NumeroECF = TJSONUtil::GetStr(o, "NumeroECF");
    c->Chave = TJSONUtil::GetInt(o, "Chave");
    return c;
}

TJSONValue TParceiroChaveCheckoutHelper::toJSON(const TParceiroChaveCheckout* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Filial"] = TJSONUtil::SetStr(pObject->Filial);
    o["NumeroECF"] = TJSONUtil::SetStr(pObject->NumeroECF);
    o["Chave"] = TJSONUtil::SetInt(pObject->Chave);
    return o;
}
