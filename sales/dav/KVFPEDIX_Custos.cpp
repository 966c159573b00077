// Costs, margins and commercial agreements of the DAV items: packages sold by the unit, the average cost, the
// cost and markup base chosen by the company settings, the operating expenses, the price-formation figures, the
// projected contribution margin and the customer's commercial agreement.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"
#include "sales/dialogs/KVFLCDXC.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <optional>
#include <string_view>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    EscreveCampo(d, campo, valor);
}

// The cost expressions of the two company settings over the saleable grade cell GRA, with the branch :FILIAL and
// the price table :FILPRE, :CODPRE.
constexpr const char* kMedioFiscal = "CustoMedio(:FILIAL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, 3, AGORA())";
// The same call as the fiscal one except for the kind, 5 instead of 3.
constexpr const char* kMedioGerencial =
    "CustoMedio(:FILIAL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, 5, AGORA())";
// The purchase price raised by DACCUS percent, plus IPICUS percent of that raised price rounded to
// 4 places. PRECOM 100, DACCUS 10 and IPICUS 5 give 110 + 5.5 = 115.5. Nulls count as 0.
constexpr const char* kCompraComAdicionais = "(NVL(GRA.PRECOM, 0) * (1 + NVL(GRA.DACCUS, 0) / 100)"
                                             " + ROUND(NVL(GRA.PRECOM, 0) * (1 + NVL(GRA.DACCUS, 0) / 100)"
                                             " * NVL(GRA.IPICUS, 0) / 100, 4))";

// One choice of one setting: the setting's name and its value together pick the row.
struct TFonteCusto {
    std::string_view Configuracao;
    // A single character, compared with case: "r" does not find the row of 'R'.
    char Valor;
    // The expression, and the freight cost added to it.
    const char* Expressao;
    // Adds the cell's CUSFRE after the expression. In BASE_MARKUP, '1' to '4' repeat 'R', 'I', 'B'
    // and 'C' with this freight added.
    bool MaisFrete;
};

// CUSTO_LUCRO_MARKUP gives the item's cost CUSPRO, BASE_MARKUP its markup base CUSMAR.
constexpr TFonteCusto kFontesCusto[] = {
    {"CUSTO_LUCRO_MARKUP", '0', "NVL(GRA.CUSREP, 0)", true},
    {"CUSTO_LUCRO_MARKUP", '1', "CustoData('1', AGORA(), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, :FILIAL, 0)",
     false},
    {"CUSTO_LUCRO_MARKUP", '2', kMedioFiscal, false},
    {"CUSTO_LUCRO_MARKUP", '3', kMedioGerencial, false},
    {"CUSTO_LUCRO_MARKUP", '4',
     "(SELECT PRE.CUSREP FROM KV_PRE PRE WHERE PRE.FILPRE = :FILPRE AND PRE.CODPRE = CAST(:CODPRE AS INTEGER)"
     " AND PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR"
     " AND PRE.CODTAM = GRA.CODTAM)",
     false},
    {"BASE_MARKUP", 'R', kMedioGerencial, false},
    {"BASE_MARKUP", 'I', "NVL(GRA.CUSREP, 0)", false},
    {"BASE_MARKUP", 'B', "NVL(GRA.PRECOM, 0)", false},
    {"BASE_MARKUP", 'C', kCompraComAdicionais, false},
    {"BASE_MARKUP", '1', kMedioGerencial, true},
    {"BASE_MARKUP", '2', "NVL(GRA.CUSREP, 0)", true},
    {"BASE_MARKUP", '3', "NVL(GRA.PRECOM, 0)", true},
    {"BASE_MARKUP", '4', kCompraComAdicionais, true},
};

// The SQL expression of a setting's value; none for a value outside the table.
std::optional<std::string> ExpressaoCusto(std::string_view pConfiguracao, const std::string& pValor) {
    // Blanks around the setting are ignored, but what remains must be exactly one character; an
    // empty or longer value finds no row.
    const std::string valor = Trim(pValor);
    // CUSTO_LUCRO_MARKUP "0" gives NVL(NVL(GRA.CUSREP, 0), 0) + NVL(GRA.CUSFRE, 0). The outer NVL
    // matters for '4', whose subquery is null when the price table has no row for the cell.
    for (const TFonteCusto& f : kFontesCusto)
        if (f.Configuracao == pConfiguracao && valor.size() == 1 && valor[0] == f.Valor)
            return "NVL(" + std::string(f.Expressao) + ", 0)" + (f.MaisFrete ? " + NVL(GRA.CUSFRE, 0)" : "");
    // Lets the caller tell an unknown setting from a cost of 0.
    return std::nullopt;
}

} // namespace

