// The branch settings and the domain lists the main window loads after login.
#include "sales/shell/KVFPRINC.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/paf/KVUPerfilFiscora.h"

#include <QAction>
#include <QMenu>

namespace {

// A text column read as a flag: true when it begins with "T" or "Y" in either case.
bool Logico(TDbQuery& pQuery, const char* pCampo) {
    const std::string v = pQuery.FieldByName(pCampo).AsString();
    // The test for empty text comes first because v[0] is read after it. Other marks count as
    // false, so "S" and "1" do not set a flag.
    return !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
}

enum class TModeloLista { A, B };

// Tabela is both the table read and the key of the list in ListasDominio, so changing it also
// changes where readers must look.
struct TListaFilial {
    const char* Tabela;
    const char* Campo;
    TModeloLista Modelo;
};

// The lists in the order they are loaded; CAMPO of the template stands for the text column.
constexpr TListaFilial kListas[] = {
    {"TD_GRA", "NOMGRA", TModeloLista::A}, {"TD_CL1", "CLASS1", TModeloLista::A}, {"TD_CL2", "CLASS2", TModeloLista::A},
    {"TD_CL3", "CLASS3", TModeloLista::A}, {"TD_CL4", "CLASS4", TModeloLista::A}, {"TD_COB", "DESCOB", TModeloLista::A},
    {"TD_DEP", "DESDEP", TModeloLista::A}, {"TD_COM", "DESCOM", TModeloLista::A}, {"TD_ETI", "DESETI", TModeloLista::A},
    {"TD_SAZ", "DESSAZ", TModeloLista::A}, {"TD_NAT", "NATURE", TModeloLista::A}, {"TD_REG", "REGIAO", TModeloLista::A},
    {"TD_FIS", "CODFIS", TModeloLista::A}, {"TD_MED", "UNIMED", TModeloLista::A}, {"TD_MOE", "DESMOE", TModeloLista::A},
    {"TD_ICM", "RESICM", TModeloLista::B}, {"TD_IPI", "RESIPI", TModeloLista::B}, {"TD_ISS", "RESISS", TModeloLista::B},
    {"TD_IRR", "RESIRR", TModeloLista::B}, {"TD_IES", "ICMSES", TModeloLista::B}, {"TD_IME", "ICMSME", TModeloLista::B},
    {"TD_IRE", "ICMSRE", TModeloLista::B}, {"TD_IR1", "ICMSR1", TModeloLista::B}, {"TD_IR2", "ICMSR2", TModeloLista::B},
};

// Template A keeps the rows with a text; template B the rates that are not 0 and every negative code.
std::string Modelo(const TListaFilial& pLista) {
    const std::string tabela = pLista.Tabela;
    // TD_GRA with NOMGRA ends as SELECT CODTAB, NOMGRA FROM TD_GRA WHERE NOMGRA > ' ' ORDER BY
    // NOMGRA. A null text fails the comparison and is left out too.
    if (pLista.Modelo == TModeloLista::A)
        return "SELECT CODTAB, CAMPO FROM " + tabela + " WHERE CAMPO > ' ' ORDER BY CAMPO";
    // A rate of 0 under code 5 is dropped, while the same rate under code -1 stays.
    return "SELECT CODTAB, CAMPO FROM " + tabela + " WHERE (CAMPO <> 0 OR CODTAB < 0) ORDER BY CAMPO";
}

} // namespace

// Texts and codes are filled in step, so the same index in both vectors means the same row. With
// pCodigos null the query needs no CODTAB column.
void TfrmMenu::CarregaListaDominio(TDbQuery& pQuery, const std::string& pModelo, const std::string& pCampo,
                                   std::vector<std::string>& pTextos, std::vector<std::string>* pCodigos) {
    pQuery.Close();
    pQuery.SQL().SetText(SubstituiTexto(pModelo, "CAMPO", pCampo, false));
    pQuery.Open();
    // Cleared only after the query has opened: if Open throws, the caller keeps the lists it had.
    pTextos.clear();
    if (pCodigos)
        pCodigos->clear();
    for (pQuery.First(); !pQuery.Eof(); pQuery.Next()) {
        pTextos.push_back(pQuery.FieldByName(pCampo).AsString());
        if (pCodigos)
            pCodigos->push_back(pQuery.FieldByName("CODTAB").AsString());
    }
    pQuery.Close();
}

