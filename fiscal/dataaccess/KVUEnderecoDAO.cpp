/*
 * Finds partner addresses in KV_END, loads them as full records, and looks up a city by postcode
 * or by IBGE code. BuscaEndereco locates one address and writes its key back into the record,
 * while carregaEnderecos builds new records: the CamposEndereco table reads the common columns,
 * then LeLocalidade fills the rest according to the country just read. The three searches leave
 * the record untouched when they return false.
 */
#include "fiscal/dataaccess/KVUEnderecoDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUParceiro.h"

#include <limits>

namespace {

// Any other code, including the 0 that Inteiro gives for a blank country, is handled as an address
// abroad.
constexpr int kCodigoPaisBrasil = 1058;

int Inteiro(const TDbField& f) {
    return StrToIntDef(Trim(f.AsString()), 0);
}

using TCampoEndereco = TCampoLojane<TEndereco>;

// The lambda captures nothing, which lets it convert to the plain function pointer that
// TCampoLojane holds. The member name has to be a macro argument because it is pasted into the
// lambda's body.
#define CAMPO_TEXTO(coluna, campo)                                                                                     \
    TCampoEndereco {                                                                                                   \
        coluna, [](TEndereco& e, const TDbField& f) { e.campo = f.AsString(); }                                        \
    }

// Columns of the address query read the same way in Brazil and abroad.
const TCampoEndereco CamposEndereco[] = {
    CAMPO_TEXTO("NUMDOC", Documento),
    CAMPO_TEXTO("FILCLI", FilCli),
    CAMPO_TEXTO("CODCLI", CodCli),
    CAMPO_TEXTO("CODFIL", CodFil),
    {"NUMEND", [](TEndereco& e, const TDbField& f) { e.NumEnd = Inteiro(f); }},
    CAMPO_TEXTO("ENDERE", Logradouro),
    CAMPO_TEXTO("NUMERO", Numero),
    CAMPO_TEXTO("COMPLE", Comple),
    CAMPO_TEXTO("BAIRRO", Bairro),
    {"TIPEND", [](TEndereco& e, const TDbField& f) { e.Tipo = Inteiro(f); }},
    {"CODPAI", [](TEndereco& e, const TDbField& f) { e.CodPai = Inteiro(f); }},
    CAMPO_TEXTO("DESPAI", Pais),
    CAMPO_TEXTO("NOMCID", Cidade),
    {"CODDDD", [](TEndereco& e, const TDbField& f) { e.SetDDD(f.AsString()); }},
    {"NUMFON", [](TEndereco& e, const TDbField& f) { e.SetTelefone(f.AsString()); }},
    CAMPO_TEXTO("TIPLOG", TipoLogradouro),
    {"COD_CK", [](TEndereco& e, const TDbField& f) { e.ChaveAlternativaEndereco = Inteiro(f); }},
};

#undef CAMPO_TEXTO

// The city, state and codes of a Brazilian address; an address abroad takes the fixed codes of "exterior".
void LeLocalidade(TEndereco& e, TDbQuery& q) {
    // Depends on CodPai, so the column table must have been read into the record first.
    if (e.CodPai != kCodigoPaisBrasil) {
        e.CodIbg = 9999999;
        e.CEP = 0;
        e.CodigoMunicipio = "9999999";
        e.InsMun.clear();
        e.SiglaUF = "EX";
        return;
    }
    const TDbField& codibg = q.FieldByName("CODIBG");
    // The address's own code wins; the one from its municipality serves only when the address has
    // NULL.
    e.CodIbg = codibg.IsNull() ? q.FieldByName("MUN_CODIBG").AsInt64() : codibg.AsInt64();
    // The two halves are joined as text before conversion: "01310" and "100" become 1310100. The
    // leading zero is lost in the number, so showing it again needs padding to eight digits.
    e.CEP = StrToIntDef(Trim(q.FieldByName("CODCEP").AsString() + q.FieldByName("CODLOG").AsString()), 0);
    e.CodigoMunicipio = q.FieldByName("CODCID").AsString();
    e.InsMun = q.FieldByName("INSMUN").AsString();
    e.SiglaUF = q.FieldByName("SIGEST").AsString();
}

} // namespace

