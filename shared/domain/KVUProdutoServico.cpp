/*
 * Checks product barcodes, builds a product's package list, formats service codes and converts
 * products to and from JSON. The setters store barcodes and NCM as received, and the getters
 * filter them on each read. The JSON writer goes through those getters, so a code they refuse
 * leaves as empty text although the product still holds it. The reader and writer use the same
 * field names, so a renamed or added field has to change in both.
 */
#include "shared/domain/KVUProdutoServico.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUJSONDominio.h"

namespace {

// GS1 prefixes that no goods in open circulation carry: restricted circulation (020-029,
// 040-049, 200-299) and coupons or refund receipts (050-059, 980-999).
bool PrefixoGtinValido(const std::string& gtin13) {
    // Needs a digits-only text, which GtinValido has checked before. The number is read as
    // decimal, so "025" becomes 25 and the limits below carry no leading zeros.
    const int prefixo = std::stoi(gtin13.substr(0, 3));
    // The range 40 to 59 joins the restricted 040-049 with the coupon 050-059, and three digits
    // cannot exceed 999, so 980 needs no upper limit.
    return !((prefixo >= 20 && prefixo <= 29) || (prefixo >= 40 && prefixo <= 59) ||
             (prefixo >= 200 && prefixo <= 299) || prefixo >= 980);
}

// Weights run from the right: the digit next to the check digit counts three times, the one before
// it once, and so on. Counting from that end lets one loop serve all four lengths without padding.
bool DigitoGtinValido(const std::string& codigo) {
    int soma = 0;
    const size_t n = codigo.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const int digito = codigo[n - 2 - i] - '0';
        soma += (i % 2 == 0) ? digito * 3 : digito;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For "12345670" the
    // sum is 21+6+15+4+9+2+3 = 60, which gives 0 and matches the last digit.
    return (10 - soma % 10) % 10 == codigo[n - 1] - '0';
}

// Trim serves only the blank test. A code with blanks around it is not repaired: " 12345670" has 9
// characters and gives an empty result.
std::string GtinOuVazio(const std::string& codigo) {
    return (!Trim(codigo).empty() && GtinValido(codigo)) ? codigo : std::string();
}

} // namespace

bool GtinValido(const std::string& pCodigo) {
    const size_t n = pCodigo.size();
    // Has to come first, since the later steps index from the end and do arithmetic on the
    // characters as digits.
    if ((n != 8 && n != 12 && n != 13 && n != 14) || !IsDigitText(pCodigo))
        return false;
    // Tested on the code as given. The check digit of a GTIN-14 covers its indicator too, so it
    // must be checked before the indicator is dropped.
    if (!DigitoGtinValido(pCodigo))
        return false;
    // An 8-digit code is accepted on its check digit alone; the prefix ranges are not applied to
    // it.
    if (n == 8)
        return true;
    // The prefix is read on the 13-digit form: GTIN-12 gains a leading zero, GTIN-14 loses its indicator.
    const std::string gtin13 = n == 12 ? "0" + pCodigo : n == 14 ? pCodigo.substr(1) : pCodigo;
    // The added zero matters for 12 digits: a code starting with 21 is read as prefix 021 and
    // refused, while one starting with 61 is read as 061 and accepted.
    return PrefixoGtinValido(gtin13);
}

TProdutoServico::TProdutoServico(const Variant& pChave) : TKorvelObject(VarToStr(pChave)) {}

// A caller cannot tell a missing barcode from a refused one, as both come back empty.
std::string TProdutoServico::CodEan() const {
    return GtinOuVazio(FCodEan);
}

std::string TProdutoServico::CodEanTrib() const {
    return GtinOuVazio(FCodEanTrib);
}

// Only the length decides, not the content: "22030000" and "00" are returned, "2203" gives an
// empty text.
std::string TProdutoServico::CodNcm() const {
    const int n = Length(FCodNcm);
    return (n == 8 || n == 2) ? FCodNcm : std::string();
}

void TProdutoServico::addEmbalagem(const std::shared_ptr<TMedida>& pMedida, double pFatconEmb) {
    // This compares pointers, not unit names: only the very object held in Medida counts as the
    // product's own unit.
    if (!pMedida || pMedida == Medida)
        return;
    // Unit and factor together identify a package, so unit CX may appear with factor 12 and again
    // with factor 6, but the same pair is added once.
    const std::string chave = pMedida->UniMed + FloatToStr(pFatconEmb);
    if (FEmbalagemList.Exists(chave))
        return;
    auto embalagem = std::make_unique<TEmbalagem>(chave);
    embalagem->FatconEmb = pFatconEmb;
    embalagem->Medida = pMedida;
    FEmbalagemList.Add(std::move(embalagem));
}