// Finds the saleable size behind a package and how many units it holds. Both cost methods below
// use it to look up the unit's cost and scale it to the package.
void TfrmPedix::VerificaEmbalagem(const std::string& CodTam, std::string& CodSal, double& Fator) {
    EscreveLogPedido("VerificaEmbalagem", "1");
    // Set before the query, so both early exits and an unusable code leave the size itself with a
    // factor of 1.
    CodSal = CodTam;
    Fator = 1;
    TDbQuery q(&dmPedix().Conexao());
    q.SQL().SetText("SELECT SUB.CODSAL, ITE.FATCON FROM KV_SUB ITE JOIN TD_SUB SUB ON SUB.CODTAB = ITE.CODSUB"
                    " WHERE ITE.CODITE = :CODITE");
    q.ParamByName("CODITE").SetAsString(CodTam);
    q.Open();
    if (q.Eof())
        return;
    const std::string codsal = Trim(q.FieldByName("CODSAL").AsString());
    // A blank or "0" code means the size is not tied to a saleable unit, and the factor of that
    // row is then ignored too.
    if (!codsal.empty() && codsal != "0") {
        CodSal = codsal;
        Fator = q.FieldByName("FATCON").AsFloat();
    }
}

// Asks the database for the average cost of the saleable unit and multiplies it by the package
// factor: a unit cost of 2.50 in a package of 12 gives 30. A size that is no package has factor 1
// and returns its own cost.
double TfrmPedix::VerificaCustoMedio(const std::string& Filial, const std::string& Tipo, const std::string& FilMat,
                                     const std::string& CodMat, const std::string& CodCor, const std::string& CodTam) {
    EscreveLogPedido("VerificaCustoMedio", "1");
    std::string codsal;
    double fator = 1;
    VerificaEmbalagem(CodTam, codsal, fator);
    TDbQuery q(&dmPedix().Conexao());
    // The kind arrives as text and is bound as text, hence the cast to integer.
    q.SQL().SetText("SELECT CustoMedio(:FILIAL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, CAST(:TIPO AS INTEGER), AGORA())"
                    " AS CUSMED FROM DUAL");
    q.ParamByName("FILIAL").SetAsString(Filial);
    q.ParamByName("FILMAT").SetAsString(FilMat);
    q.ParamByName("CODMAT").SetAsString(CodMat);
    q.ParamByName("CODCOR").SetAsString(CodCor);
    // The unit's code, not CodTam: the factor applied at the end presumes a cost per unit.
    q.ParamByName("CODTAM").SetAsString(codsal);
    q.ParamByName("TIPO").SetAsString(Trim(Tipo));
    q.Open();
    return (q.Eof() ? 0 : q.FieldByName("CUSMED").AsFloat()) * fator;
}

