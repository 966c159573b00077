/*
 * Converts the results of SAT operations to JSON and back, and builds the log text of a device
 * message. Each writer has a matching reader that uses the same key names, so a key renamed on one
 * side only would be read back as absent. The readers first pass their input through one shared
 * check and then fill a fresh object, so nothing is left over from an earlier answer. The
 * authorisation and cancellation results nest the device message and reuse its own converter pair.
 */
#include "fiscal/edocs/sat/KVURetornoSAT.h"

#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

namespace {

// The check in front of each reader. Null is tested before is_object, so a missing value raises
// the same error as an array or a text. pNome opens the error sentence, as in "Mensagem do SAT
// inválido.", and tells which answer was malformed. The pointer is handed back unchanged, and the
// caller of the reader still owns the value.
const TJSONValue* Objeto(const TJSONValue* pJsonObj, const char* pNome) {
    if (!pJsonObj || !pJsonObj->is_object())
        throw Exception(std::string(pNome) + " inválido.");
    return pJsonObj;
}

} // namespace

// MensagemSistema decides whether there is anything to log: codes and texts that are set without
// it are left out as well. With MensagemSistema "Falha" and CodigoDeRetorno 7 the text begins with
// Falha, followed on the next line by codigoDeRetorno="7".
std::string TMensagemSAT::GetMensagemLog() const {
    if (MensagemSistema.empty())
        return {};
    return MensagemSistema + "\r\ncodigoDeRetorno=\"" + std::to_string(CodigoDeRetorno) + "\"\r\nmensagemDeRetorno=\"" +
           MensagemDeRetorno + "\"\r\ncodigoDeErro=\"" + std::to_string(CodigoDeErro) + "\"\r\nmensagemRetorno=\"" +
           MensagemDeErro + "\"";
}

// Also used for the nested message of the authorisation and cancellation results, so a key changed
// here changes those two JSON forms too.
TJSONValue TRetornoSATHelper::toJSON(const TMensagemSAT& m) {
    TJSONValue j = TJSONValue::object();
    j["CodigoDeRetorno"] = TJSONUtil::SetInt(m.CodigoDeRetorno);
    j["MensagemDeRetorno"] = TJSONUtil::SetStr(m.MensagemDeRetorno);
    j["CodigoDeErro"] = TJSONUtil::SetInt(m.CodigoDeErro);
    j["MensagemDeErro"] = TJSONUtil::SetStr(m.MensagemDeErro);
    j["MensagemSistema"] = TJSONUtil::SetStr(m.MensagemSistema);
    return j;
}

// Raises on null, so a caller for whom the message is optional has to test the pointer first, as
// the two readers below do.
TMensagemSAT TRetornoSATHelper::MensagemFromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* j = Objeto(pJsonObj, "Mensagem do SAT");
    TMensagemSAT m;
    m.CodigoDeRetorno = TJSONUtil::GetInt(j, "CodigoDeRetorno");
    m.MensagemDeRetorno = TJSONUtil::GetStr(j, "MensagemDeRetorno");
    m.CodigoDeErro = TJSONUtil::GetInt(j, "CodigoDeErro");
    m.MensagemDeErro = TJSONUtil::GetStr(j, "MensagemDeErro");
    m.MensagemSistema = TJSONUtil::GetStr(j, "MensagemSistema");
    return m;
}

// The keys are written on failure as well as on success, so a host can tell the outcome from
// Sucesso and need not test which keys exist.
TJSONValue TRetornoSATHelper::toJSON(const TRetornoAutenticaSAT& r) {
    TJSONValue j = TJSONValue::object();
    j["Sucesso"] = TJSONUtil::SetBool(r.Sucesso);
    j["Mensagem"] = TJSONUtil::SetStr(r.Mensagem);
    // The argument's type selects the TMensagemSAT overload. A message that was never filled still
    // goes out as an object, with zero codes and empty texts.
    j["MensagemSAT"] = toJSON(r.MensagemSAT);
    j["XMLImpressao"] = TJSONUtil::SetStr(r.XMLImpressao);
    j["NumeroSAT"] = TJSONUtil::SetInt(r.NumeroSAT);
    j["NumeroCFe"] = TJSONUtil::SetInt(r.NumeroCFe);
    j["ChaveAcesso"] = TJSONUtil::SetStr(r.ChaveAcesso);
    return j;
}

