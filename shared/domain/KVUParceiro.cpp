/*
 * Implements the partner record: splitting its key, deriving document numbers from the stored
 * text, checking it, and converting it to and from JSON. The person type decides which of CNPJ and
 * CPF has a value, so at most one of them is filled for a given partner. Addresses read from JSON
 * are flagged for saving, and GravarEnderecos later reports that flag. Reading does not run
 * Validar, so a caller that needs a checked partner has to call it afterwards.
 */
#include "shared/domain/KVUParceiro.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUIdentificacoes.h"
#include "shared/domain/KVUJSONDominio.h"

// Copy counts from 1, so the first three characters become the branch and the rest the code:
// "001000123" gives "001" and "000123". The checkout key object is created here, and the relation
// set starts with rpCliente.
TParceiro::TParceiro(const std::string& pChave)
    : TKorvelObject(pChave), FilCli(Copy(pChave, 1, 3)), CodCli(Copy(pChave, 4, 99)),
      FChaveCheckout(std::make_unique<TParceiroChaveCheckout>()), FRelacaoParceiro{TEnumRelacaoParceiro::rpCliente} {}

// Gives at most the first 14 characters of the stored value; toJSON writes this shortened form
// too.
std::string TParceiro::Documento2() const {
    return Copy(FDocumento2, 1, 14);
}

// Applies to every person type except Fisica. The text is cut to 14 characters and then filled
// with zeros on the left: "191" becomes "00000000000191". An empty document returns early, as
// padding would otherwise turn it into fourteen zeros.
std::string TParceiro::CNPJ() const {
    const std::string doc = Trim(Documento);
    if (TipoPessoa == TEnumTipoParceiro::TEnumTipoParceiro_Fisica || doc.empty())
        return std::string();
    return PadLeft(Copy(doc, 1, 14), 14, U'0');
}

// The counterpart of CNPJ for type Fisica, with 11 digits: "123456789" becomes "00123456789".
std::string TParceiro::CPF() const {
    const std::string doc = Trim(Documento);
    if (TipoPessoa != TEnumTipoParceiro::TEnumTipoParceiro_Fisica || doc.empty())
        return std::string();
    return PadLeft(Copy(doc, 1, 11), 11, U'0');
}

// Replaces the whole set, then puts rpCliente back, so a caller cannot remove that relation by
// leaving it out of Value.
void TParceiro::SetRelacaoParceiro(const TSetOfRelacaoParceiro& Value) {
    FRelacaoParceiro = Value;
    FRelacaoParceiro.insert(TEnumRelacaoParceiro::rpCliente);
}

std::string TParceiro::NomeCompleto() const {
    const std::string fantasia = Trim(NomeFantasia);
    return fantasia.empty() ? RazaoSocial : RazaoSocial + " " + fantasia;
}

// One flagged address is enough; an empty list gives false.
bool TParceiro::GravarEnderecos() const {
    for (const auto& e : FEnderecoList)
        if (e->Gravar)
            return true;
    return false;
}

// Collects every problem instead of stopping at the first. The result is null when there is
// nothing to report, so callers test the pointer and not the count.
std::unique_ptr<TMensagemValidacaoList> TParceiro::Validar() const {
    auto lista = std::make_unique<TMensagemValidacaoList>();
    const std::string identificacao = TIdentificacoes::GetIdentificacaoParceiro(FilCli, CodCli);
    if (RazaoSocial.empty())
        lista->AddNew(tpErro, identificacao, "Nome é obrigatório.");
    // Sales to the final consumer skip both document rules. Otherwise a Brazilian partner must
    // have a document and a foreign one must not.
    if (!VendaAoConsumidor) {
        if (Brasil() && Documento.empty())
            lista->AddNew(tpErro, identificacao, "CPF/CNPJ é obrigatório.");
        if (!Brasil() && !Documento.empty())
            lista->AddNew(tpErro, identificacao, "CPF/CNPJ não pode ser informado para cliente estrangeiro.");
    }
    // Checked as a number, with 0 to 5 accepted, both ends included.
    const int tipo = TEnum::TipoParceiroToInt(TipoPessoa);
    if (tipo < 0 || tipo > 5)
        lista->AddNew(tpErro, identificacao, "Tipo de pessoa inválido.");
    if (lista->Count() == 0)
        return nullptr;
    return lista;
}

