/*
 * Answers the questions that other back-office code shares: who the issuer, accountant and fiscal
 * printer are, how a branch is set up, and what the database says about time and owner. Most
 * methods run one small query on the connection FDB and copy the row into a new object or a
 * string. The accountant and the administrator are finished by the partner and user DAOs, which
 * must have been set beforehand. Two free functions put the shared-query DAO into a controller and
 * fetch it back with its class checked. What a missing row means differs by method: null, empty
 * text, an object left at its defaults, or an exception.
 */
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/dataaccess/KVUUsuarioDAO.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUConta.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPortador.h"
#include "shared/domain/KVUUnidadeDeNegocio.h"
#include "shared/domain/KVUUsuario.h"

namespace {

// Used for both the partner's and the address's country, so the two agree.
constexpr int kCodigoPaisBrasil = 1058;

// The software house's own company record, which beta mode puts in place of the issuer: section
// [EmpresaBeta] of the fiscal library's settings file; each key but the complement must be present.
struct TEmpresaBeta {
    // Everything is kept as trimmed text; the IBGE code and the postal code become numbers in
    // AplicaEmpresaBeta.
    std::string CNPJ, InscricaoEstadual, RazaoSocial, NomeFantasia, InscricaoMunicipal, UF, CodigoIBGE, Cidade,
        Telefone, CEP, Logradouro, Numero, Complemento, Bairro;
};

TEmpresaBeta LeEmpresaBeta() {
    const auto cfg = TConfiguracaoFiscora::Atual();
    const auto le = [&](const char* pNome, bool pObrigatorio = true) {
        // Leaving out the default makes the key compulsory; passing "" lets it be absent. Only
        // Complemento is read the second way.
        return Trim(pObrigatorio ? cfg->Texto("EmpresaBeta", pNome) : cfg->Texto("EmpresaBeta", pNome, ""));
    };
    TEmpresaBeta e;
    e.CNPJ = le("CNPJ");
    e.InscricaoEstadual = le("InscricaoEstadual");
    e.RazaoSocial = le("RazaoSocial");
    e.NomeFantasia = le("NomeFantasia");
    e.InscricaoMunicipal = le("InscricaoMunicipal");
    e.UF = le("UF");
    e.CodigoIBGE = le("CodigoIBGE");
    e.Cidade = le("Cidade");
    e.Telefone = le("Telefone");
    e.CEP = le("CEP");
    e.Logradouro = le("Logradouro");
    e.Numero = le("Numero");
    e.Complemento = le("Complemento", false);
    e.Bairro = le("Bairro");
    return e;
}

// Overwrites the identity and address of an issuer already loaded from the branch. The tax regime,
// CNAE, credit permission, person type and the keys of both objects stay those of the branch. All
// settings are read before the first assignment, so a missing key raises while both objects are
// still unchanged.
void AplicaEmpresaBeta(TParceiro& p, TEndereco& e) {
    const TEmpresaBeta beta = LeEmpresaBeta();
    p.Documento = beta.CNPJ;
    p.InscricaoEstadual = beta.InscricaoEstadual;
    p.SetDocumento2(beta.InscricaoEstadual);
    p.RazaoSocial = beta.RazaoSocial;
    p.NomeFantasia = beta.NomeFantasia;
    p.CodigoPais = kCodigoPaisBrasil;
    e.InsMun = beta.InscricaoMunicipal;
    e.SiglaUF = beta.UF;
    e.CodIbg = StrToInt64Def(OnlyDigits(beta.CodigoIBGE), 0);
    e.Cidade = beta.Cidade;
    e.SetTelefone(beta.Telefone);
    // Punctuation goes first and the rest is stored as a number, so a leading zero is lost:
    // "01234-567" becomes "01234567" and then 1234567. Text without digits gives 0.
    e.CEP = StrToIntDef(OnlyDigits(beta.CEP), 0);
    e.Logradouro = beta.Logradouro;
    e.Numero = beta.Numero;
    e.Comple = beta.Complemento;
    e.Bairro = beta.Bairro;
    e.CodPai = kCodigoPaisBrasil;
    e.Pais = "Brasil";
    // The branch's street type would otherwise stay beside the beta company's street.
    e.TipoLogradouro.clear();
}

} // namespace

