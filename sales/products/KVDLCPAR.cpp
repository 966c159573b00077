/*
 * Composes the partner searches as statements with named parameters. MontaPesquisa and
 * MontaLocalizaDireto both write into qr_par and leave it closed, so the later call replaces the
 * earlier one's text and the caller does the opening. The filter itself answers whether it holds
 * anything to search by and whether the search counts as slow; NomeSobrenome reads the setting
 * that suits the last argument of MontaPesquisa.
 */
#include "sales/products/KVDLCPAR.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// "MARIA SIL" gives "MARIA"; a text without a blank comes back whole, and one that starts with a
// blank gives an empty string.
std::string PrimeiraPalavra(const std::string& pTexto) {
    const auto p = pTexto.find(' ');
    return p == std::string::npos ? pTexto : pTexto.substr(0, p);
}

TDateTime InicioDoDia(TDateTime d) {
    int a, m, dia;
    DecodeDate(d, a, m, dia);
    return EncodeDateTime(a, m, dia, 0, 0, 0, 0);
}

// The system's end of day: the last millisecond, so that a sale in the last second is kept.
TDateTime FimDoDia(TDateTime d) {
    int a, m, dia;
    DecodeDate(d, a, m, dia);
    return EncodeDateTime(a, m, dia, 23, 59, 59, 999);
}

// The phone, mobile and fax of each partner from its master row, addresses, personal data and contacts.
constexpr const char* kUniaoTelefones = "SELECT FILCLI, CODCLI FROM ("
                                        "SELECT FILCLI, CODCLI, TELCON FONCLI, CELCON CELCLI, NULL FAXCLI FROM KV_CLI"
                                        " UNION ALL "
                                        "SELECT FILCLI, CODCLI, NUMFON, NULL, NUMFAX FROM KV_END"
                                        " UNION ALL "
                                        "SELECT FILCLI, CODCLI, TELCON, NUMCEL, NUMTEL FROM KV_SPC"
                                        " UNION ALL "
                                        "SELECT FILCLI, CODCLI, TELCON, CELCON, NUMFAX FROM KV_CON"
                                        ") FON WHERE FON.FONCLI LIKE :FONE OR FON.CELCLI LIKE :FONE"
                                        " OR FON.FAXCLI LIKE :FONE";

} // namespace

// Trimming the joined texts tests them all at once, since the result is empty only when each is
// blank. Situacao, Prospeccao, Conjuge, Contatos and the sales dates do not count: alone they
// leave the filter empty.
bool TFiltroParceiro::Vazio(const std::string& pVisao) const {
    return Trim(NomeInicia + NomeContem + Documento).empty() && Trim(SobreInicia + SobreContem).empty() &&
           Trim(TratInicia + TratContem).empty() && Trim(Telefone).empty() && Trim(CodExterno).empty() &&
           Trim(Placa).empty() && !FiltroTipo(pVisao) && !Cliente && !Usuario && !Categoria[0] && !Categoria[1] &&
           !Categoria[2];
}

bool TFiltroParceiro::BuscaDemorada(const std::string& pVisao) const {
    // Slow when no beginning of three or more characters and no document narrows the search: "AN"
    // alone is slow, "ANA" passes this test. The "contains" texts, the phone and the plate do not
    // help, whatever their length.
    auto curto = [](const std::string& s) { return Length(Trim(s)) < 3; };
    if (curto(NomeInicia) && curto(SobreInicia) && curto(TratInicia) && Trim(Documento).empty())
        return true;
    return (Conjuge || Contatos) && !FiltroTipo(pVisao);
}

TdmAchaPar::TdmAchaPar(TDbConnection* pConexao)
    : qr_par(pConexao ? pConexao : &dmGeral().Db), qr_cfg(pConexao ? pConexao : &dmGeral().Db) {
    qr_par.Name = "qr_par";
    qr_cfg.Name = "qr_cfg";
    qr_cfg.SQL().SetText("SELECT UNE_NOME_SOBRENOME, CATEG1, CATEG2, CATEG3 FROM KV_CFG");
}