void TfrmMenu::CarregaListasDominio(TDbQuery& pQuery) {
    TSessao& s = Sessao();
    for (const TListaFilial& l : kListas) {
        TSessao::TListaDominio& lista = s.ListasDominio[l.Tabela];
        // One query object serves the lists in turn, which works because each load closes it at
        // both ends. Loading again refills a list instead of adding to it.
        CarregaListaDominio(pQuery, Modelo(l), l.Campo, lista.Textos, &lista.Codigos);
    }
    // The series have no CODTAB, hence the null pointer, and no CAMPO to replace. COALESCE keeps a
    // series whose description is null: code A then gives "A - ", where a plain concatenation
    // could turn the whole text null.
    CarregaListaDominio(pQuery,
                        "SELECT COALESCE(CODSER, '') || ' - ' || COALESCE(DESSER, '') AS SERIE FROM TD_SER "
                        "WHERE CODSER IS NOT NULL ORDER BY CODSER",
                        "SERIE", s.ListaSeries, nullptr);
}

// Only the exact answer "T" means yes. An exception becomes pPadrao, so callers get an answer even
// when the profile cannot be read; Sessao().UFFilial must be loaded before the question.
bool TfrmMenu::PerguntaPerfil(const char* pFuncionalidade, bool pPadrao, bool pRepeteErro) {
    try {
        const TPerfilFiscora perfil;
        return perfil.FuncionalidadeEstado(pFuncionalidade, Sessao().UFFilial) == "T";
    } catch (const std::exception& e) {
        const std::string texto = std::string("Erro ao consultar perfil do estado: \r") + e.what();
        // the box itself activates the window again: one showing per branch load is enough there
        const bool novo = errosPerfil_.insert(std::string(pFuncionalidade) + "\n" + texto).second;
        // The error was recorded above whatever pRepeteErro says, so one shown by a repeating call
        // also silences later calls that pass false, until the branch settings are loaded again.
        if (pRepeteErro || novo)
            ExibeMensagem(texto, "Erro", TTipoMensagem::Erro);
        return pPadrao;
    }
}

bool TfrmMenu::PerfilEmitePreVenda(bool pRepeteErro) {
    // On an error the answer is no here, whereas the two questions below fall back to yes.
    return PerguntaPerfil("EMITIRPREVENDA", false, pRepeteErro);
}

bool TfrmMenu::PerfilEmiteDavNaoFiscal() {
    return PerguntaPerfil("EMITIRDAVNAOFISCAL", true, true);
}

bool TfrmMenu::PerfilExigePaf() {
    return PerguntaPerfil("EXIGEPAF", true, true);
}

void TfrmMenu::AtualizaEmitePreVenda(bool pRepeteErro) {
    Sessao().EmitePreVenda = PerfilEmitePreVenda(pRepeteErro);
}