// Does not return: it always throws, with the name of the missing property in the message.
void PropriedadeNaoConfiguradaLojaneUtilDAO(const char* pPropriedade) {
    throw TKorvelException(std::string("Propriedade ") + pPropriedade +
                           " não configurada para o objeto da classe TLojaneUtilDAO.");
}

TLojaneUtilDAO* GetLojaneUtilDAO(const TControlador* pControlador) {
    // A null controller and a controller without a utility object end in the same error; an object
    // of another class has its own. The pointer returned still belongs to the controller.
    TObjetoDAO* util = pControlador == nullptr ? nullptr : pControlador->UtilBancoDAO();
    if (util == nullptr)
        throw TKorvelException("FUtilBancoDAO não instanciado.");
    auto* lojane = dynamic_cast<TLojaneUtilDAO*>(util);
    if (lojane == nullptr)
        throw TKorvelException("FUtilBancoDAO não é do tipo TLojaneUtilDAO.");
    return lojane;
}

// The class is checked before the handover, so a refused object leaves the controller as it was
// and is destroyed with the parameter. A null pointer passes the check and is handed on.
// pControlador itself must not be null.
void SetLojaneUtilDAO(TControlador* pControlador, std::unique_ptr<TObjetoDAO> pObjeto) {
    if (pObjeto && dynamic_cast<TLojaneUtilDAO*>(pObjeto.get()) == nullptr)
        throw TKorvelException("Não é permitido passar um objeto que não seja TLojaneUtilDAO para FUtilBancoDAO.");
    pControlador->SetUtilBancoDAO(std::move(pObjeto));
}

TLojaneUtilDAO::TLojaneUtilDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

TLojaneUtilDAO::~TLojaneUtilDAO() = default;

// Builds the issuer from the branch row, its own partner record and its city, with a single
// address attached. The result is null when the branch or its partner record is missing, because
// KV_CLI is joined strictly; a missing city only leaves the city columns without a value.
std::unique_ptr<TParceiro> TLojaneUtilDAO::DadosEmitente(const std::string& pCodFil, bool pVersaoBeta) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT FIL.CODFIL, FIL.NOMFIL, FIL.RAZSOC, FIL.CGCFIL, FIL.CODCEP, FIL.IE_FIL, FIL.INSMUN,");
        sql.Add("       FIL.UFLOJA, FIL.CODCID, MUN.NOMCID, FIL.DDDFIL, FIL.FONFIL, FIL.ENDERE, FIL.NUMERO,");
        sql.Add("       FIL.COMPLE, FIL.BAIRRO, FIL.REGTRI, MUN.CODIBG, FIL.TRISIM, FIL.PERCRE, FIL.NUMFON,");
        sql.Add("       CLI.CODCLI, CLI.CODNAE,");
        // MIN reduces several KV_LOG rows of one postal code to one value, so the subquery cannot
        // fail for returning more than one row.
        sql.Add("       CAST((SELECT MIN(LGR.TIPLOG) FROM KV_LOG LGR WHERE LGR.CODCEP = FIL.CODCEP) AS VARCHAR(15))");
        sql.Add("         AS TIPLOG");
        sql.Add("  FROM TD_FIL FIL");
        sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = FIL.CODFIL AND CLI.CODCLI = :CODCLI");
        sql.Add("  LEFT JOIN KV_MUN MUN ON MUN.CODIGO = FIL.CODCID");
        sql.Add(" WHERE FIL.CODFIL = :CODFIL");
        // The branch's own partner record has code "0" padded on the left with blanks to six
        // characters, "     0".
        sql.SetParam("CODCLI", PreencheEsquerda("0", U' ', 6));
        sql.SetParam("CODFIL", pCodFil);
    });
    if (q->IsEmpty())
        return nullptr;
    const auto c = [&](const char* pColuna) { return q->FieldByName(pColuna).AsString(); };

    const std::string codfil = c("CODFIL");
    // The partner key is the branch code followed by the client code as stored: branch "01" gives
    // "01     0".
    auto parceiro = std::make_unique<TParceiro>(codfil + c("CODCLI"));
    parceiro->Documento = c("CGCFIL");
    parceiro->InscricaoEstadual = c("IE_FIL");
    parceiro->SetDocumento2(c("IE_FIL"));
    parceiro->RazaoSocial = c("RAZSOC");
    // Stays blank for the branch's own data; AplicaEmpresaBeta fills it in beta mode.
    parceiro->NomeFantasia.clear();
    parceiro->CodigoPais = kCodigoPaisBrasil;
    parceiro->TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Filial;
    parceiro->PermiteCreditoSimples = c("PERCRE") == "T";
    parceiro->CNAE = c("CODNAE");
    // REGTRI decides first: "N" is the normal regime whatever TRISIM holds. Otherwise "O" in
    // TRISIM selects rtSimplesNacionalEx, and every other value, blank included, falls to
    // rtSimplesNacional.
    if (c("REGTRI") == "N")
        parceiro->RegimeTributario = TEnumRegimeTributario::rtRegimeNormal;
    else if (c("TRISIM") == "O")
        parceiro->RegimeTributario = TEnumRegimeTributario::rtSimplesNacionalEx;
    else
        parceiro->RegimeTributario = TEnumRegimeTributario::rtSimplesNacional;

    auto endereco = std::make_unique<TEndereco>(codfil + "1");
    endereco->InsMun = c("INSMUN");
    endereco->SiglaUF = c("UFLOJA");
    endereco->CodIbg = q->FieldByName("CODIBG").AsInt64();
    endereco->Cidade = c("NOMCID");
    endereco->CEP = StrToIntDef(OnlyDigits(c("CODCEP")), 0);
    endereco->Logradouro = c("ENDERE");
    endereco->Numero = c("NUMERO");
    endereco->Comple = c("COMPLE");
    endereco->Bairro = c("BAIRRO");
    endereco->CodPai = kCodigoPaisBrasil;
    endereco->Pais = "BRASIL";
    endereco->TipoLogradouro = c("TIPLOG");
    const std::string numfon = c("NUMFON");
    // A number under ten characters is taken to lack its area code: "33334444" with DDDFIL "11"
    // becomes "1133334444", while one of ten or more is used as it is. A blank number leaves the
    // telephone unset.
    if (!Trim(numfon).empty())
        endereco->SetTelefone(Length(numfon) < 10 ? c("DDDFIL") + numfon : numfon);
    // The query is released once every column has been copied. The lambda c reads through q, so it
    // must not be called below this line.
    q.reset();

    // Comes after the branch's values, which it replaces, and before the address is moved into the
    // partner's list, after which endereco is empty.
    if (pVersaoBeta)
        AplicaEmpresaBeta(*parceiro, *endereco);
    parceiro->EnderecoList().Add(std::move(endereco));
    return parceiro;
}