// pVisao becomes part of the text, as a view name cannot be a parameter, so it has to come from
// the program and not from typing.
void TdmAchaPar::MontaLocalizaDireto(const std::string& pVisao, const std::string& pFilial,
                                     const std::string& pCodigo) {
    qr_par.Close();
    TSqlAdd sql(&qr_par.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT DISTINCT FILCLI,CODCLI,NOMCLI,ULTNOM");
    sql.Add("  FROM " + pVisao);
    sql.Add(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    sql.SetParam("FILCLI", pFilial);
    sql.SetParam("CODCLI", pCodigo);
}

void TdmAchaPar::MontaPesquisa(const TFiltroParceiro& f, const std::string& pVisao, bool pNomeSobrenome) {
    const bool tipo = f.FiltroTipo(pVisao);
    // documents are stored by their digits, whatever mask the user typed
    const std::string numeroDocumento = SomenteAlfanumericos(Trim(f.Documento));
    // "12.345-6" is searched as "123456"; a text of punctuation alone leaves nothing and so adds
    // no document clause.
    const bool documento = !numeroDocumento.empty();
    qr_par.Close();
    TSqlAdd sql(&qr_par.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT DISTINCT PES.FILCLI,PES.CODCLI,TAB.SIGNAT,PES.NOMCLI,PES.ULTNOM,PES.NOMTRA,PES.NUMDOC,PES.DATNAS ");
    sql.Add("  FROM TV_PES PES");
    sql.Add(" INNER JOIN " + pVisao + " TAB ON PES.FILCLI = TAB.FILCLI AND PES.CODCLI = TAB.CODCLI");
    // Each optional inner join also filters, and its flag has to cover the clauses that use its
    // alias: PeriodoVendas() includes Cliente, so VEN is there when DATHOR is tested.
    sql.Add(" INNER JOIN KV_USU USU ON TAB.FILCLI = USU.FILCLI AND TAB.CODCLI = USU.CODCLI", f.Usuario);
    sql.Add(" INNER JOIN KV_REL REL ON TAB.FILCLI = REL.FILPAR AND TAB.CODCLI = REL.CODPAR", tipo);
    sql.Add(" INNER JOIN KV_VEN VEN ON TAB.FILCLI = VEN.FILCLI AND TAB.CODCLI = VEN.CODCLI", f.Cliente);
    sql.Add(" INNER JOIN KV_END ENDE ON TAB.FILCLI = ENDE.FILCLI AND TAB.CODCLI = ENDE.CODCLI", documento);
    sql.Add(" WHERE 1=1");

    const bool nomeInicia = !Trim(f.NomeInicia).empty();
    // COALESCE keeps a partner with only one of the two names: joining text to a null would give
    // null and match nothing.
    const std::string nomeSobrenome = "COALESCE(PES.BUSCA1,'')||' '||COALESCE(PES.BUSCA2,'')";
    if (nomeInicia && !pNomeSobrenome)
        sql.Add("   AND PES.BUSCA1 LIKE :NOMINI");
    else if (nomeInicia) {
        // "MARIA SIL" must pass both tests: BUSCA1 LIKE "MARIA%" and the joined names LIKE "MARIA
        // SIL%", which finds MARIA with SILVA in BUSCA2.
        sql.Add("   AND PES.BUSCA1 LIKE :NOMINI1");
        sql.Add("   AND " + nomeSobrenome + " LIKE :NOMINI");
    }
    const bool nomeContem = !f.NomeContem.empty();
    if (nomeContem && !pNomeSobrenome)
        sql.Add("   AND PES.BUSCA1 LIKE :NOMCON");
    else if (nomeContem)
        sql.Add("   AND (PES.BUSCA1 LIKE :NOMCON1 OR " + nomeSobrenome + " LIKE :NOMCON)");
    sql.Add("   AND PES.BUSCA2 LIKE :SOBINI", !f.SobreInicia.empty());
    sql.Add("   AND PES.BUSCA2 LIKE :SOBCON", !f.SobreContem.empty());
    sql.Add("   AND PES.BUSCA3 LIKE :TRAINI", !f.TratInicia.empty());
    sql.Add("   AND PES.BUSCA3 LIKE :TRACON", !f.TratContem.empty());
    sql.Add("   AND PES.NUMDOC LIKE :NUMDOC", documento);
    sql.Add("   AND TAB.PP_FLG = 'T'", f.Prospeccao);
    if (tipo) {
        std::string lista;
        // Letters "CF" give ":TIP0,:TIP1", bound below to C and F. The list cannot be empty, as
        // tipo requires letters.
        for (size_t i = 0; i < f.Letras.size(); ++i)
            lista += (i ? ",:TIP" : ":TIP") + std::to_string(i);
        sql.Add("   AND REL.TIPPAR IN (" + lista + ")");
    }
    // These two boxes work the other way round: unticked they remove rows, ticked they add no
    // clause.
    sql.Add("   AND PES.NOMCLI NOT LIKE '%Conjuge de:%'", !f.Conjuge);
    sql.Add("   AND PES.NOMCLI NOT LIKE '%Contato de:%'", !f.Contatos);
    sql.Add("   AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM", f.PeriodoVendas());
    sql.Add("   AND PES.SIGNAT >= 0", f.Situacao == TFiltroParceiro::Ativos);
    sql.Add("   AND PES.SIGNAT < 0", f.Situacao == TFiltroParceiro::Desativados);
    sql.Add("   AND (PES.NUMDOC = TAB.NUMDOC OR PES.NUMDOC = ENDE.NUMDOC)", documento);
    sql.Add(std::string("   AND (PES.FILCLI,PES.CODCLI) IN (") + kUniaoTelefones + ")", !f.Telefone.empty());
    sql.Add("   AND (PES.FILCLI, PES.CODCLI) IN (SELECT FILCLI, CODCLI FROM KV_CLI WHERE CODEXT LIKE :CODEXT)",
            !f.CodExterno.empty());
    sql.Add("   AND EXISTS (SELECT 1 FROM KV_VEI VEI WHERE VEI.FILCLI = PES.FILCLI AND VEI.CODCLI = PES.CODCLI"
            " AND VEI.PLACAS = :PLACAS)",
            !Trim(f.Placa).empty());
    for (int n = 0; n < 3; ++n) {
        const std::string c = std::to_string(n + 1);
        sql.Add("   AND TAB.CATEG" + c + " = :CATEG" + c, f.Categoria[n] && !f.CodigoCategoria[n].empty());
    }
    sql.Add(" ORDER BY NOMCLI,ULTNOM,NUMDOC");

    // Most values are set even when their clause was left out, which relies on SetParam accepting
    // a name the text lacks; the dates, letters and categories are set under the conditions of
    // their clauses.
    sql.SetParam("NOMINI", f.NomeInicia + "%");
    sql.SetParam("NOMINI1", PrimeiraPalavra(f.NomeInicia) + "%");
    sql.SetParam("NOMCON", "%" + f.NomeContem + "%");
    sql.SetParam("NOMCON1", "%" + PrimeiraPalavra(f.NomeContem) + "%");
    sql.SetParam("SOBINI", f.SobreInicia + "%");
    sql.SetParam("SOBCON", "%" + f.SobreContem + "%");
    sql.SetParam("TRAINI", f.TratInicia + "%");
    sql.SetParam("TRACON", "%" + f.TratContem + "%");
    sql.SetParam("NUMDOC", numeroDocumento + "%");
    for (size_t i = 0; tipo && i < f.Letras.size(); ++i)
        sql.SetParam("TIP" + std::to_string(i), f.Letras.substr(i, 1));
    if (f.PeriodoVendas()) {
        // With Final at 09:00, a sale at 18:00 on that day is still found, because only the dates
        // of both ends count.
        sql.SetParam("DATINI", InicioDoDia(f.Inicial));
        sql.SetParam("DATFIM", FimDoDia(f.Final));
    }
    sql.SetParam("FONE", "%" + f.Telefone + "%");
    sql.SetParam("CODEXT", "%" + f.CodExterno + "%");
    sql.SetParam("PLACAS", f.Placa);
    for (int n = 0; n < 3; ++n)
        if (f.Categoria[n] && !f.CodigoCategoria[n].empty())
            sql.SetParam("CATEG" + std::to_string(n + 1), StrToIntDef(f.CodigoCategoria[n], 0));
}

// Uses a query of its own on the connection of qr_cfg, so the state of qr_cfg is not disturbed.
// Without a row in KV_CFG the answer is false, and testing that first keeps Fields(0) from being
// read on an empty result.
bool TdmAchaPar::NomeSobrenome() {
    TDbQuery q(qr_cfg.Connection());
    q.SQL().SetText("SELECT UNE_NOME_SOBRENOME FROM KV_CFG");
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsString() == "T";
}

void RegistraModuloAchaPar() {
    GaranteModulo<TModuloDados<TdmAchaPar>>("TdmAchaPar");
}

TdmAchaPar& dmAchaPar() {
    return ModuloDados<TdmAchaPar>("TdmAchaPar");
}