TRetornoAutenticaSAT TRetornoSATHelper::AutenticaFromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* j = Objeto(pJsonObj, "Retorno da autenticação SAT");
    TRetornoAutenticaSAT r;
    r.Sucesso = TJSONUtil::GetBool(j, "Sucesso");
    r.Mensagem = TJSONUtil::GetStr(j, "Mensagem");
    // The nested message is optional here. When none is found, r.MensagemSAT keeps its defaults,
    // zero codes and empty texts; calling MensagemFromJSON without this test would raise and lose
    // the rest of the answer.
    if (const TJSONValue* m = TJSONUtil::GetObj(j, "MensagemSAT"))
        r.MensagemSAT = MensagemFromJSON(m);
    r.XMLImpressao = TJSONUtil::GetStr(j, "XMLImpressao");
    r.NumeroSAT = TJSONUtil::GetInt(j, "NumeroSAT");
    r.NumeroCFe = TJSONUtil::GetInt(j, "NumeroCFe");
    r.ChaveAcesso = TJSONUtil::GetStr(j, "ChaveAcesso");
    return r;
}

// Differs from the authorisation form in having two printable XML texts and no device number, CF-e
// number or access key.
TJSONValue TRetornoSATHelper::toJSON(const TRetornoCancelaSAT& r) {
    TJSONValue j = TJSONValue::object();
    j["Sucesso"] = TJSONUtil::SetBool(r.Sucesso);
    j["Mensagem"] = TJSONUtil::SetStr(r.Mensagem);
    j["MensagemSAT"] = toJSON(r.MensagemSAT);
    j["XMLImpressao"] = TJSONUtil::SetStr(r.XMLImpressao);
    j["XMLImpressaoVen"] = TJSONUtil::SetStr(r.XMLImpressaoVen);
    return j;
}

TRetornoCancelaSAT TRetornoSATHelper::CancelaFromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* j = Objeto(pJsonObj, "Retorno do cancelamento SAT");
    TRetornoCancelaSAT r;
    r.Sucesso = TJSONUtil::GetBool(j, "Sucesso");
    r.Mensagem = TJSONUtil::GetStr(j, "Mensagem");
    // Same rule as in AutenticaFromJSON: a missing message leaves the defaults and the other
    // fields are still read.
    if (const TJSONValue* m = TJSONUtil::GetObj(j, "MensagemSAT"))
        r.MensagemSAT = MensagemFromJSON(m);
    r.XMLImpressao = TJSONUtil::GetStr(j, "XMLImpressao");
    r.XMLImpressaoVen = TJSONUtil::GetStr(j, "XMLImpressaoVen");
    return r;
}