// The parts are joined without padding or separator, so the constructor splits the key back
// correctly only when pFilcli has exactly three characters.
std::string TParceiroHelper::MontaChave(const std::string& pFilcli, const std::string& pCodcli) {
    return pFilcli.empty() ? std::string() : pFilcli + pCodcli;
}

std::unique_ptr<TParceiro> TParceiroHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto p = std::make_unique<TParceiro>(jsondominio::Chave(o));
    // The constructor has already split the key into these two fields; its parts serve as
    // fallbacks for the explicit values.
    p->FilCli = TJSONUtil::GetStr(o, "FilCli", p->FilCli);
    p->CodCli = TJSONUtil::GetStr(o, "CodCli", p->CodCli);
    p->RazaoSocial = TJSONUtil::GetStr(o, "RazaoSocial");
    p->NomeFantasia = TJSONUtil::GetStr(o, "NomeFantasia");
    p->CodigoPais = TJSONUtil::GetInt(o, "CodigoPais");
    p->Documento = TJSONUtil::GetStr(o, "Documento");
    p->SetDocumento2(TJSONUtil::GetStr(o, "Documento2"));
    p->Sufram = TJSONUtil::GetStr(o, "Sufram");
    p->TipoPessoa = TEnum::TipoParceiroFromInt(TJSONUtil::GetInt(o, "TipoPessoa"));
    p->VendaAoConsumidor = TJSONUtil::GetBool(o, "VendaAoConsumidor");
    // Elements that give no address are skipped. Setting Gravar makes GravarEnderecos return true
    // for this partner.
    if (const TJSONValue* enderecos = jsondominio::Array(o, "Enderecos"))
        for (const TJSONValue& e : *enderecos)
            if (auto endereco = TEnderecoHelper::fromJSON(&e)) {
                endereco->Gravar = true;
                p->EnderecoList().Add(std::move(endereco));
            }
    // A single "Endereco" is accepted besides the array and is appended after its entries. toJSON
    // writes all of them under "Enderecos".
    if (auto endereco = TEnderecoHelper::fromJSON(TJSONUtil::GetObj(o, "Endereco"))) {
        endereco->Gravar = true;
        p->EnderecoList().Add(std::move(endereco));
    }
    p->RegimeTributario = TEnum::RegimeTributarioFromInt(
        TJSONUtil::GetInt(o, "RegimeTributario", TEnum::RegimeTributarioToInt(p->RegimeTributario)));
    p->SigEst = TJSONUtil::GetStr(o, "SigEst");
    p->eMail = TJSONUtil::GetStr(o, "eMail");
    p->DatNas = TJSONUtil::GetDateTime(o, "DatNas");
    p->CodSex = TEnum::SexoFromInt(TJSONUtil::GetInt(o, "CodSex"));
    p->EstadoCivil = TEnum::EstadoCivilFromInt(TJSONUtil::GetInt(o, "EstadoCivil"));
    p->Observ = TJSONUtil::GetStr(o, "Observ");
    p->CelularDDD = TJSONUtil::GetStr(o, "CelularDDD");
    p->Celular = TJSONUtil::GetStr(o, "Celular");
    p->Documento2Orgao = TJSONUtil::GetStr(o, "Documento2Orgao");
    p->Documento2Uf = TJSONUtil::GetStr(o, "Documento2Uf");
    p->Documento2Emissao = TJSONUtil::GetDateTime(o, "Documento2Emissao");
    // Replaced only when the JSON supplies one; otherwise the object made by the constructor stays
    // in place.
    if (auto chave = TParceiroChaveCheckoutHelper::fromJSON(TJSONUtil::GetObj(o, "ChaveCheckout")))
        p->SetChaveCheckout(std::move(chave));
    p->Revenda = TJSONUtil::GetBool(o, "Revenda");
    p->Isento = TJSONUtil::GetBool(o, "Isento");
    p->InscricaoEstadual = TJSONUtil::GetStr(o, "InscricaoEstadual");
    p->TipoDocumento = TJSONUtil::GetStr(o, "TipoDocumento");
    p->FilEnd = TJSONUtil::GetStr(o, "FilEnd");
    p->NumEnd = TJSONUtil::GetInt(o, "NumEnd");
    p->ValorLimiteCredito = TJSONUtil::GetCurr(o, "ValorLimiteCredito");
    p->VencimentoLimiteCredito = TJSONUtil::GetDateTime(o, "VencimentoLimiteCredito");
    p->Denegado = TEnum::ParceiroDenegadoFromInt(TJSONUtil::GetInt(o, "Denegado"));
    p->CodigoExterno = TJSONUtil::GetStr(o, "CodigoExterno");
    // This date and FidelizacaoChave are taken in here but are not among the keys toJSON writes.
    p->DataOperacao = TJSONUtil::GetDateTime(o, "DataOperacao");
    p->FidelizacaoChave = TJSONUtil::GetInt(o, "FidelizacaoChave");
    return p;
}

