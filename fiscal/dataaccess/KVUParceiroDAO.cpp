/*
 * Finds partners in KV_CLI and turns a row into a TParceiro. BuscaParceiro resolves one of several
 * search kinds to the key, branch plus code, and writes just that pair into the object.
 * carregaParceiro takes a key, fills the fields through a table of column readers and then adds
 * the relations from KV_REL; carregaParceiroPeloDocumento finds the key first and hands it on. The
 * loading methods pad the key to its fixed width, while BuscaParceiro and ExisteParceiroPelaPK
 * compare it as given, so their callers must pass the stored form.
 */
#include "fiscal/dataaccess/KVUParceiroDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"

namespace {

std::string FilCli(const std::string& p) {
    return PreencheEsquerda(p, U'0', 3);
}
// Codes are right-aligned with blanks to six characters, so "42" becomes four blanks and 42. The
// blanks belong to the key and must not be trimmed.
std::string CodCli(const std::string& p) {
    return PreencheEsquerda(p, U' ', 6);
}
// Blank and non-numeric text gives 0, so the enum conversions below receive 0 instead of the read
// failing.
int Inteiro(const TDbField& f) {
    return StrToIntDef(Trim(f.AsString()), 0);
}

using TCampoParceiro = TCampoLojane<TParceiro>;

#define CAMPO_TEXTO(coluna, campo)                                                                                     \
    TCampoParceiro {                                                                                                   \
        coluna, [](TParceiro& p, const TDbField& f) { p.campo = f.AsString(); }                                        \
    }
#define CAMPO_DATA(coluna, campo)                                                                                      \
    TCampoParceiro {                                                                                                   \
        coluna, [](TParceiro& p, const TDbField& f) { p.campo = f.AsDateTime(); }                                      \
    }

// Columns of the partner query and the fields they fill, in this order: the state registration rule reads
// the person kind and the document kind set before it.
const TCampoParceiro CamposParceiro[] = {
    CAMPO_TEXTO("NUMDOC", Documento),
    {"FLGTIP", [](TParceiro& p, const TDbField& f) { p.TipoPessoa = TEnum::TipoParceiroFromInt(Inteiro(f)); }},
    CAMPO_TEXTO("NOMCLI", RazaoSocial),
    CAMPO_TEXTO("ULTNOM", NomeFantasia),
    {"SIMPLE",
     [](TParceiro& p, const TDbField& f) {
         // An exact T means Simples Nacional; anything else, blank included, gives the normal
         // regime.
         p.RegimeTributario =
             f.AsString() == "T" ? TEnumRegimeTributario::rtSimplesNacional : TEnumRegimeTributario::rtRegimeNormal;
     }},
    CAMPO_TEXTO("SUFRAM", Sufram),
    {"CODPAI", [](TParceiro& p, const TDbField& f) { p.CodigoPais = Inteiro(f); }},
    {"INSEST", [](TParceiro& p, const TDbField& f) { p.SetDocumento2(f.AsString()); }},
    CAMPO_TEXTO("ID_ORG", Documento2Orgao),
    CAMPO_TEXTO("ID_EST", Documento2Uf),
    CAMPO_DATA("ID_DAT", Documento2Emissao),
    CAMPO_TEXTO("TIPDOC", TipoDocumento),
    {"INSEST",
     [](TParceiro& p, const TDbField& f) {
         // INSEST serves twice: it is stored as the second document above, and here it counts as
         // state registration if the partner is not a natural person and TIPDOC is IE. Otherwise
         // the field is emptied.
         const bool ie = p.TipoPessoa != TEnumTipoParceiro::TEnumTipoParceiro_Fisica && p.TipoDocumento == "IE";
         p.InscricaoEstadual = ie ? f.AsString() : std::string();
     }},
    CAMPO_TEXTO("SIGEST", SigEst),
    CAMPO_TEXTO("E_MAIL", eMail),
    CAMPO_DATA("DATNAS", DatNas),
    {"CODSEX", [](TParceiro& p, const TDbField& f) { p.CodSex = TEnum::SexoFromInt(Inteiro(f)); }},
    {"ESTCIV", [](TParceiro& p, const TDbField& f) { p.EstadoCivil = TEnum::EstadoCivilFromInt(Inteiro(f)); }},
    CAMPO_TEXTO("OBSERV", Observ),
    {"ISENTO",
     [](TParceiro& p, const TDbField& f) {
         // T sets the consumer sale and exempt flags, F the resale flag. Other content leaves all
         // three false, so Revenda is not simply the opposite of the other two.
         p.VendaAoConsumidor = f.AsString() == "T";
         p.Isento = p.VendaAoConsumidor;
         p.Revenda = f.AsString() == "F";
     }},
    CAMPO_TEXTO("FILEND", FilEnd),
    {"NUMEND", [](TParceiro& p, const TDbField& f) { p.NumEnd = Inteiro(f); }},
    CAMPO_TEXTO("COD_RNTC", CodRNTC),
    {"VALOR1", [](TParceiro& p, const TDbField& f) { p.ValorLimiteCredito = f.AsCurrency(); }},
    CAMPO_DATA("VALLIM", VencimentoLimiteCredito),
    {"DENEGA", [](TParceiro& p, const TDbField& f) { p.Denegado = TEnum::ParceiroDenegadoFromInt(Inteiro(f)); }},
};

#undef CAMPO_TEXTO
#undef CAMPO_DATA

bool NovoClienteCNPJ(TConexaoLojaneBancoDAO* pDB) {
    return TFabricaParamCfgSistema::GetParametroBoo(*pDB->Conn(), "NOVO_CLIENTE_CNPJ", "", "", "", "")->Valor;
}

} // namespace

