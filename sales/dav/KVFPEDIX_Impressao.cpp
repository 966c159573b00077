// DAV printing: the report of each save mode, the print copy of the items and the format editing.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/KVFIMPGRA.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFImpressaoOrdemTingimento.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/Sessao.h"

#include <QToolButton>

#include <array>

namespace {

// Chooses the form ImprimeRelatorio builds. Grafico gets pointers to the datasets already opened
// for the print, while OrdemTingimento gets only the document's branch, type and number.
enum class TFormulario { Grafico, OrdemTingimento };

// What each printing save mode prints: the report, its designer (offered only in format editing when so
// marked), the text file "imprime.txt", the personalised template and the reminder flag.
struct TModoImpressao {
    int Modo;
    const char* Relatorio;
    const char* Designer;
    bool DesignerSoNaEdicao;
    bool ArquivoTexto;
    bool ModeloPersonalizado;
    bool ModeloAprovado;
    TFormulario Formulario;
};

// ModoImpressao takes the first row with the mode, so each mode must appear once. A mode with no
// row, such as 1, 4 or 7, prints nothing because ImprimeOrcamento returns. The array size has to
// follow the number of rows.
constexpr std::array<TModoImpressao, 13> kModos{{
    {2, "rpGraficoDAV", "dsGraficoDAV", true, true, false, false, TFormulario::Grafico},
    // the pre-sale's own report: no text file, no template file
    {8, "rpPreVenda", "dsPreVenda", true, false, false, false, TFormulario::Grafico},
    {3, "rpGraficoDAV", "dsGraficoDAV", true, true, false, false, TFormulario::Grafico},
    {5, "rpGraficoDAV", "dsGraficoDAV", true, true, false, false, TFormulario::Grafico},
    {6, "rpGraficoDAV", "dsGraficoDAV", true, true, false, false, TFormulario::Grafico},
    {9, "rpGraficoDAV", "dsGraficoDAV", false, false, false, true, TFormulario::Grafico},
    {10, "rpGraficoDAV", "dsGraficoDAV", true, true, true, false, TFormulario::Grafico},
    {11, "rpGraficoDAV", "dsGraficoDAV", true, true, true, false, TFormulario::Grafico},
    {12, "rpGraficoDAV", "dsGraficoDAV", true, true, true, false, TFormulario::Grafico},
    {13, "rpGraficoDAV", "dsGraficoDAV", true, true, true, false, TFormulario::Grafico},
    {14, "rpGrafico", "dsGrafico", false, false, true, true, TFormulario::Grafico},
    {15, "rpOrdemTingimento", "dsOrdemTingimento", false, false, false, true, TFormulario::OrdemTingimento},
    {16, "rpOrdemTingimento", "dsOrdemTingimento", false, false, false, true, TFormulario::OrdemTingimento},
}};

// The pointer refers to the constant table, so it stays valid and nobody frees it. Null means the
// mode has no report.
const TModoImpressao* ModoImpressao(int pModo) {
    for (const TModoImpressao& m : kModos)
        if (m.Modo == pModo)
            return &m;
    return nullptr;
}

} // namespace

// Copies the rows into a new table owned by TabelaVirtual and returns a reference to it. The next
// call, or the clean-up in ImprimeOrcamento, destroys that table, so the reference must not be
// kept longer. With pSoVivos, rows whose FLGEST is "C" are left out.
TDataSet& TfrmPedix::CopiaParaTabelaVirtual(TDataSet& pOrigem, const std::string& pIndice, bool pSoVivos) {
    TControlesDesligados controles(pOrigem);
    auto tabela = std::make_unique<TDataSet>();
    tabela->Name = "TabelaVirtual";
    // calculated and look-up fields of the source become plain fields holding the value they showed
    for (int i = 0; i < pOrigem.FieldCount(); ++i) {
        // Fields are added in the source's order because the row copy below pairs source and copy
        // by index alone.
        TField& f = pOrigem.Fields(i);
        tabela->AddField(f.FieldName(), f.DataType(), f.Size());
    }
    tabela->Open();
    TField* estado = pOrigem.FindField("FLGEST");
    for (pOrigem.First(); !pOrigem.Eof(); pOrigem.Next()) {
        // A source without an FLGEST field has nothing to test, so its rows are all copied even
        // with pSoVivos.
        if (pSoVivos && estado && estado->AsString() == "C")
            continue;
        tabela->Append();
        for (int i = 0; i < pOrigem.FieldCount(); ++i)
            tabela->Fields(i).SetValue(pOrigem.Fields(i).Value());
        tabela->Post();
    }
    // sorted once the rows are in: equal keys keep the source's order either way
    tabela->SetIndexFieldNames(pIndice);
    // The source is left on its first row, not on the one that was current before the copy.
    pOrigem.First();
    tabela->First();
    TabelaVirtual = std::move(tabela);
    return *TabelaVirtual;
}