std::unique_ptr<TParceiro> TLojaneUtilDAO::DadosContador(const std::string& pCodFil) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The NOT NULL test makes a branch without an accountant look like an unknown branch: both
        // give null.
        sql.Add("SELECT FILCNT, CODCNT FROM TD_FIL WHERE CODFIL = :CODFIL AND CODCNT IS NOT NULL");
        sql.SetParam("CODFIL", pCodFil);
    });
    if (q->IsEmpty())
        return nullptr;
    const std::string filcnt = q->FieldByName("FILCNT").AsString();
    const std::string codcnt = q->FieldByName("CODCNT").AsString();
    // Both codes are already copied, so this query is closed before the partner DAO runs its own.
    q.reset();
    return ParceiroDAO()->carregaParceiro(filcnt, codcnt);
}

std::unique_ptr<TECF> TLojaneUtilDAO::DadosECF(const std::string& pFilEcf, const std::string& pNumEcf) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODTAB, FILECF, NUMECF, PORECF, VQ7T_HOMOL FROM TD_ECF");
        sql.Add(" WHERE FILECF = :FILECF AND NUMECF = :NUMECF");
        sql.SetParam("FILECF", pFilEcf);
        sql.SetParam("NUMECF", pNumEcf);
    });
    if (q->IsEmpty())
        return nullptr;
    const std::string filial = q->FieldByName("FILECF").AsString();
    const std::string numero = q->FieldByName("NUMECF").AsString();
    auto ecf = std::make_unique<TECF>(filial + numero);
    ecf->Filial = filial;
    ecf->Numero = numero;
    // The bearer carries just its code from PORECF; nothing else about it is loaded here.
    ecf->Portador = std::make_unique<TPortador>(q->FieldByName("PORECF").AsInteger());
    ecf->EmHomologacao = q->FieldByName("VQ7T_HOMOL").AsString() == "T";
    return ecf;
}