// Checks the input, runs the query of the chosen search kind and takes its first row. On success
// FilCli and CodCli are overwritten; on failure the object is unchanged. The remaining fields need
// a call to carregaParceiro.
bool TParceiroDAO::BuscaParceiro(TParceiro& pParceiro, TEnumTipoBuscaParceiro pTipoBusca) {
    const std::string documento = Trim(pParceiro.Documento);
    bool novoClienteCNPJ = false;
    switch (pTipoBusca) {
    case TEnumTipoBuscaParceiro::tbDocumento:
        // A blank document would match every partner of its kind.
        if (documento.empty())
            return false;
        novoClienteCNPJ = NovoClienteCNPJ(FDB);
        break;
    case TEnumTipoBuscaParceiro::tbParceiroDocumentoEndereco:
        if (documento.empty())
            return false;
        break;
    case TEnumTipoBuscaParceiro::tbCodigoCheckout:
        // The query below dereferences this key, so a null one has to stop here.
        if (pParceiro.ChaveCheckout() == nullptr)
            return false;
        break;
    default:
        break;
    }

    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        switch (pTipoBusca) {
        case TEnumTipoBuscaParceiro::tbDocumento:
            sql.Add("SELECT CLI.FILCLI, CLI.CODCLI FROM KV_CLI CLI");
            if (novoClienteCNPJ) {
                sql.Add(" WHERE TRIM(CLI.NUMDOC) = :NUMDOC");
            } else {
                // A CNPJ finds the companies of its root; any other document the natural persons it begins.
                const bool cnpj = Length(documento) == 14;
                sql.Add(" WHERE TRIM(CLI.NUMDOC) LIKE :PREFIXO");
                sql.Add(cnpj ? "   AND CLI.FLGTIP <> 0" : "   AND CLI.FLGTIP = 0");
                // Since just the first row is used, the order picks the partner. A search for
                // 12345678000195 prefers the partner with that document, then one with an address
                // under it, then another of the root 12345678. Ties go to the lowest key.
                sql.Add(" ORDER BY CASE WHEN TRIM(CLI.NUMDOC) = :NUMDOC THEN 0");
                sql.Add("               WHEN EXISTS (SELECT 1 FROM KV_END EEND WHERE EEND.FILCLI = CLI.FILCLI");
                sql.Add("                               AND EEND.CODCLI = CLI.CODCLI");
                sql.Add("                               AND TRIM(EEND.NUMDOC) = :NUMDOC) THEN 1");
                sql.Add("               ELSE 2 END, CLI.FILCLI, CLI.CODCLI");
                // A 14-character document is cut to its first eight, so 12345678000195 searches
                // for 12345678%. Other documents keep their full length before the %.
                sql.SetParam("PREFIXO", (cnpj ? Copy(documento, 1, 8) : documento) + "%");
            }
            sql.SetParam("NUMDOC", documento);
            break;
        case TEnumTipoBuscaParceiro::tbParceiroDocumentoEndereco:
            sql.Add("SELECT EEND.FILCLI, EEND.CODCLI FROM KV_END EEND WHERE TRIM(EEND.NUMDOC) = :NUMDOC");
            sql.Add(" ORDER BY CASE WHEN EEND.NUMDOC IS NULL THEN 1 ELSE 0 END, EEND.FILCLI, EEND.CODCLI");
            sql.SetParam("NUMDOC", documento);
            break;
        case TEnumTipoBuscaParceiro::tbCodigo:
            sql.Add(
                "SELECT CLI.FILCLI, CLI.CODCLI FROM KV_CLI CLI WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI");
            // Compared as given, without the padding that carregaParceiro applies.
            sql.SetParam("FILCLI", pParceiro.FilCli);
            sql.SetParam("CODCLI", pParceiro.CodCli);
            break;
        case TEnumTipoBuscaParceiro::tbCodigoCheckout: {
            const TParceiroChaveCheckout& ck = *pParceiro.ChaveCheckout();
            sql.Add("SELECT CLI.FILCLI, CLI.CODCLI FROM KV_CLI CLI");
            sql.Add(" WHERE CLI.FIL_CK = :FIL_CK AND CLI.ECF_CK = :ECF_CK AND CLI.COD_CK = :COD_CK");
            sql.SetParam("FIL_CK", ck.Filial);
            sql.SetParam("ECF_CK", ck.NumeroECF);
            sql.SetParam("COD_CK", ck.Chave);
            break;
        }
        case TEnumTipoBuscaParceiro::tbCodigoExterno:
            sql.Add("SELECT CLI.FILCLI, CLI.CODCLI FROM KV_CLI CLI WHERE CLI.CODEXT = :CODEXT");
            sql.SetParam("CODEXT", pParceiro.CodigoExterno);
            break;
        }
    });
    if (q->IsEmpty() || q->FieldByName("FILCLI").AsString().empty())
        return false;
    pParceiro.FilCli = q->FieldByName("FILCLI").AsString();
    pParceiro.CodCli = q->FieldByName("CODCLI").AsString();
    return true;
}