// Replaces the item's CUSPRO and CUSMAR with the unit's figures times the package factor. The item
// stays as it is when the size is no package, when neither setting has a row in the table, or when
// KV_GRA has no row for the unit.
void TfrmPedix::CalculaCustoEmbalagem(TDataSet& Item, const std::string& Filial, const std::string& FilMat,
                                      const std::string& CodMat, const std::string& CodCor, const std::string& CodTam,
                                      const std::string& FilPre, const std::string& CodPre) {
    // 1.
    std::string codsal;
    double fator = 1;
    VerificaEmbalagem(CodTam, codsal, fator);
    // The same code back means there is no package to convert, and the cost already in the item
    // holds.
    if (codsal == CodTam)
        return;
    // 2. and 3. A setting outside the table keeps the cost copied from the product detail.
    TDataSet& cfg = dmPedix().qr_CFG;
    // Opened on demand; both settings are read from it right after.
    if (!cfg.Active())
        cfg.Open();
    const std::optional<std::string> custo = ExpressaoCusto("CUSTO_LUCRO_MARKUP", Campo(cfg, "CUSTO_LUCRO_MARKUP"));
    const std::optional<std::string> base = ExpressaoCusto("BASE_MARKUP", Campo(cfg, "BASE_MARKUP"));
    if (!custo && !base)
        return;
    TDbQuery q(&dmPedix().Conexao());
    // A setting without an expression becomes the constant 0 just to keep both columns in the
    // query; that 0 is not written to the item. The texts joined here come from the table of this
    // file, while the values are bound as parameters.
    q.SQL().SetText("SELECT " + custo.value_or("0") + " AS CUSPRO, " + base.value_or("0") +
                    " AS CUSMAR FROM KV_GRA GRA WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT"
                    " AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM");
    q.ParamByName("FILMAT").SetAsString(FilMat);
    q.ParamByName("CODMAT").SetAsString(CodMat);
    q.ParamByName("CODCOR").SetAsString(CodCor);
    q.ParamByName("CODTAM").SetAsString(codsal);
    // Which of these three parameters exist depends on the chosen expressions: the average costs
    // use FILIAL, and price-table cost '4' uses FILPRE and CODPRE. With BASE_MARKUP 'B' and an
    // unknown cost setting none of them appears.
    if (TDbParam* p = q.FindParam("FILIAL"))
        p->SetAsString(Filial);
    if (TDbParam* p = q.FindParam("FILPRE"))
        p->SetAsString(FilPre);
    // Trimmed because the query casts it to an integer.
    if (TDbParam* p = q.FindParam("CODPRE"))
        p->SetAsString(Trim(CodPre));
    q.Open();
    if (q.Eof())
        return;
    // 4.
    EnsureEditing(Item);
    // Each field is written only if its own setting was recognised; the other keeps its present
    // value.
    if (custo)
        Escreve(Item, "CUSPRO", Variant(q.FieldByName("CUSPRO").AsFloat() * fator));
    // R4 is applied to the unit's base before the multiplication, unlike CUSPRO, which is
    // multiplied as read. Swapping the two steps can change the result.
    if (base)
        Escreve(Item, "CUSMAR", Variant(R4(q.FieldByName("CUSMAR").AsFloat()) * fator));
}

// Puts a memory in front of the agreement dialog: a known key gets the earlier outputs back,
// another key goes to the dialog and its answer is stored.
int TfrmPedix::BuscaAcordoComercial(const std::string& FilCli, const std::string& CodCli, const std::string& RefPro,
                                    const std::string& DesMat, const std::string& EspMat, double VlrEnt,
                                    const std::string& FilMat, const std::string& CodMat, const std::string& CodCor,
                                    const std::string& CodTam, const std::string& Class1, const std::string& Class2,
                                    const std::string& Class3, const std::string& Class4, const std::string& CodFil,
                                    const std::string& FilPgt, const std::string& CodPgt, std::string& Tipo,
                                    double& Valor, std::string& FilPgtAcordo, std::string& CodPgtAcordo) {
    // The choice made for a product under the same customer, value and plan holds while the DAV is open: the
    // pricing that runs again for one change does not ask again.
    std::string chave;
    // The separator after each part keeps neighbouring codes apart: "1" with "23" and "12" with
    // "3" would otherwise give one key. The descriptions and the four classes are not in the key,
    // so a change in those alone returns the remembered answer.
    for (const std::string* parte :
         {&FilCli, &CodCli, &RefPro, &FilMat, &CodMat, &CodCor, &CodTam, &CodFil, &FilPgt, &CodPgt})
        chave += *parte + '\x1f';
    // The value is part of the key, so a new item value asks again.
    chave += FloatToStr(VlrEnt);
    if (const auto lembrado = AcordosEscolhidos.find(chave); lembrado != AcordosEscolhidos.end()) {
        Tipo = lembrado->second.Tipo;
        Valor = lembrado->second.Valor;
        FilPgtAcordo = lembrado->second.FilPgt;
        CodPgtAcordo = lembrado->second.CodPgt;
        return lembrado->second.Resultado;
    }
    // The dialog fills a Currency, while the callers work with double, so the amount is converted
    // once it returns.
    Currency acordo;
    const int resultado = frmAchaAcordoComercial().BuscaAcordo(
        FilCli, CodCli, RefPro, DesMat, EspMat, Currency(VlrEnt), FilMat, CodMat, CodCor, CodTam, Class1, Class2,
        Class3, Class4, CodFil, FilPgt, CodPgt, Tipo, acordo, FilPgtAcordo, CodPgtAcordo);
    Valor = acordo.ToDouble();
    // Stored whatever the result, so a search that ended without an agreement is not repeated
    // either. The values follow the order of the remembered record's members.
    AcordosEscolhidos[chave] = {resultado, Tipo, Valor, FilPgtAcordo, CodPgtAcordo};
    return resultado;
}