// An external code is searched across all partners; the other kinds stay within pParceiro. A
// document search applies only while the address has no branch code; with one, it falls through to
// the search by branch and number.
bool TEnderecoDAO::BuscaEndereco(TEndereco& pEndereco, const TParceiro& pParceiro, TEnumTipoBuscaParceiro pTipoBusca) {
    // No condition of its own for addresses: nothing to find.
    if (pTipoBusca == TEnumTipoBuscaParceiro::tbParceiroDocumentoEndereco)
        return false;
    // Without the key object, FIL_CK and ECF_CK would have no values to bind.
    if (pTipoBusca == TEnumTipoBuscaParceiro::tbCodigoCheckout && pEndereco.ChaveAlternativaParceiro() == nullptr)
        return false;

    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT EEND.FILCLI, EEND.CODCLI, EEND.FILEND AS CODFIL, EEND.NUMEND, EEND.NUMDOC FROM KV_END EEND");
        if (pTipoBusca == TEnumTipoBuscaParceiro::tbCodigoExterno) {
            sql.Add(" WHERE EEND.CODEXT = :CODEXT");
        } else {
            sql.Add(" WHERE EEND.FILCLI = :FILCLI AND EEND.CODCLI = :CODCLI");
            if (pTipoBusca == TEnumTipoBuscaParceiro::tbDocumento && pEndereco.CodFil.empty())
                sql.Add("   AND (TRIM(EEND.NUMDOC) = :NUMDOC OR EEND.NUMDOC IS NULL)");
            else if (pTipoBusca == TEnumTipoBuscaParceiro::tbCodigoCheckout)
                sql.Add("   AND EEND.FIL_CK = :FIL_CK AND EEND.ECF_CK = :ECF_CK AND EEND.COD_CK = :COD_CK");
            else
                sql.Add("   AND EEND.FILEND = :CODFIL AND EEND.NUMEND = :NUMEND");
        }
        // Addresses with a document sort before those without. In a document search the first row
        // is therefore an exact match if there is one, and an address with a NULL document is only
        // the fallback.
        sql.Add(" ORDER BY CASE WHEN EEND.NUMDOC IS NULL THEN 1 ELSE 0 END, EEND.FILEND, EEND.NUMEND");
        // Values are offered for every kind of search, whichever condition was written, so this
        // relies on SetParam accepting names the statement lacks.
        sql.SetParam("CODEXT", pEndereco.CodigoExterno);
        sql.SetParam("FILCLI", pParceiro.FilCli);
        sql.SetParam("CODCLI", pParceiro.CodCli);
        sql.SetParam("NUMDOC", Trim(pEndereco.Documento));
        sql.SetParam("CODFIL", pEndereco.CodFil);
        sql.SetParam("NUMEND", pEndereco.NumEnd);
        if (const TParceiroChaveCheckout* ck = pEndereco.ChaveAlternativaParceiro()) {
            sql.SetParam("FIL_CK", ck->Filial);
            sql.SetParam("ECF_CK", ck->NumeroECF);
        }
        sql.SetParam("COD_CK", pEndereco.ChaveAlternativaEndereco);
    });
    // A row with an empty partner branch counts as not found.
    if (q->IsEmpty() || q->FieldByName("FILCLI").AsString().empty())
        return false;
    // Only the first row is used. Its key and document replace those in the record, so the caller
    // then holds the stored address's identity.
    pEndereco.CodFil = q->FieldByName("CODFIL").AsString();
    pEndereco.NumEnd = q->FieldByName("NUMEND").AsInteger();
    pEndereco.Documento = q->FieldByName("NUMDOC").AsString();
    return true;
}