// Accepts the key padded or not and returns nullptr when no partner has it. The outer joins keep a
// partner that has no matching address or KV_SPC row.
std::unique_ptr<TParceiro> TParceiroDAO::carregaParceiro(const std::string& pFilcli, const std::string& pCodCli) {
    const std::string filcli = FilCli(pFilcli);
    const std::string codcli = CodCli(pCodCli);
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(
            "SELECT CLI.FILCLI, CLI.CODCLI, CLI.NUMDOC, CLI.FLGTIP, CLI.NOMCLI, CLI.ULTNOM, CLI.SIMPLE, CLI.SUFRAM,");
        sql.Add("       CLI.CODPAI, CLI.INSEST, CLI.ID_ORG, CLI.ID_EST, CLI.ID_DAT, CLI.TIPDOC, EEND.SIGEST,");
        // Natural persons have their e-mail taken from KV_SPC, others from E_MCON. The alias must
        // stay E_MAIL, the name CamposParceiro reads.
        sql.Add("       CAST(CASE WHEN CLI.FLGTIP = 0 THEN SPC.E_MAIL ELSE CLI.E_MCON END AS VARCHAR(254)) AS E_MAIL,");
        sql.Add("       CLI.DATNAS, CLI.CODSEX, CLI.ESTCIV, CLI.OBSERV, CLI.ISENTO, CLI.FILEND, CLI.NUMEND,");
        sql.Add("       CLI.COD_RNTC, CLI.VALOR1, CLI.VALLIM, CLI.DENEGA");
        sql.Add("  FROM KV_CLI CLI");
        sql.Add("  LEFT JOIN KV_END EEND ON EEND.FILCLI = CLI.FILCLI AND EEND.CODCLI = CLI.CODCLI");
        // Picks the address the partner row points to; without this condition a partner with three
        // addresses would give three rows.
        sql.Add("                       AND EEND.FILEND = CLI.FILEND AND EEND.NUMEND = CLI.NUMEND");
        sql.Add("  LEFT JOIN KV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI");
        sql.Add(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI");
        sql.SetParam("FILCLI", filcli);
        sql.SetParam("CODCLI", codcli);
    });
    if (q->IsEmpty())
        return nullptr;
    auto parceiro =
        std::make_unique<TParceiro>(q->FieldByName("FILCLI").AsString() + q->FieldByName("CODCLI").AsString());
    // The columns named in CamposParceiro must be in the select above, so a new entry there needs
    // its column here too.
    LeCamposLojane(*parceiro, *q, CamposParceiro);
    // The values are copied by now, so the query is released before the relations open one of
    // their own.
    q.reset();
    parceiro->SetRelacaoParceiro(carregaRelacaoParceiro(filcli, codcli));
    return parceiro;
}