// Battery level, memory sizes and versions are passed on as text, with no parsing or change of
// unit. Only the unlock flag and the dates have types of their own.
TJSONValue TRetornoSATHelper::toJSON(const TRetornoConsultaStatusOperacional& s) {
    TJSONValue j = TJSONValue::object();
    j["SATDesbloqueado"] = TJSONUtil::SetBool(s.SATDesbloqueado);
    j["NumeroSerie"] = TJSONUtil::SetStr(s.NumeroSerie);
    j["EnderecoMAC"] = TJSONUtil::SetStr(s.EnderecoMAC);
    j["StatusLAN"] = TJSONUtil::SetStr(s.StatusLAN);
    j["NivelBateria"] = TJSONUtil::SetStr(s.NivelBateria);
    j["MemoriaDeTrabalhoTotal"] = TJSONUtil::SetStr(s.MemoriaDeTrabalhoTotal);
    j["MemoriaDeTrabalhoUsada"] = TJSONUtil::SetStr(s.MemoriaDeTrabalhoUsada);
    // Dates go through SetDateTime here and GetDateTime in StatusFromJSON; the two must stay
    // paired, or the reader would meet a format it does not expect.
    j["DataHoraAtual"] = TJSONUtil::SetDateTime(s.DataHoraAtual);
    j["VersaoSoftwareBasico"] = TJSONUtil::SetStr(s.VersaoSoftwareBasico);
    j["VersaoLayout"] = TJSONUtil::SetStr(s.VersaoLayout);
    j["UltimoCFeEmitido"] = TJSONUtil::SetStr(s.UltimoCFeEmitido);
    j["PrimeiroCFeArmazenado"] = TJSONUtil::SetStr(s.PrimeiroCFeArmazenado);
    j["UltimoCFeArmazenado"] = TJSONUtil::SetStr(s.UltimoCFeArmazenado);
    j["DataHoraUltimaTransmissaoCFeSEFAZ"] = TJSONUtil::SetDateTime(s.DataHoraUltimaTransmissaoCFeSEFAZ);
    j["DataHoraUltimaComunicacaoSEFAZ"] = TJSONUtil::SetDateTime(s.DataHoraUltimaComunicacaoSEFAZ);
    j["DataEmissaoCertificadoInstalado"] = TJSONUtil::SetDateTime(s.DataEmissaoCertificadoInstalado);
    j["DataVencimentoCertificadoInstalado"] = TJSONUtil::SetDateTime(s.DataVencimentoCertificadoInstalado);
    j["EstadoDeOperacao"] = TJSONUtil::SetStr(s.EstadoDeOperacao);
    return j;
}

// Unlike the other readers this one returns a heap object, which passes to the caller. The input
// is checked before the object is created, and the unique_ptr frees it if reading a field raises.
std::unique_ptr<TRetornoConsultaStatusOperacional> TRetornoSATHelper::StatusFromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* j = Objeto(pJsonObj, "Status operacional do SAT");
    auto s = std::make_unique<TRetornoConsultaStatusOperacional>();
    s->SATDesbloqueado = TJSONUtil::GetBool(j, "SATDesbloqueado");
    s->NumeroSerie = TJSONUtil::GetStr(j, "NumeroSerie");
    s->EnderecoMAC = TJSONUtil::GetStr(j, "EnderecoMAC");
    s->StatusLAN = TJSONUtil::GetStr(j, "StatusLAN");
    s->NivelBateria = TJSONUtil::GetStr(j, "NivelBateria");
    s->MemoriaDeTrabalhoTotal = TJSONUtil::GetStr(j, "MemoriaDeTrabalhoTotal");
    s->MemoriaDeTrabalhoUsada = TJSONUtil::GetStr(j, "MemoriaDeTrabalhoUsada");
    s->DataHoraAtual = TJSONUtil::GetDateTime(j, "DataHoraAtual");
    s->VersaoSoftwareBasico = TJSONUtil::GetStr(j, "VersaoSoftwareBasico");
    s->VersaoLayout = TJSONUtil::GetStr(j, "VersaoLayout");
    s->UltimoCFeEmitido = TJSONUtil::GetStr(j, "UltimoCFeEmitido");
    s->PrimeiroCFeArmazenado = TJSONUtil::GetStr(j, "PrimeiroCFeArmazenado");
    s->UltimoCFeArmazenado = TJSONUtil::GetStr(j, "UltimoCFeArmazenado");
    s->DataHoraUltimaTransmissaoCFeSEFAZ = TJSONUtil::GetDateTime(j, "DataHoraUltimaTransmissaoCFeSEFAZ");
    s->DataHoraUltimaComunicacaoSEFAZ = TJSONUtil::GetDateTime(j, "DataHoraUltimaComunicacaoSEFAZ");
    s->DataEmissaoCertificadoInstalado = TJSONUtil::GetDateTime(j, "DataEmissaoCertificadoInstalado");
    s->DataVencimentoCertificadoInstalado = TJSONUtil::GetDateTime(j, "DataVencimentoCertificadoInstalado");
    s->EstadoDeOperacao = TJSONUtil::GetStr(j, "EstadoDeOperacao");
    return s;
}