std::unique_ptr<TKorvelList<TEndereco>> TEnderecoDAO::carregaEnderecos(const std::string& pFilcli,
                                                                       const std::string& pCodCli,
                                                                       const std::string& pCodFil, int pNumEnd) {
    // A blank branch code loads all the partner's addresses, and pNumEnd is then ignored.
    const bool umEndereco = !Trim(pCodFil).empty();
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT EEND.NUMDOC, EEND.FILCLI, EEND.CODCLI, EEND.FILEND AS CODFIL, EEND.NUMEND, EEND.ENDERE,");
        sql.Add("       EEND.NUMERO, EEND.COMPLE, EEND.BAIRRO, EEND.TIPEND, NVL(EEND.CODPAI, CLI.CODPAI) AS CODPAI,");
        sql.Add("       CAST(NVL(DPAI.DESPAI, DPAI_CLI.DESPAI) AS VARCHAR(60)) AS DESPAI, MUN.NOMCID, EEND.CODIBG,");
        sql.Add("       MUN.CODIBG AS MUN_CODIBG, EEND.CODCEP, EEND.CODLOG, EEND.CODCID, EEND.INSMUN, EEND.SIGEST,");
        sql.Add("       EEND.CODDDD, EEND.NUMFON, EEND.FIL_CK, EEND.ECF_CK, EEND.COD_CK,");
        // MIN reduces the street types of a postcode to one value; a plain join would repeat the
        // address for every matching KV_LOG row.
        sql.Add("       CAST((SELECT MIN(LGR.TIPLOG) FROM KV_LOG LGR");
        sql.Add("              WHERE LGR.CODCEP = CONCAT(EEND.CODCEP, EEND.CODLOG)) AS VARCHAR(15)) AS TIPLOG");
        sql.Add("  FROM KV_END EEND");
        // This inner join drops an address whose partner row does not exist, while the left joins
        // below keep one whose country or city is unknown.
        sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = EEND.FILCLI AND CLI.CODCLI = EEND.CODCLI");
        sql.Add("  LEFT JOIN TD_PAI DPAI ON DPAI.CODPAI = EEND.CODPAI");
        sql.Add("  LEFT JOIN TD_PAI DPAI_CLI ON DPAI_CLI.CODPAI = CLI.CODPAI");
        sql.Add("  LEFT JOIN KV_MUN MUN ON MUN.CODIGO = EEND.CODCID");
        sql.Add(" WHERE EEND.FILCLI = :FILCLI AND EEND.CODCLI = :CODCLI");
        if (umEndereco)
            sql.Add("   AND EEND.FILEND = :CODFIL AND EEND.NUMEND = :NUMEND");
        sql.Add(" ORDER BY EEND.FILEND, EEND.NUMEND");
        // Keys are compared in padded form: branch "1" is searched as "001", and code "42" with
        // four blanks before it.
        sql.SetParam("FILCLI", PreencheEsquerda(pFilcli, U'0', 3));
        sql.SetParam("CODCLI", PreencheEsquerda(pCodCli, U' ', 6));
        sql.SetParam("CODFIL", PreencheEsquerda(pCodFil, U'0', 3));
        sql.SetParam("NUMEND", pNumEnd);
    });
    auto lista = std::make_unique<TKorvelList<TEndereco>>();
    for (; !q->Eof(); q->Next()) {
        auto e = std::make_unique<TEndereco>(
            TEnderecoHelper::MontaChave(q->FieldByName("CODFIL").AsString(), q->FieldByName("NUMEND").AsInteger()));
        // Must run before LeLocalidade, which chooses its path by the CodPai read here.
        LeCamposLojane(*e, *q, CamposEndereco);
        LeLocalidade(*e, *q);
        // Each loaded address gets a key object even when its columns are blank, so a non-null
        // pointer does not prove that a checkout key exists.
        auto ck = std::make_unique<TParceiroChaveCheckout>();
        ck->Filial = q->FieldByName("FIL_CK").AsString();
        ck->NumeroECF = q->FieldByName("ECF_CK").AsString();
        e->SetChaveAlternativaParceiro(std::move(ck));
        lista->Add(std::move(e));
    }
    return lista;
}

bool TEnderecoDAO::BuscaMunicipioPeloCEP(TEndereco& pEndereco, const std::string& pCep) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT MUN.CODIGO, CAST(UPPER(TiraAcento(MUN.NOMCID)) AS VARCHAR(35)) AS NOMCID, MUN.SIGEST");
        // A postcode matches when its first five digits lie within the municipality's range, ends
        // included: "01310100" is compared as "01310". If ranges overlap, the lowest start wins,
        // then the lowest code.
        sql.Add("  FROM KV_MUN MUN WHERE MUN.CEPINI <= :CEP AND MUN.CODCEP >= :CEP");
        sql.Add(" ORDER BY MUN.CEPINI, MUN.CODIGO");
        sql.SetParam("CEP", Copy(pCep, 1, 5));
    });
    if (q->IsEmpty())
        return false;
    pEndereco.CodigoMunicipio = q->FieldByName("CODIGO").AsString();
    pEndereco.Cidade = q->FieldByName("NOMCID").AsString();
    pEndereco.SiglaUF = q->FieldByName("SIGEST").AsString();
    return true;
}

bool TEnderecoDAO::BuscaMunicipioPeloIBGE(TEndereco& pEndereco, int64_t pCodIbg) {
    // The column is a 32-bit integer: a larger code exists nowhere.
    if (pCodIbg < std::numeric_limits<int>::min() || pCodIbg > std::numeric_limits<int>::max())
        return false;
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CAST(UPPER(TiraAcento(IBG.NOMMUN)) AS VARCHAR(35)) AS NOMMUN, IBG.SIGEST");
        sql.Add("  FROM KV_IBG IBG WHERE IBG.CODIBG = :CODIBG");
        // The range check above guarantees that this narrowing keeps the value.
        sql.SetParam("CODIBG", static_cast<int>(pCodIbg));
    });
    if (q->IsEmpty())
        return false;
    // Fills only city and state; unlike the postcode search, it leaves CodigoMunicipio as it was.
    pEndereco.Cidade = q->FieldByName("NOMMUN").AsString();
    pEndereco.SiglaUF = q->FieldByName("SIGEST").AsString();
    return true;
}