std::string TLojaneUtilDAO::NumeroSerieECF(const std::string& pFilEcf, const std::string& pNumEcf) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT SERECF FROM TD_ECF WHERE FILECF = :FILECF AND NUMECF = :NUMECF");
        sql.SetParam("FILECF", pFilEcf);
        sql.SetParam("NUMECF", pNumEcf);
    });
    // Empty text can mean either that the printer has no row or that its serial is blank.
    return q->IsEmpty() ? std::string() : q->FieldByName("SERECF").AsString();
}

std::unique_ptr<TUnidadeDeNegocio> TLojaneUtilDAO::GetUnidadeDeNegocioECF(const std::string& pNumEcf) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODCTR FROM TD_ECF WHERE NUMECF = :NUMECF");
        sql.SetParam("NUMECF", pNumEcf);
    });
    const std::string codctr = q->IsEmpty() ? std::string() : q->FieldByName("CODCTR").AsString();
    // Null stands both for a printer without a row and for one whose CODCTR is blank.
    return codctr.empty() ? nullptr : std::make_unique<TUnidadeDeNegocio>(codctr);
}

// One text column of the branch; empty when the branch has no row. The column is one of this unit's names.
std::string TLojaneUtilDAO::TextoFilial(const std::string& pColuna, const std::string& pCodfil) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The column name goes straight into the text because it cannot be bound as a parameter;
        // callers here pass literals, and the branch code is bound.
        sql.Add("SELECT " + pColuna + " FROM TD_FIL WHERE CODFIL = :CODFIL");
        sql.SetParam("CODFIL", pCodfil);
    });
    // Read by position, since the column's name changes from call to call.
    return q->IsEmpty() ? std::string() : q->Fields(0).AsString();
}

std::string TLojaneUtilDAO::CNPJ(const std::string& pCodfil) {
    return TextoFilial("CGCFIL", pCodfil);
}

std::string TLojaneUtilDAO::UFLOJA(const std::string& pCodfil) {
    return TextoFilial("UFLOJA", pCodfil);
}

std::string TLojaneUtilDAO::GetCodFil(const std::string& pCNPJ) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The number is compared exactly as given, with no punctuation removed, so it must be
        // written the way CGCFIL stores it.
        sql.Add("SELECT CODFIL FROM TD_FIL WHERE CGCFIL = :CGCFIL");
        sql.SetParam("CGCFIL", pCNPJ);
    });
    return q->IsEmpty() ? std::string() : q->FieldByName("CODFIL").AsString();
}

bool TLojaneUtilDAO::ExisteFilial(const std::string& pCodfil) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT 1 AS OK FROM TD_FIL WHERE CODFIL = :CODFIL");
        sql.SetParam("CODFIL", pCodfil);
    });
    return !q->IsEmpty();
}

// A branch without a folder still gives the lone delimiter, not empty text, so testing the result
// for emptiness does not tell whether a folder is set.
std::string TLojaneUtilDAO::GetPathNFe(const std::string& pCodFil) {
    return IncluiBarraDiretorio(TextoFilial("PATNFE", pCodFil));
}

// A branch without an NF-e folder has no XML folder either: its lone delimiter would name the root's xml folder.
std::string TLojaneUtilDAO::GetPathNFeXML(const std::string& pCodFil) {
    const std::string pasta = TextoFilial("PATNFE", pCodFil);
    // A folder "/nfe" becomes "/nfe/" and then "/nfe/xml/".
    return Trim(pasta).empty() ? std::string() : IncluiBarraDiretorio(pasta) + "xml/";
}

TDadosConexaoMiddleware TLojaneUtilDAO::GetDadosConexaoMiddleware(const std::string& pCodfil) {
    TDadosConexaoMiddleware dados;
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT IP_MIDDLE, PORTA_MIDDLE FROM TD_FIL WHERE CODFIL = :CODFIL");
        sql.SetParam("CODFIL", pCodfil);
    });
    // An unknown branch is no error here: the structure goes back with its initial values.
    if (!q->IsEmpty()) {
        dados.IP = q->FieldByName("IP_MIDDLE").AsString();
        dados.Porta = q->FieldByName("PORTA_MIDDLE").AsInteger();
    }
    return dados;
}