void TfrmPedix::MostraSugestaoPagamento() {
    TfrmSugestao& sugestao = frmSugestao();
    // A dialog already on the screen is left alone, since it can't be started as modal a second
    // time.
    if (!sugestao.isVisible())
        sugestao.ShowModal();
}

// Prepares the data for the save mode in OpcaoSalvar and hands over to ImprimeRelatorio. The items
// are read again and printed from a copy, so the sort and the left-out rows don't touch qr_Item.
// The clean-up object undoes the preparation on every exit after its declaration, exceptions
// included.
void TfrmPedix::ImprimeOrcamento(bool pEdicaoFormato) {
    const TModoImpressao* modo = ModoImpressao(OpcaoSalvar);
    if (!modo)
        return;
    EscreveLogPedido("ImprimeOrcamento", "1");
    TdmPedix& dm = dmPedix();
    TDbDataSet& cab = dm.qr_Pedido;
    TDbDataSet& itens = dm.qr_Item;

    // The clean-up of every path: the items' controls, the services' filter, the print source and the copy.
    struct TLimpeza {
        TfrmPedix& tela;
        TdmPedix& dm;
        // Stays false until the controls are really disabled. If a query fails before that, the
        // clean-up must not enable controls that this method never disabled, as the two calls have
        // to pair.
        bool religa = false;
        ~TLimpeza() {
            if (religa)
                dm.qr_Item.EnableControls();
            dm.qr_SrvAdicionais.SetFiltered(false);
            // The print source points into TabelaVirtual, so it is cleared before the copy is
            // destroyed below.
            tela.ds_ImpItem = nullptr;
            dm.qrSug.Close();
            tela.TabelaVirtual.reset();
        }
    } limpeza{*this, dm};

    if (Campo(cab, "NOVO_ORCAMENTO") == "T") {
        // The key is copied out before the header is closed, because its fields can't be read
        // afterwards and the reopening needs them.
        const std::string codFil = Campo(cab, "CODFIL"), tipPed = Campo(cab, "TIPPED"), numPed = Campo(cab, "NUMPED");
        cab.Close();
        dm.AbreQueryPedido(codFil, tipPed, numPed);
    }
    // Items are read in NUMITE order and the copy is sorted by SITITE, so lines with the same
    // SITITE print in item number order.
    itens.Close();
    dm.AbreQueryItens(Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"), Campo(cab, "FILPRE"),
                      Campo(cab, "CODPRE"), EditFilial->Value(), "IOR.NUMITE", false);
    // the pre-sale lists what is sold: a line its quantity change cancelled is no longer part of it
    ds_ImpItem = &CopiaParaTabelaVirtual(itens, "SITITE", modo->Modo == 8);
    AbreQueryServicosAdicionais();

    itens.DisableControls();
    limpeza.religa = true;
    if (!dm.qr_Plano.Active())
        dm.qr_Plano.Open();
    dm.qrSug.Close();
    dm.qrSug.Open();
    // the query's own blank row is no suggestion: the print lists only the plans the dialog fills in
    dm.qrSug.SetFilter("not (FILPGT='   ' or CODPGT='   ')");
    dm.qrSug.SetFiltered(true);
    for (const char* c : {"PED_VLRPAR", "PED_VLRENT"})
        DefineFormatoCampo(dm.qrSug.FieldByName(c), 12, 2, false, 0);

    // A document in state "E" never gets the payment suggestion. In the other states it is offered
    // before the report for two delivery types only: quotation only and sale to order.
    if (Campo(cab, "FLGEST") != "E") {
        const std::string tipEnt = Campo(cab, "TIPENT");
        if (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
            tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            MostraSugestaoPagamento();
        ImprimeRelatorio(modo->Modo, pEdicaoFormato);
    } else {
        ImprimeRelatorio(modo->Modo, pEdicaoFormato);
        // After printing a document in state "E", a transaction still open is rolled back and the
        // screen is put in the same state as after a failed load.
        if (dmGeral().Db.InTransaction())
            dmGeral().Db.Rollback();
        HabilitaDados(false, true);
        HabilitaCor(true);
    }
}

// Opens the customer indicators and fiscal documents, builds the form the mode asks for and shows
// it in the report window. Once the window is gone, the document's printed mark is read again.
void TfrmPedix::ImprimeRelatorio(int pModo, bool pEdicaoFormato) {
    // The mode must have a row in kModos, because the pointer is used without a test.
    // ImprimeOrcamento checks this before calling.
    const TModoImpressao& modo = *ModoImpressao(pModo);
    TdmPedix& dm = dmPedix();
    TDbDataSet& cab = dm.qr_Pedido;
    if (!dm.qr_CFG.Active())
        dm.qr_CFG.Open();
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
    // True when the customer is the one configured in VC_FILCLI and VC_CODCLI. For it the query
    // gets "AND 1=0", so the report still receives an open dataset with the right fields but no
    // rows.
    const bool consumidor =
        !dm.qr_CFG.IsEmpty() && filCli == Campo(dm.qr_CFG, "VC_FILCLI") && codCli == Campo(dm.qr_CFG, "VC_CODCLI");
    TDbDataSet& indicadores = dm.qr_ind_cli;
    indicadores.Close();
    indicadores.SQL().SetText("SELECT * FROM TV_IND_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI" +
                              std::string(consumidor ? " AND 1=0" : ""));
    indicadores.ParamByName("FILCLI").SetAsString(filCli);
    indicadores.ParamByName("CODCLI").SetAsString(codCli);
    indicadores.Open();

    TDbDataSet& docFis = dm.qr_DocFis;
    const std::string codFil = Campo(cab, "CODFIL"), tipPed = Campo(cab, "TIPPED"), numPed = Campo(cab, "NUMPED");
    docFis.Close();
    docFis.ParamByName("CODFIL").SetAsString(codFil);
    docFis.ParamByName("TIPPED").SetAsString(tipPed);
    docFis.ParamByName("NUMPED").SetAsString(numPed);
    docFis.Open();
    {
        // The window goes, qr_DocFis is closed with its parameters reset and the items' services get back the
        // filter the per-item sub-report changed, also on failure.
        struct TFimJanela {
            TDbDataSet& docFis;
            TDbDataSet& servicos;
            std::string filtro;
            bool filtrado;
            std::unique_ptr<TFRMRELATORIOS> janela;
            ~TFimJanela() {
                // The window goes first, as its report may still read the datasets that are closed
                // and refiltered next.
                janela.reset();
                docFis.Close();
                for (const char* p : {"CODFIL", "TIPPED", "NUMPED"})
                    docFis.ParamByName(p).Clear();
                // The filter is switched off before its text changes, and only then set back to on
                // or off as it was found.
                servicos.SetFiltered(false);
                servicos.SetFilter(filtro);
                servicos.SetFiltered(filtrado);
            }
        } fim{docFis, dm.qr_Servicos, dm.qr_Servicos.Filter(), dm.qr_Servicos.Filtered(), nullptr};

        std::unique_ptr<TFormularioRelatorio>& formulario = FormularioImpressao;
        if (modo.Formulario == TFormulario::OrdemTingimento) {
            auto ordem = std::make_unique<TfrmImpressaoOrdemTingimento>();
            ordem->PreparaOrdemTingimento(codFil, tipPed, numPed);
            formulario = std::move(ordem);
        } else {
            TDadosImpressaoGrafica dados;
            dados.Pedido = &cab;
            dados.Itens = ds_ImpItem;
            dados.IndicadoresCliente = &indicadores;
            dados.DocumentosFiscais = &docFis;
            dados.ServicoAdicional = &dm.qr_SrvAdicionais;
            dados.Servicos = &dm.qr_Servicos;
            dados.Planos = &dm.qr_Plano;
            dados.Sugestao = &dm.qrSug;
            formulario = std::make_unique<TfrmImpGra>(dados);
        }
        // The condition groups as (not edit-only, or editing). Mode 2 in a normal print gives an
        // empty designer and in format editing gives "dsGraficoDAV"; mode 9 gives its designer
        // both times.
        const std::string designer = !modo.DesignerSoNaEdicao || pEdicaoFormato ? modo.Designer : "";
        const std::string arquivoTexto =
            modo.ArquivoTexto ? IncludeTrailingPathDelimiter(ObtemDiretorioTemp()) + "imprime.txt" : "";
        const std::string modelo = modo.ModeloPersonalizado ? CaminhoRelatorioPersonalizado : "";
        fim.janela = std::make_unique<TFRMRELATORIOS>(this, TClasseFormularioRelatorio{}, formulario, modo.Relatorio,
                                                      designer, modelo, "", filCli, codCli, arquivoTexto, numPed,
                                                      codFil, modo.ModeloAprovado, false, "");
        TFRMRELATORIOS& janela = *fim.janela;
        // Mode 9 is for sending: the print button is off and the print handler is pointed at the
        // send action.
        if (pModo == 9) {
            janela.SpdBtnImprimir->setEnabled(false);
            janela.OnImprimirClick = [&janela] { janela.SpdBtnEnviarClick(); };
            janela.SpdBtnEnviar->setToolTip("Envia o relatório por e-mail (F8)");
            janela.SpdBtnImprimir->setToolTip("");
            janela.SpdBtnEditar->setEnabled(true);
            janela.SpdBtnEnviar->setEnabled(true);
        } else if (pModo == 14) {
            janela.SpdBtnImprimir->setEnabled(false);
            janela.SpdBtnEditar->setEnabled(true);
            janela.SpdBtnEnviar->setEnabled(true);
        }
        // Comes after the mode settings so that it wins: modes 9 and 14 enable sending, and format
        // editing turns it off again.
        if (pEdicaoFormato) {
            for (QToolButton* b : {janela.SpdBtnSalvar, janela.SpdBtnImprimir, janela.SpdBtnEnviar})
                b->setEnabled(false);
            janela.Salvar.InitialDir =
                IncludeTrailingPathDelimiter(ObtemDiretorioRelatorios(dmGeral().Db)) + "ORCAMENT";
        }
        if (!janela.isVisible())
            ShowModalDialog(janela);
    }

    std::string estado;
    // The mark is read after the window closes, since the printing may have happened inside it.
    // Only "T" counts as printed.
    VerificaEstadoImp(estado);
    DavImpresso = estado == "T";
    if (DavImpresso)
        VerificaEstadoImp();
    indicadores.Close();
}

void TfrmPedix::MenuItemAlterarFormatoDavClick() {
    if (!Sessao().Permitido(Permissao::EditarReportDav)) {
        ExibeMensagem("Usuário sem permissão para alterar formato de DAV.\rPermissão: 418 - Acessar a edição de "
                      "Report de DAV.",
                      "Aviso", TTipoMensagem::Aviso);
        return;
    }
    EscreveLogPedido("MenuItemAlterarFormatoDavClick", "1");
    // Mode 11 selects the row of kModos with the graphic report and the personalised template,
    // which ImprimeOrcamento finds through OpcaoSalvar.
    OpcaoSalvar = 11;
    TipoImpressao = 1;
    SomenteImpressao(true);
    EscreveLogPedido("MenuItemAlterarFormatoDavClick", "2");
}
