/*
 * Binds a DAV document to its data module and holds the checks that stop a save before anything is
 * written. Each check reads the current row of the header or item datasets; the two Confere
 * methods bring up the page or field to correct and then leave through Recusa, so the first
 * failing rule is the one reported. PermiteSerie instead returns its answer and leaves the refusal
 * to its caller. The checks write no dataset field.
 */
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/Recusa.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TLinhaLembrada.h"

namespace {

using campos_linha::Numero;
using campos_linha::R2;
using campos_linha::R4;
using verificacoes_pedix::Recusa;

// One value limit of the header: the largest value accepted, rounded to two decimals.
struct TLimiteValor {
    const char* Campo;
    double Maximo;
    const char* Mensagem;
};

// Compared with strict greater-than after rounding, so the maximum itself passes: QTDPAR 9999 is
// accepted, 10000 refused.
constexpr TLimiteValor kLimites[] = {
    {"TOTITE", 9999999999999.99, "Valor dos itens não suportado pelo sistema"},
    {"VLRTOT", 99999999999.99, "Valor total não suportado pelo sistema"},
    {"QTDPAR", 9999, "Número de parcelas não suportado pelo sistema"},
    {"VLRFRE", 99999999999999.99, "Valor do frete não suportado pelo sistema"},
    {"VLRPAR", 99999999999999.99, "Valor total não suportado pelo sistema"},
    {"VLRDES", 99999999999999.99, "Valor do desconto não suportado pelo sistema"},
    {"SINAL", 99999999999999.99, "Valor da Entrada não suportado pelo sistema"},
};

} // namespace

TDocumentoPedix::TDocumentoPedix(TTelaPedix& pTela) : padrao_(pTela), dados_(&dmPedix()) {}

// proprios_ is declared before dados_, so the module already exists when dados_ takes its address;
// swapping those members would leave dados_ null.
TDocumentoPedix::TDocumentoPedix(TTelaPedix& pTela, TDbConnection& pConexao)
    : padrao_(pTela), proprios_(std::make_unique<TdmPedix>(&pConexao)), dados_(proprios_.get()) {}

// Defined here because the header only forward-declares TdmPedix, which unique_ptr must see
// complete to delete.
TDocumentoPedix::~TDocumentoPedix() = default;

std::string TDocumentoPedix::Campo(TDataSet& pDados, const char* pCampo) {
    if (!pDados.Active() || pDados.IsEmpty())
        return {};
    TField* f = pDados.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

// Page and focus calls come before Recusa because it raises and nothing after it runs. Amounts are
// compared at four decimals, so a residue such as 0.00004 counts as zero.
void TDocumentoPedix::ConfereCabecalhoPedido() {
    TDataSet& cab = Dados().qr_Pedido;
    // without items the save stops quietly
    if (R4(Numero(cab, "TOTITE")) == 0)
        Recusa("");
    if (Campo(cab, "FILCLI").empty() || Campo(cab, "CODCLI").empty()) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Tela().Foca(TCampoPedix::Cliente);
        Recusa("Preencha os dados do cliente.");
    }
    if (cab.FieldByName("CLI_SIGNAT").AsInteger() < 0) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Recusa("O cliente está desativado.");
    }
    if (R4(Numero(cab, "VLRDES_DESC")) != 0 && R4(Numero(cab, "VLRDES_ACRE")) != 0) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Recusa("Não é possível informar Desconto e Acréscimo ao mesmo tempo.");
    }
    if (R4(Numero(cab, "TAXDES_DESC")) != 0 && R4(Numero(cab, "TAXDES_ACRE")) != 0) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Recusa("Não é possível informar % de Desconto e Acréscimo ao mesmo tempo.");
    }
}

void TDocumentoPedix::ConfereCamposObrigatoriosPedido() {
    TDataSet& cab = Dados().qr_Pedido;
    if (cab.FieldByName("DATENT").IsNull()) {
        Tela().MostraPagina(TPaginaPedix::Itens);
        Tela().Foca(TCampoPedix::Entrega);
        Recusa("A data de entrega não foi informada");
    }
    if (Campo(cab, "FILCODPLA").empty()) {
        Tela().Foca(TCampoPedix::Plano);
        Recusa("O plano não foi informado");
    }
    if (cab.FieldByName("DATPRI").IsNull()) {
        Tela().Foca(TCampoPedix::PrimeiraParcela);
        Recusa("A data da primeira parcela não foi informada");
    }
    for (const TLimiteValor& l : kLimites)
        if (R2(Numero(cab, l.Campo)) > l.Maximo)
            Recusa(l.Mensagem);
}

void TDocumentoPedix::EscreveLogPedido(const std::string& pNome, const std::string& pPasso) {
    EscreveLogPedix(pNome, pPasso);
}

bool TDocumentoPedix::PermiteSerie() {
    EscreveLogPedido("PermiteSerie", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    bool a = false, c = false, f = false;
    {
        // Both guards end with this block, before the series lookup, and in reverse order:
        // desligados first, then linha.
        TLinhaLembrada linha(itens);
        TControlesDesligados desligados(itens);
        TDbQuery q(&dm.Conexao());
        q.SQL().SetText("SELECT TIPDOC FROM KV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
        PercorreLinhas(itens, [&](int) {
            q.Close();
            q.ParamByName("FILMAT").SetAsString(Campo(itens, "FILMAT"));
            q.ParamByName("CODMAT").SetAsString(Campo(itens, "CODMAT"));
            q.Open();
            // A product not found in KV_PRO adds no kind, so it does not restrict the series.
            if (q.Eof())
                return;
            const std::string tipo = Trim(q.Fields(0).AsString()).substr(0, 1);
            a = a || tipo == "A";
            c = c || tipo == "C";
            f = f || tipo == "F";
        });
    }
    // If the list is closed or the code is not in it, serie stays empty; that matches no letter
    // and is refused as soon as one item has a kind.
    TDataSet& series = dm.qu_Serie;
    std::string serie;
    if (series.Active() && series.Locate("CODSER", Variant(Campo(dm.qr_Pedido, "CODSER"))))
        serie = Trim(series.FieldByName("SERDOC").AsString()).substr(0, 1);
    const auto entre = [&serie](std::initializer_list<const char*> tipos) {
        for (const char* t : tipos)
            if (serie == t)
                return true;
        return false;
    };
    // The strictest kind is tested first, since the flags can be set together: items "A" and "F"
    // with series "C" reach the next test and are refused, though "A" alone would accept "C".
    if (c)
        return f ? serie == "A" : entre({"A", "C"});
    if (f)
        return entre({"A", "F"});
    if (a)
        return entre({"A", "C", "F"});
    return true;
}