TJSONValue TParceiroHelper::toJSON(const TParceiro* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    const TParceiro& p = *pObject;
    TJSONValue o = TJSONValue::object();
    o["FilCli"] = TJSONUtil::SetStr(p.FilCli);
    o["CodCli"] = TJSONUtil::SetStr(p.CodCli);
    o["RazaoSocial"] = TJSONUtil::SetStr(p.RazaoSocial);
    o["NomeFantasia"] = TJSONUtil::SetStr(p.NomeFantasia);
    o["CodigoPais"] = TJSONUtil::SetInt(p.CodigoPais);
    o["Documento"] = TJSONUtil::SetStr(p.Documento);
    o["Documento2"] = TJSONUtil::SetStr(p.Documento2());
    o["Sufram"] = TJSONUtil::SetStr(p.Sufram);
    o["TipoPessoa"] = TJSONUtil::SetInt(TEnum::TipoParceiroToInt(p.TipoPessoa));
    o["VendaAoConsumidor"] = TJSONUtil::SetBool(p.VendaAoConsumidor);
    TJSONValue enderecos = TJSONValue::array();
    for (const auto& e : p.EnderecoList()) {
        // Null results are dropped, so the array holds no null entries and is written empty when
        // there are no addresses.
        TJSONValue j = TEnderecoHelper::toJSON(e.get());
        if (!j.is_null())
            enderecos.push_back(std::move(j));
    }
    o["Enderecos"] = std::move(enderecos);
    o["RegimeTributario"] = TJSONUtil::SetInt(TEnum::RegimeTributarioToInt(p.RegimeTributario));
    o["SigEst"] = TJSONUtil::SetStr(p.SigEst);
    o["eMail"] = TJSONUtil::SetStr(p.eMail);
    o["DatNas"] = jsondominio::Data(p.DatNas);
    o["CodSex"] = TJSONUtil::SetInt(TEnum::SexoToInt(p.CodSex));
    o["EstadoCivil"] = TJSONUtil::SetInt(TEnum::EstadoCivilToInt(p.EstadoCivil));
    o["Observ"] = TJSONUtil::SetStr(p.Observ);
    o["CelularDDD"] = TJSONUtil::SetStr(p.CelularDDD);
    o["Celular"] = TJSONUtil::SetStr(p.Celular);
    o["Documento2Orgao"] = TJSONUtil::SetStr(p.Documento2Orgao);
    o["Documento2Uf"] = TJSONUtil::SetStr(p.Documento2Uf);
    o["Documento2Emissao"] = jsondominio::Data(p.Documento2Emissao);
    jsondominio::Poe(o, "ChaveCheckout", TParceiroChaveCheckoutHelper::toJSON(p.ChaveCheckout()));
    o["Revenda"] = TJSONUtil::SetBool(p.Revenda);
    o["Isento"] = TJSONUtil::SetBool(p.Isento);
    o["InscricaoEstadual"] = TJSONUtil::SetStr(p.InscricaoEstadual);
    o["TipoDocumento"] = TJSONUtil::SetStr(p.TipoDocumento);
    o["FilEnd"] = TJSONUtil::SetStr(p.FilEnd);
    o["NumEnd"] = TJSONUtil::SetInt(p.NumEnd);
    o["ValorLimiteCredito"] = TJSONUtil::SetCurr(p.ValorLimiteCredito);
    o["VencimentoLimiteCredito"] = jsondominio::Data(p.VencimentoLimiteCredito);
    o["Denegado"] = TJSONUtil::SetInt(TEnum::ParceiroDenegadoToInt(p.Denegado));
    o["CodigoExterno"] = TJSONUtil::SetStr(p.CodigoExterno);
    return o;
}