// Works on code points so that a multi-byte character is never split. Codes under 3 characters
// return unchanged, without dot or padding.
std::string TProdutoServico::GetCodSrvFormatado() const {
    const std::u32string codigo = Utf8ToCodePoints(CodSrv);
    if (codigo.size() < 3)
        return CodSrv;
    std::u32string r;
    for (auto it = codigo.rbegin(); it != codigo.rend(); ++it) {
        r.insert(r.begin(), *it);
        // True only once, since the dot makes the length 3. "702" grows as "2", ".02", "7.02" and
        // is then padded to "07.02"; "1401" becomes "14.01" and needs no padding.
        if (r.size() == 2)
            r.insert(r.begin(), U'.');
    }
    return PadLeft(CodePointsToUtf8(r), 5, U'0');
}

// An empty branch gives an empty key, whatever the sequence; otherwise both parts are joined
// without separator or padding.
std::string TProdutoServicoHelper::MontaChave(const std::string& pFilmat, const std::string& pSequen) {
    return pFilmat.empty() ? std::string() : pFilmat + pSequen;
}

// The last-purchase values, PrecoCompra and CodEanTrib are not read here, nor does toJSON write
// them.
std::unique_ptr<TProdutoServico> TProdutoServicoHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto p = std::make_unique<TProdutoServico>(Variant(jsondominio::Chave(o)));
    p->Espmat = TJSONUtil::GetStr(o, "Espmat");
    p->Desmat = TJSONUtil::GetStr(o, "Desmat");
    p->Filmat = TJSONUtil::GetStr(o, "Filmat");
    p->Codmat = TJSONUtil::GetStr(o, "Codmat");
    p->Codcor = TJSONUtil::GetInt(o, "Codcor");
    p->Codtam = TJSONUtil::GetInt(o, "Codtam");
    p->ReferenciaVenda = TJSONUtil::GetStr(o, "ReferenciaVenda");
    p->CodigoFiscal = TJSONUtil::GetStr(o, "CodigoFiscal");
    p->RefPro = TJSONUtil::GetStr(o, "RefPro");
    p->NomPro = TJSONUtil::GetStr(o, "NomPro");
    p->RefBas = TJSONUtil::GetStr(o, "RefBas");
    p->SetCodEan(TJSONUtil::GetStr(o, "CodEan"));
    p->CodAnt = TJSONUtil::GetStr(o, "CodAnt");
    // The product gets a unit object of its own, so addEmbalagem will not recognise another object
    // with the same unit name as this one.
    p->Medida = TMedidaHelper::fromJSON(TJSONUtil::GetObj(o, "Medida"));
    p->SetMedidaVenda(TMedidaHelper::fromJSON(TJSONUtil::GetObj(o, "MedidaVenda")));
    p->SetMedidaCompra(TMedidaHelper::fromJSON(TJSONUtil::GetObj(o, "MedidaCompra")));
    // An absent code is read as "99" rather than as empty text.
    p->CodFps = TEnum::TipoItemFromStr(TJSONUtil::GetStr(o, "CodFps", "99"));
    p->SetCodNcm(TJSONUtil::GetStr(o, "CodNcm"));
    p->Cod_Ex = TJSONUtil::GetInt(o, "Cod_Ex");
    p->GenNcm = TJSONUtil::GetStr(o, "GenNcm");
    p->CodSrv = TJSONUtil::GetStr(o, "CodSrv");
    p->PerIcm = TJSONUtil::GetCurr(o, "PerIcm");
    p->TipoTributacao = TEnum::TipoTributacaoFromStr(TJSONUtil::GetStr(o, "TipoTributacao"));
    p->Codanp = TJSONUtil::GetStr(o, "Codanp");
    p->SitIpi = TJSONUtil::GetStr(o, "SitIpi");
    // Without the array the list stays empty, and elements that yield no package are skipped.
    // Packages go straight into the list, without the checks of addEmbalagem.
    if (const TJSONValue* embalagens = jsondominio::ArrayExato(o, "Embalagem"))
        for (const TJSONValue& e : *embalagens)
            if (auto embalagem = TEmbalagemHelper::fromJSON(&e))
                p->EmbalagemList().Add(std::move(embalagem));
    p->CodExt = TJSONUtil::GetStr(o, "CodExt");
    p->IipTpr = TJSONUtil::GetStr(o, "IipTpr");
    p->CodigoExcessaoIPI = TJSONUtil::GetInt(o, "CodigoExcessaoIPI");
    // The factor is a double but passes through Currency here and in toJSON, so it carries no more
    // decimals than that type keeps.
    p->FatCon = TJSONUtil::GetCurr(o, "FatCon").ToDouble();
    p->NatBcc = TJSONUtil::GetStr(o, "NatBcc");
    p->FilMar = TJSONUtil::GetStr(o, "FilMar");
    p->CodMar = TJSONUtil::GetStr(o, "CodMar");
    p->Kit = TJSONUtil::GetBool(o, "Kit");
    p->OrigemProduto = TEnum::OrigemProdutoFromInt(TJSONUtil::GetInt(o, "OrigemProduto"));
    p->CodCEST = TJSONUtil::GetStr(o, "CodCEST");
    p->CodEnqIPI = TJSONUtil::GetStr(o, "CodEnqIPI");
    p->Classe1 = TJSONUtil::GetInt(o, "Classe1");
    p->Classe2 = TJSONUtil::GetInt(o, "Classe2");
    p->Classe3 = TJSONUtil::GetInt(o, "Classe3");
    p->Classe4 = TJSONUtil::GetInt(o, "Classe4");
    p->Departamento = TJSONUtil::GetInt(o, "Departamento");
    p->PercentualImpostoImportacao = TJSONUtil::GetCurr(o, "PercentualImpostoImportacao");
    p->UsaLote = TJSONUtil::GetBool(o, "UsaLote");
    p->UsaEmbalagem = TJSONUtil::GetBool(o, "UsaEmbalagem");
    p->PesoLiquido = TJSONUtil::GetCurr(o, "PesoLiquido");
    p->PesoBruto = TJSONUtil::GetCurr(o, "PesoBruto");
    p->Divisao = TJSONUtil::GetStr(o, "Divisao");
    p->SubDivisao = TJSONUtil::GetStr(o, "SubDivisao");
    p->NomeDivisao = TJSONUtil::GetStr(o, "NomeDivisao");
    p->NomeSubDivisao = TJSONUtil::GetStr(o, "NomeSubDivisao");
    p->LoteIndividualizadoDNA = TJSONUtil::GetBool(o, "LoteIndividualizadoDNA");
    p->Observacao = TJSONUtil::GetStr(o, "Observacao");
    return p;
}