// Loads the session from the current branch and then adjusts the preference menu to it. The order
// matters: step 3 sets UFFilial, which the profile questions of steps 4 and 5 use, and the
// visibility of the items at the end depends on their answers. Without a current branch nothing is
// touched.
void TfrmMenu::CarregaConfiguracoesFilial() {
    TSessao& s = Sessao();
    if (s.FilialAtual.empty())
        return;
    // Forgetting the errors already shown lets the first failure for this branch appear again.
    errosPerfil_.clear();
    // 1. the company settings
    {
        TDbQuery cfg(&DBGeral);
        cfg.SQL().Add("SELECT NOMEMP, VLDORC, USADOC, TIPPOS, TIPFAR, VLDCLIEXT, VLDESTEXT, RBPATH,");
        cfg.SQL().Add("       VALIDA_ESTOQUE_PEDIX, MULT_VENDEDORES, TIPSOFT, PAPHOTO, TAMCODLOTE, SEMESTLOTE");
        cfg.SQL().Add("  FROM KV_CFG");
        cfg.Open();
        // Without a settings row the session keeps the values it had.
        if (!cfg.IsEmpty()) {
            s.ValidadeOrcamento = cfg.FieldByName("VLDORC").AsInteger();
            s.TIPFAR = Logico(cfg, "TIPFAR");
            s.VLDCLIEXT = Logico(cfg, "VLDCLIEXT");
            s.VLDESTEXT = Logico(cfg, "VLDESTEXT");
            s.VALIDA_ESTOQUE_PEDIX = Logico(cfg, "VALIDA_ESTOQUE_PEDIX");
            s.MULT_VENDEDORES = Logico(cfg, "MULT_VENDEDORES");
            s.TIPSOFT = Logico(cfg, "TIPSOFT");
            s.PAPHOTO = Logico(cfg, "PAPHOTO");
            s.TAMCODLOTE = cfg.FieldByName("TAMCODLOTE").AsInteger();
            s.SEMESTLOTE = cfg.FieldByName("SEMESTLOTE").AsInteger();
        }
        cfg.Close();
    }
    // 2. every active branch follows the fiscal rules
    const bool propria = !DBGeral.InTransaction();
    try {
        // Inside a transaction of the caller the update joins it, and commit or rollback stays
        // with the caller.
        if (propria)
            DBGeral.StartTransaction();
        TDbQuery marca(&DBGeral);
        marca.SQL().Add("UPDATE TD_FIL SET FISCORA = 'T' WHERE FISCORA = 'F' AND FILATI = 'T'");
        marca.ExecSQL();
        if (propria)
            DBGeral.Commit();
    } catch (const std::exception&) {
        // InTransaction is tested again because StartTransaction itself may be what failed. The
        // user gets a warning and the loading goes on.
        if (propria && DBGeral.InTransaction())
            DBGeral.Rollback();
        ExibeMensagem("Não foi possível definir filiais como sendo Fiscora.", "Erro", TTipoMensagem::Aviso);
    }
    // 3. the branch
    {
        TDbQuery filial(&DBGeral);
        filial.SQL().Add("SELECT PREVEN, UFLOJA FROM TD_FIL WHERE CODFIL = :CODFIL");
        filial.ParamByName("CODFIL").SetAsString(s.FilialAtual);
        filial.Open();
        // A branch that is not found gives false and an empty state, so nothing of the previous
        // branch survives in these two fields.
        s.FilialPreVenda = !filial.IsEmpty() && Logico(filial, "PREVEN");
        s.UFFilial = filial.IsEmpty() ? std::string() : filial.FieldByName("UFLOJA").AsString();
    }
    // 4. and 5. what the state asks of it
    int impressoras = 0;
    {
        TDbQuery ecf(&DBGeral);
        ecf.SQL().Add("SELECT COUNT(*) AS QTD FROM TD_ECF");
        ecf.SQL().Add(" WHERE ECFATI = 'T' AND VSWECF IS NOT NULL AND FILECF = :FILECF");
        ecf.ParamByName("FILECF").SetAsString(s.FilialAtual);
        ecf.Open();
        // COUNT returns one row even when nothing matches, so the field can be read without
        // testing for the end.
        impressoras = ecf.FieldByName("QTD").AsInteger();
    }
    // With a count of 0 the profile is not asked, which also avoids its error box; with 2 the
    // answer of the state decides.
    s.ExigePaf = impressoras > 0 && PerfilExigePaf();
    s.EmiteDavNaoFiscal = PerfilEmiteDavNaoFiscal();
    // 6. and 7.
    AtualizaMenuPreferencias();
    CriaItensColunas();
    // find is used instead of the index operator, which would add a null menu under a missing
    // name.
    if (auto it = submenusColunas_.find("Farmácia"); it != submenusColunas_.end())
        it->second->menuAction()->setVisible(s.TIPFAR);
    // This item and mnDavConfiguravel come from the preference table and are used without a null
    // test, so CriaMenus must have run before.
    Componente("mnComanda")->setVisible(s.TIPFAR || s.FilialPreVenda);
    MontaMenuColunas();
    Componente("mnDavConfiguravel")->setVisible(s.EmiteDavNaoFiscal);
}