void TfrmPedix::AplicaAcordoComercial(TDataSet& pCabecalho, TDataSet& pItem) {
    // 1.
    if (R4(Numero(pItem, "QTDITE")) <= 0)
        return;
    // 2.
    std::string tipo, filpgt, codpgt;
    double valor = 0;
    // The header supplies the customer, the branch and the plan; the item supplies the product,
    // its classes and VLRENT. A result of 1 is the one that leads to an agreement being applied.
    const int resultado = BuscaAcordoComercial(
        Texto(pCabecalho, "FILCLI"), Texto(pCabecalho, "CODCLI"), Texto(pItem, "REFPRO"), Texto(pItem, "DESMAT"),
        Texto(pItem, "ESPMAT"), Numero(pItem, "VLRENT"), Texto(pItem, "FILMAT"), Texto(pItem, "CODMAT"),
        Texto(pItem, "CODCOR"), Texto(pItem, "CODTAM"), Texto(pItem, "CLASS1"), Texto(pItem, "CLASS2"),
        Texto(pItem, "CLASS3"), Texto(pItem, "CLASS4"), Texto(pCabecalho, "CODFIL"), Texto(pCabecalho, "FILPGT"),
        Texto(pCabecalho, "CODPGT"), tipo, valor, filpgt, codpgt);
    // 3. and 4.
    EnsureEditing(pItem);
    // Cleared before the result is tested, so an item that no longer has an agreement does not
    // keep the marks of the former one. The price and discount fields are not reset here.
    for (const char* campo : {"PERDXC", "VLRDXC", "FIXDXC"})
        Escreve(pItem, campo, Variant(0.0));
    if (resultado != 1)
        return;
    // Names the one written field whose change must spread to the rest of the item; it stays null
    // for a type other than "P", "V" and "F".
    const char* reacao = nullptr;
    {
        // The fields are written with the grid's reaction off; it runs once below for the one that spreads.
        TSemEventoGrade semEvento(*gd_Item);
        // A percentage, recorded in PERDXC and put into TAXDES with the sign it came with.
        if (tipo == "P") {
            Escreve(pItem, "PERDXC", Variant(valor));
            Escreve(pItem, "TAXDES", Variant(valor));
            reacao = "TAXDES";
        } else if (tipo == "V") {
            Escreve(pItem, "VLRDXC", Variant(valor));
            // The sign picks the field, which takes the amount without it: 3 goes to VLRDES_ACRE
            // as 3, and -5 goes to VLRDES_DESC as 5. VLRDXC keeps the sign.
            if (valor > 0) {
                Escreve(pItem, "VLRDES_ACRE", Variant(valor));
                reacao = "VLRDES_ACRE";
            } else {
                Escreve(pItem, "VLRDES_DESC", Variant(-valor));
                reacao = "VLRDES_DESC";
            }
        } else if (tipo == "F") {
            // A fixed price: it replaces the item's VLRITE instead of adjusting it.
            Escreve(pItem, "FIXDXC", Variant(valor));
            Escreve(pItem, "VLRITE", Variant(valor));
            reacao = "VLRITE";
        }
    }
    // Placed after the block on purpose: the guard has ended by then, and the handler sees both
    // fields already written.
    if (reacao)
        gd_ItemFieldChanged(pItem.FieldByName(reacao));
    // 5.
    if (!Trim(filpgt).empty() && !Trim(codpgt).empty() && Trim(Texto(pCabecalho, "FILPGT")).empty() &&
        ExibeMensagem("Deseja informar o Plano do Acordo Comercial?", "Confirmação", TTipoMensagem::SimNao) == idYes) {
        // Reached when the agreement names both parts of a plan, the header has no FILPGT yet and
        // the user agreed. The question comes last in the test, so it is not asked when a plan
        // could not be taken over anyway.
        EnsureEditing(pCabecalho);
        // The two codes joined without a separator: "01" and "003" give "01003". It must agree
        // with the two separate fields written next.
        Escreve(pCabecalho, "FILCODPLA", Variant(filpgt + codpgt));
        Escreve(pCabecalho, "FILPGT", Variant(filpgt));
        Escreve(pCabecalho, "CODPGT", Variant(codpgt));
        Escreve(pCabecalho, "EXPIROU", Variant(std::string("T")));
        // Runs last because it receives no plan: the header fields must already hold the new one.
        AtualizaPlano(false);
    }
}