std::unique_ptr<TConta> TLojaneUtilDAO::GetContaTransito(const std::string& pCodfil) {
    // Created before the query so that the result is never null; for an unknown branch the account
    // is returned as constructed.
    auto conta = std::make_unique<TConta>();
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT FILTRN, SEQTRN, TIPTRN FROM TD_FIL WHERE CODFIL = :CODFIL");
        sql.SetParam("CODFIL", pCodfil);
    });
    if (!q->IsEmpty()) {
        conta->Filial = q->FieldByName("FILTRN").AsString();
        conta->Sequencia = q->FieldByName("SEQTRN").AsString();
        conta->Tipo = TEnum::TipoContaFromStr(q->FieldByName("TIPTRN").AsString());
    }
    return conta;
}

std::unique_ptr<TPortador> TLojaneUtilDAO::GetPortadorRetiradaCheque(const std::string& pCodfil) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT PORRET, TIPCOBRET FROM TD_FIL WHERE CODFIL = :CODFIL");
        sql.SetParam("CODFIL", pCodfil);
    });
    // Unlike the other branch lookups here, a missing branch raises instead of giving an empty
    // result.
    if (q->IsEmpty())
        throw TKorvelException("Filial não localizada. [PersisteRetiradaCheque]");
    // The column is tested as text before it is read as a number. A blank one means no bearer was
    // set, and the answer is then code 0 of type tpPortadores, with TIPCOBRET ignored.
    if (Trim(q->FieldByName("PORRET").AsString()).empty()) {
        auto portador = std::make_unique<TPortador>(0);
        portador->TipoPortador = TEnumTipoPortador::tpPortadores;
        return portador;
    }
    auto portador = std::make_unique<TPortador>(q->FieldByName("PORRET").AsInteger());
    portador->TipoPortador = TEnum::TipoPortadorFromStr(q->FieldByName("TIPCOBRET").AsString());
    return portador;
}

std::unique_ptr<TUnidadeDeNegocio> TLojaneUtilDAO::GetUnidadeDeNegocioFaturamento(const std::string& pCodFil) {
    const std::string ctr = TextoFilial("CTR_CC", pCodFil);
    // TextoFilial gives empty text for an unknown branch and for a blank column alike, so both end
    // as null.
    return ctr.empty() ? nullptr : std::make_unique<TUnidadeDeNegocio>(ctr);
}

// The time comes from a database function rather than from a clock read in this program. Selecting
// from DUAL gives one row, so there is no IsEmpty test.
TDateTime TLojaneUtilDAO::GetAgora() {
    // Asked for every row written: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB, [](TSqlAdd& sql) { sql.Add("SELECT Agora() AS DATA_ATUAL FROM DUAL"); }, true);
    return q->FieldByName("DATA_ATUAL").AsDateTime();
}

std::string TLojaneUtilDAO::GetQualDono() {
    auto q = AbreConsultaLojane(FDB, [](TSqlAdd& sql) { sql.Add("SELECT QualDono() AS QUALDONO FROM DUAL"); });
    return q->FieldByName("QUALDONO").AsString();
}

std::string TLojaneUtilDAO::GetCodLoj() {
    // KV_IDF is read without a filter, so the first row returned is the one that counts.
    auto q = AbreConsultaLojane(FDB, [](TSqlAdd& sql) { sql.Add("SELECT CODLOJ FROM KV_IDF"); });
    return q->IsEmpty() ? std::string() : q->FieldByName("CODLOJ").AsString();
}

std::unique_ptr<TUsuario> TLojaneUtilDAO::GetUsuario() {
    auto q = AbreConsultaLojane(FDB, [](TSqlAdd& sql) { sql.Add("SELECT USUADM FROM KV_IDF"); });
    const std::string usuadm = q->IsEmpty() ? std::string() : q->FieldByName("USUADM").AsString();
    q.reset();
    // The nickname is looked up even when it came back empty, so the result for that case is
    // whatever the user DAO answers. The query on KV_IDF is already closed by then.
    return UsuarioDAO()->ConsultaUsuarioPeloApelido(usuadm);
}

// Uses no query: the nickname is that of the user held by the connection, and empty text means the
// connection has none.
std::string TLojaneUtilDAO::GetApeusuConexao() {
    const TUsuario* usuario = FDB->UsuarioLogado();
    return usuario == nullptr ? std::string() : usuario->Apelido;
}