TJSONValue TProdutoServicoHelper::toJSON(const TProdutoServico* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    const TProdutoServico& p = *pObject;
    TJSONValue o = TJSONValue::object();
    o["Espmat"] = TJSONUtil::SetStr(p.Espmat);
    o["Desmat"] = TJSONUtil::SetStr(p.Desmat);
    o["Filmat"] = TJSONUtil::SetStr(p.Filmat);
    o["Codmat"] = TJSONUtil::SetStr(p.Codmat);
    o["Codcor"] = TJSONUtil::SetInt(p.Codcor);
    o["Codtam"] = TJSONUtil::SetInt(p.Codtam);
    o["ReferenciaVenda"] = TJSONUtil::SetStr(p.ReferenciaVenda);
    o["CodigoFiscal"] = TJSONUtil::SetStr(p.CodigoFiscal);
    o["RefPro"] = TJSONUtil::SetStr(p.RefPro);
    o["NomPro"] = TJSONUtil::SetStr(p.NomPro);
    o["RefBas"] = TJSONUtil::SetStr(p.RefBas);
    o["CodEan"] = TJSONUtil::SetStr(p.CodEan());
    o["CodAnt"] = TJSONUtil::SetStr(p.CodAnt);
    jsondominio::Poe(o, "Medida", TMedidaHelper::toJSON(p.Medida.get()));
    jsondominio::Poe(o, "MedidaVenda", TMedidaHelper::toJSON(p.MedidaVenda()));
    jsondominio::Poe(o, "MedidaCompra", TMedidaHelper::toJSON(p.MedidaCompra()));
    o["CodFps"] = TJSONUtil::SetStr(TEnum::TipoItemToStr(p.CodFps));
    o["CodNcm"] = TJSONUtil::SetStr(p.CodNcm());
    o["Cod_Ex"] = TJSONUtil::SetInt(p.Cod_Ex);
    o["GenNcm"] = TJSONUtil::SetStr(p.GenNcm);
    o["CodSrv"] = TJSONUtil::SetStr(p.CodSrv);
    o["PerIcm"] = TJSONUtil::SetCurr(p.PerIcm);
    o["TipoTributacao"] = TJSONUtil::SetStr(TEnum::TipoTributacaoToStr(p.TipoTributacao));
    o["Codanp"] = TJSONUtil::SetStr(p.Codanp);
    o["SitIpi"] = TJSONUtil::SetStr(p.SitIpi);
    // The array is written even when the product has no packages, and null elements are left out.
    TJSONValue embalagens = TJSONValue::array();
    for (const auto& e : p.EmbalagemList()) {
        TJSONValue j = TEmbalagemHelper::toJSON(e.get());
        if (!j.is_null())
            embalagens.push_back(std::move(j));
    }
    o["Embalagem"] = std::move(embalagens);
    o["CodExt"] = TJSONUtil::SetStr(p.CodExt);
    o["IipTpr"] = TJSONUtil::SetStr(p.IipTpr);
    o["CodigoExcessaoIPI"] = TJSONUtil::SetInt(p.CodigoExcessaoIPI);
    o["FatCon"] = TJSONUtil::SetCurr(Currency(p.FatCon));
    o["NatBcc"] = TJSONUtil::SetStr(p.NatBcc);
    o["FilMar"] = TJSONUtil::SetStr(p.FilMar);
    o["CodMar"] = TJSONUtil::SetStr(p.CodMar);
    o["Kit"] = TJSONUtil::SetBool(p.Kit);
    o["OrigemProduto"] = TJSONUtil::SetInt(TEnum::OrigemProdutoToInt(p.OrigemProduto));
    o["CodCEST"] = TJSONUtil::SetStr(p.CodCEST);
    o["CodEnqIPI"] = TJSONUtil::SetStr(p.CodEnqIPI);
    o["Classe1"] = TJSONUtil::SetInt(p.Classe1);
    o["Classe2"] = TJSONUtil::SetInt(p.Classe2);
    o["Classe3"] = TJSONUtil::SetInt(p.Classe3);
    o["Classe4"] = TJSONUtil::SetInt(p.Classe4);
    o["Departamento"] = TJSONUtil::SetInt(p.Departamento);
    o["PercentualImpostoImportacao"] = TJSONUtil::SetCurr(p.PercentualImpostoImportacao);
    o["UsaLote"] = TJSONUtil::SetBool(p.UsaLote);
    o["UsaEmbalagem"] = TJSONUtil::SetBool(p.UsaEmbalagem);
    o["PesoLiquido"] = TJSONUtil::SetCurr(p.PesoLiquido);
    o["PesoBruto"] = TJSONUtil::SetCurr(p.PesoBruto);
    o["Divisao"] = TJSONUtil::SetStr(p.Divisao);
    o["SubDivisao"] = TJSONUtil::SetStr(p.SubDivisao);
    o["NomeDivisao"] = TJSONUtil::SetStr(p.NomeDivisao);
    o["NomeSubDivisao"] = TJSONUtil::SetStr(p.NomeSubDivisao);
    o["LoteIndividualizadoDNA"] = TJSONUtil::SetBool(p.LoteIndividualizadoDNA);
    o["Observacao"] = TJSONUtil::SetStr(p.Observacao);
    return o;
}

// Returns nullptr when the array is not found but an empty list when it has no elements, so
// callers can tell the two apart. Unreadable elements are skipped, which can make the list shorter
// than the array.
std::unique_ptr<TKorvelList<TProdutoServico>> TProdutoServicoHelper::ListaFromJSON(const TJSONValue* pJsonObj,
                                                                                   const std::string& ArrayName) {
    const TJSONValue* a = jsondominio::ArrayExato(jsondominio::Objeto(pJsonObj), ArrayName);
    if (a == nullptr)
        return nullptr;
    auto lista = std::make_unique<TKorvelList<TProdutoServico>>();
    for (const TJSONValue& e : *a)
        if (auto p = fromJSON(&e))
            lista->Add(std::move(p));
    return lista;
}