// Compares the document without the trimming and prefix search of BuscaParceiro. If several
// partners share it, the lowest branch and code win.
std::unique_ptr<TParceiro> TParceiroDAO::carregaParceiroPeloDocumento(const std::string& pNumdoc) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT FILCLI, CODCLI FROM KV_CLI WHERE NUMDOC = :NUMDOC ORDER BY FILCLI, CODCLI");
        sql.SetParam("NUMDOC", pNumdoc);
    });
    if (q->IsEmpty())
        return nullptr;
    const std::string filcli = q->FieldByName("FILCLI").AsString();
    const std::string codcli = q->FieldByName("CODCLI").AsString();
    q.reset();
    return carregaParceiro(filcli, codcli);
}

// The set starts with rpCliente whatever is stored, and KV_REL adds to it. A relation stored twice
// or already present counts once.
TSetOfRelacaoParceiro TParceiroDAO::carregaRelacaoParceiro(const std::string& pFilcli, const std::string& pCodCli) {
    TSetOfRelacaoParceiro relacoes{TEnumRelacaoParceiro::rpCliente};
    const std::string codcli = CodCli(pCodCli);
    // Both sides are padded, so "0" is recognised with or without its leading blanks. Code 0 gets
    // relation 1 in any branch, without needing a row in KV_REL.
    if (codcli == CodCli("0"))
        relacoes.insert(TEnum::RelacaoParceiroFromStr("1"));
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT TIPPAR FROM KV_REL WHERE FILPAR = :FILPAR AND CODPAR = :CODPAR");
        sql.SetParam("FILPAR", FilCli(pFilcli));
        sql.SetParam("CODPAR", codcli);
    });
    for (; !q->Eof(); q->Next())
        relacoes.insert(TEnum::RelacaoParceiroFromStr(q->FieldByName("TIPPAR").AsString()));
    return relacoes;
}

// Tests for the row without loading it; the key is not padded here.
bool TParceiroDAO::ExisteParceiroPelaPK(const std::string& pFilcli, const std::string& pCodCli) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT 1 AS OK FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        sql.SetParam("FILCLI", pFilcli);
        sql.SetParam("CODCLI", pCodCli);
    });
    return !q->IsEmpty();
}
