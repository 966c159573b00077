// Starting, loading and undoing a DAV on the screen: the number fields' exits, "Novo" over the document's start,
// the load and "Desfaz".
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TFiltroTela.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/LeCampoUsuario.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUNovoCodigo.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "sales/ui/TravaControles.h"
#include "shared/base/KVUFuncoes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <fmt/printf.h>

using namespace cabecalho;

namespace {

const char* const kConfiguracaoAlterada = "O arquivo de configuração não foi encontrado ou foi alterado";

// State picture and hint ending by the header's state; the first line that applies.
struct TEstadoPedido {
    const char* Flgest;
    // When true, the row applies only if the header's FLGBON is "T".
    bool SoBonus;
    int Figura;
    // Joined straight after "Este " and TextoCaption, so the text has to begin with a space.
    const char* Final;
};
// The order matters because the search stops at the first match. An "A" document with FLGBON "T"
// takes figure 106; if the plain "A" row came first it would always take 24. A state with no row
// leaves FiguraEstado at -1.
constexpr TEstadoPedido kEstados[] = {
    {"E", false, 35, " já foi vendido."}, {"A", true, 106, " é bônus e está ativo."}, {"A", false, 24, " está ativo."},
    {"C", false, 9, " foi cancelado."},   {"O", false, 71, " está concluído."},
};

// Item columns the salesperson never types into.
constexpr const char* kColunasSomenteLeitura[] = {
    "DESCRI", "NOMITDIV", "NOMITSUB", "VLRENT",    "VLRPGT",    "PROMOC", "NOMDOU", "NOMPAC", "UNIVEND",
    "QTDEMB", "DIADUR",   "UNIAPL",   "APLICACAO", "EMBALAGEM", "DESMAR", "DATINC", "PERIPI", "IPI_RESIPI",
    "QTDENT", "QTDMUL",   "ESPMAT",   "LOCALI",    "SEREQP",    "DESEQP", "VLRFRE", "PESBRU", "DESFRE",
    "SUBFRE", "VLRABA",   "PROSUG",   "VLRFREORI", "SUBTSF",    "REFBAS"};

using campos_linha::TextoOuNulo;

// A closed or empty dataset and a missing field all count as null, so callers can ask before
// knowing whether a record was found.
bool Nulo(TDataSet& d, const char* pCampo) {
    TField* f = d.Active() && !d.IsEmpty() ? d.FindField(pCampo) : nullptr;
    return !f || f->IsNull();
}

// A signed value split into its surcharge and discount fields.
void SeparaSinal(TDataSet& d, const char* pCampo, const char* pAcrescimo, const char* pDesconto) {
    // The sign picks the target: 3 goes to the surcharge field, -12.5 goes to the discount field
    // as 12.5, and zero goes to the surcharge. The other field and the signed source are not
    // written.
    const double valor = ArredondaValor(d.FieldByName(pCampo).AsFloat(), 4);
    if (valor >= 0)
        d.FieldByName(pAcrescimo).SetAsFloat(valor);
    else
        d.FieldByName(pDesconto).SetAsFloat(-valor);
}

// Runs the screen's exits of the number fields when they lose the focus.
class TSaidaCodigo : public TFiltroTela {
public:
    explicit TSaidaCodigo(TfrmPedix& pTela) : TFiltroTela(&pTela), tela_(pTela) {}

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        if (pEvento->type() == QEvent::FocusOut) {
            // Opening a popup or switching to another window also takes the focus away, but the
            // user has not finished with the number, so neither counts as an exit.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(pEvento)->reason();
            if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
                RunGuarded([&] { tela_.EditCodigoExit(pObjeto); });
        }
        // The event is never consumed, so the field still does its own focus handling.
        return false;
    }

private:
    TfrmPedix& tela_;
};

} // namespace

void TfrmPedix::CriaInicio() {
    ck_FreteManual = new QCheckBox(gb_Frete);
    ck_FreteManual->setObjectName("ck_FreteManual");
    ck_FreteManual->setText("Frete Manual");
    gb_Frete->layout()->addWidget(ck_FreteManual);
    connect(ck_FreteManual, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ck_FreteManualClick(); }); });
    // The filter object has to exist before it is installed on the pad number here and on
    // EditCodigo through LigaSaidaCodigo.
    saidaCodigo_ = new TSaidaCodigo(*this);
    edNumBlo->installEventFilter(saidaCodigo_);
    LigaSaidaCodigo();
}

// May be called again, as BtnNovoClick does. Qt moves a filter that is already installed instead
// of adding it twice, so one exit still runs once.
void TfrmPedix::LigaSaidaCodigo() {
    EditCodigo->installEventFilter(saidaCodigo_);
}

void TfrmPedix::EditCodigoExit() {
    EditCodigoExit(EditCodigo);
}

// Decides what a typed number opens. With order pads in use, a filled pad number comes first and
// finds its document or starts a new one. Otherwise "0" starts a new document and another number
// is loaded through LePedido.
void TfrmPedix::EditCodigoExit(QObject* Sender) {
    // lendo_ is on while LePedido runs and while BtnNovoClick drops the focus. Without this test
    // those focus changes would start a second load inside the first.
    if (lendo_)
        return;
    // leaving the number the last save showed opens nothing: only a number typed opens a DAV
    if (Sender == EditCodigo && NumeroDaGravacao)
        return;
    TSessao& s = Sessao();
    // 1.
    const auto* campo = qobject_cast<QLineEdit*>(Sender);
    if (campo && TextOf(campo).empty())
        return;
    // With order pads one of the two fields is enough. Without them the document number must be
    // filled in and its field enabled.
    if (s.Comanda) {
        if (TextOf(EditCodigo).empty() && TextOf(edNumBlo).empty())
            return;
    } else if (TextOf(EditCodigo).empty() || !EditCodigo->isEnabled()) {
        return;
    }
    EscreveLogPedido("EditCodigoExit", "1");
    // 2.
    if (s.ConfiguracaoAlterada) {
        ExibeMensagem(kConfiguracaoAlterada, "Erro", TTipoMensagem::Erro);
        return;
    }
    // 3.
    const std::string comanda = Trim(TextOf(edNumBlo));
    if (s.Comanda && !comanda.empty()) {
        // The type is fixed to "P" before the search, because the search takes it as part of the
        // key. The pad number is padded with zeros to eight characters, so "123" is looked up as
        // "00000123".
        cbTipOrc->SetValue("P");
        std::string numero;
        ExisteComanda(EditFilial->Value(), cbTipOrc->Value(), PreencheEsquerda(comanda, U'0', 8), numero);
        if (numero.empty()) {
            EditCodigo->clear();
            // No document has this pad yet. When the sender is the pad field, BtnNovoClick keeps
            // its text, and LePedido then stores the padded number in ComandaNova.
            BtnNovoClick(Sender);
        } else if (!LePedido(false)) {
            return;
        }
        EscreveLogPedido("EditCodigoExit", "2");
        return;
    }
    // 4.
    if (Trim(TextOf(EditCodigo)) == "0") {
        BtnNovoClick(Sender);
    } else {
        // Only a new document sets this mark, so loading a stored one takes it off.
        NsuPendente = false;
        if (!cbTipOrc->Value().empty() && !LePedido(false))
            return;
    }
    // 5.
    EscreveLogPedido("EditCodigoExit", "2");
}

void TfrmPedix::BtnNovoClick() {
    BtnNovoClick(BtnNovo);
}

// Starts a new document: checks configuration, type and customer restriction, clears the number
// and the remembered price table, then lets LePedido(true) build the header. The steps after it
// need that header, so a refusal ends the method there.
void TfrmPedix::BtnNovoClick(QObject* Sender) {
    EscreveLogPedido("BtnNovoClick", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    // 1. The number field losing the focus here starts nothing of its own.
    if (QWidget* foco = Foco()) {
        const bool lendo = lendo_;
        // Clearing the focus raises the field's exit event at once. With lendo_ on, EditCodigoExit
        // returns immediately; the earlier value is put back instead of a plain false.
        lendo_ = true;
        foco->clearFocus();
        lendo_ = lendo;
    }
    EntidadeIsenta = false;
    // 2.
    if (s.ConfiguracaoAlterada) {
        ExibeMensagem(kConfiguracaoAlterada, "Erro", TTipoMensagem::Erro);
        return;
    }
    // 3.
    if (cbTipOrc->Value().empty()) {
        ExibeMensagem("O campo: Tipo, não foi informado.", "Aviso", TTipoMensagem::Aviso);
        if (CanFocus(cbTipOrc))
            cbTipOrc->setFocus();
        return;
    }
    // 4.
    if (s.TIPFAR)
        pnlFarmacia->show();
    LigaSaidaCodigo();
    // 5.
    ClienteRestricaoFilial.clear();
    ClienteRestricaoCodigo.clear();
    // With this setting the customer comes from VerificacaoRestricoes and not from typing, so both
    // customer fields are locked first. A refused check ends the start before the number fields
    // are cleared.
    if (s.VLDCLIEXT) {
        cb_FilCli->setEnabled(false);
        cb_CodCli->setReadOnly(true);
        SetControlColor(cb_FilCli, clBtnFace);
        SetControlColor(cb_CodCli, clBtnFace);
        if (!VerificacaoRestricoes(ClienteRestricaoFilial, ClienteRestricaoCodigo))
            return;
    }
    // 6.
    EditFilial->SetValue(s.FilialAtual);
    EditCodigo->clear();
    // When the start comes from the pad field its number must survive, since LePedido reads it for
    // the new document.
    if (edNumBlo->isVisible() && Sender != edNumBlo)
        edNumBlo->clear();
    Precos.FilialPrecoAnterior.clear();
    Precos.CodigoPrecoAnterior.clear();
    NsuPendente = true;
    // 7.
    dm.qr_TabPre.SetFilter(TabelasSemCategoria);
    dm.qr_TabPre.SetFiltered(true);
    // 8.
    if (!LePedido(true))
        return;
    // 9.
    if (ConfigLogico("Config", "VandaConsumidor"))
        AtualizaParceiro(Campo(dm.qr_CFG, "VC_FILCLI"), Campo(dm.qr_CFG, "VC_CODCLI"));
    // 10.
    gd_Item->SetSelectedField("REFPRO");
    SincronizaDocumento();
    IniciaDav();
    EscreveLogPedido("BtnNovoClick", "2");
}

void TfrmPedix::TitulosColunasPlano() {
    for (auto [chave, valor, desconto] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"PlanoPagamento1", "VLRPGT1", "DES_VLRPGT1"}, {"PlanoPagamento2", "VLRPGT2", "DES_VLRPGT2"}}) {
        const std::string plano = Trim(ConfigTexto("Config", chave));
        // A plan left blank or set to "0" keeps the column titles as they are. With the
        // description "30 dias" the value column is titled "30 dias" and the discount column
        // "Desconto(%)~30 dias".
        if (plano.empty() || plano == "0")
            continue;
        std::string descricao;
        LocalizaDescricaoPlano(plano, descricao);
        DefineTituloColuna(valor, descricao);
        DefineTituloColuna(desconto, "Desconto(%)~" + descricao);
    }
}

// Shared path of new and stored documents: resets the screen's state, settles which number is
// meant, then starts or loads the document and finishes in FimLePedido. False comes back only when
// a new document is refused. A failed load and a load the user cancels both return true.
bool TfrmPedix::LePedido(bool pNovo) {
    TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    // 1.
    EscreveLogPedido("LePedido", "1");
    TitulosColunasPlano();
    // 2.
    dm.qr_Cliente.Close();
    DavImpresso = false;
    Editavel = true;
    cb_FilCli->setEnabled(true);
    cb_CodCli->setEnabled(true);
    Desfazendo = false;
    LimpaAvisosFrete();
    // Painting resumes and the number exits run again on every way out, errors included.
    struct TLeitura {
        TfrmPedix& t;
        explicit TLeitura(TfrmPedix& pTela) : t(pTela) {
            t.lendo_ = true;
            t.CongelaPintura(true);
        }
        ~TLeitura() {
            t.CongelaPintura(false);
            t.lendo_ = false;
        }
    } leitura(*this);
    // 3.
    std::string numero = FormataNumPed(TextOf(EditCodigo));
    Precos.ChecaTabelaPreco = false;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    NovoPedido = pNovo;
    NumeroDaGravacao = false;
    AcordosEscolhidos.clear();
    SomenteLeitura = false;
    PedidoCopiavel = !pNovo;
    // CarregaPedido switches this mark and ReprecificaPedido on but never off. Without the reset,
    // an answer given for the previous document would apply to this one.
    ValidadeRecusada = false;
    Precos.ReprecificaPedido = false;
    // 4.
    const std::string comanda = Trim(TextOf(edNumBlo));
    ComandaNova.clear();
    // A pad number overrides the document number typed. If the pad already has a document, its
    // number is the one loaded; if not, the padded value is kept in ComandaNova.
    if (s.Comanda && !comanda.empty()) {
        const std::string preenchida = PreencheEsquerda(comanda, U'0', 8);
        std::string achado;
        ExisteComanda(EditFilial->Value(), cbTipOrc->Value(), preenchida, achado);
        if (!achado.empty()) {
            numero = achado;
            // "00" before the number does not fit the field's eight characters and would cut the number off.
            EditCodigo->setText(QString::fromStdString(EditCodigo->maxLength() >= 10 ? "00" + achado : achado));
        } else {
            ComandaNova = preenchida;
        }
    }
    // 5.
    Precos.FilialPrecoComparar = ConfigTexto("Preco", "FilialPreco");
    Precos.CodigoPrecoComparar = ConfigTexto("Preco", "CodigoPreco");
    // 6.
    dm.AbreQueryEndereco("", "");
    dm.AbreQueryEndCob("", "");
    dm.AbreQueryEndFat("", "");
    dm.qr_Plano.Close();
    // FiltraTabelasEPlanos reads this filter back and adds to it, so each load has to begin from
    // the base text or the conditions would pile up.
    dm.qr_Plano.SetFilter(PlanosSemCategoria);
    dm.qr_Plano.SetFiltered(true);
    dm.qr_Plano.Open();
    for (const char* campo : {"PED_VLRPAR", "PED_VLRENT"})
        if (TField* f = dm.qr_Plano.FindField(campo))
            DefineFormatoCampo(*f, 12, 2, true, 0);
    LeParametroBaseIcmsProprio();

    std::string falha;
    if (pNovo) {
        if (!IniciaNovoPedido(filPre, codPre))
            return false;
    } else if (!CarregaPedido(numero, filPre, codPre, falha)) {
        // The user cancelled at the price table question. FimLePedido is skipped, so no failure
        // message appears and no controls are set for a loaded document.
        return true;
    }
    MostraEntrega();
    // the customer's branch and code and the date of inclusion as the header holds them
    CabecalhoParaCliente();
    MostraDataInclusao();
    FimLePedido(falha);
    return true;
}

// The document's start of a new DAV; a refused plan undoes it without the undo's question.
bool TfrmPedix::IniciaNovoPedido(const std::string& FilPre, const std::string& CodPre) {
    if (TDocumentoPedix::IniciaNovoPedido(FilPre, CodPre))
        return true;
    // Passing the grid as sender is what makes BtnDesfazClick skip its confirmation.
    BtnDesfazClick(gd_Item);
    return false;
}

// Loads a stored document in a fixed order: header, plan and table filters, permission, items,
// price table, customer, then expiry. A refusal returns true with the reason in Falha, so that
// FimLePedido can show it. False means only that the user cancelled.
bool TfrmPedix::CarregaPedido(const std::string& NumPed, std::string& FilPre, std::string& CodPre, std::string& Falha) {
    TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    const std::string filial = EditFilial->Value();
    const bool existe = AbreCabecalhoCarregado(NumPed, FilPre, CodPre);
    PreparaTelaCarregada();
    const bool categorias = FiltraTabelasEPlanos(FilPre, CodPre);
    MostraDocumentoNfp();
    if (!PodeAbrirPedido(existe, Falha))
        return true;
    // 10.
    SomenteLeitura = Campo(cab, "CODFIL") != s.FilialAtual && !s.Permitido(Permissao::OrcamentoOutraFilial);
    // The separation is looked up and the question asked only when the document isn't read-only
    // already. Any answer but yes opens it read-only.
    if (!SomenteLeitura && VerRegSepara(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"), "0") &&
        ExibeMensagem("Este pedido possui separação. Deseja alterar o orçamento?", "Aviso", TTipoMensagem::SimNao) !=
            idYes)
        SomenteLeitura = true;
    // 11.
    dm.AbreQueryItens(Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"), FilPre, CodPre, filial,
                      "IOR.NUMITE", false);
    const std::string flgest = Campo(cab, "FLGEST");
    if (!ConfereTabelaCarregada(flgest, categorias))
        return false;
    AbreClienteETabela(FilPre, CodPre);
    TDataSet& itens = dm.qr_Item;
    SeparaSinaisCarregados(flgest);
    AbreAlteracoesEServicos();
    // 20.
    HabilitaFarmacia(s.TIPFAR);
    TintasNaFila = TintasEnviadasFila(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"));
    AplicaConfiguracao();
    numeroItem_->Define(StrToIntDef(Campo(itens, "MAXITE"), 0));
    // A yes to the price table question survives this line through ReprecificaPedido, which
    // MostraPedidoLido reads to update the prices. FRecalcula comes back on for an expired
    // document the user accepts to recalculate, or at the latest in BloqueiaPedidoLido.
    Precos.FRecalcula = false;
    DoAlteraTabela(false);
    // 21.
    if (!PedidoComRdv && !PedidoBonus) {
        EnsureEditing(cab);
        // Compares whole days, so a document valid until the 10th is still good on the 10th and
        // asks from the 11th on. One in state "E" is never asked about.
        if (Date() > DateOf(cab.FieldByName("DATVAL").AsDateTime()) && flgest != "E") {
            const bool os = s.ModuloPedix == "S";
            const std::string texto =
                fmt::sprintf("%s passou do prazo de validade.\r\nDeseja editar %s, recalculando os valores?",
                             os ? "Esta O.S." : "Este orçamento", os ? "esta O.S." : "este orçamento");
            if (ExibeMensagem(texto, "Confirmação", TTipoMensagem::SimNao) == idYes) {
                cab.FieldByName("EXPIROU").SetAsString("T");
                Precos.ReprecificaPedido = true;
                Precos.FRecalcula = true;
            } else {
                // The refusal is only remembered here; the document keeps its prices and stays
                // open.
                ValidadeRecusada = true;
            }
        }
        // Runs after the expiry question, so the customer and plan steps already work with the
        // FRecalcula the answer left.
        DoMudouCliente();
        VerificaVendaConsumidor();
        ExecutaParte(TGatilhoCalculo::LePedido, TCondicaoPasso::LeituraPlano, "LePedido",
                     [this](TPassoCalculo) { DoMudouPlano(); });
    }
    return true;
}

// 1. to 3. The header read, the freight mode and the price table; the DAV's marks. False when it does not exist.
bool TfrmPedix::AbreCabecalhoCarregado(const std::string& NumPed, std::string& FilPre, std::string& CodPre) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    const std::string filial = EditFilial->Value(), tipo = cbTipOrc->Value();
    // 1.
    EscreveLogPedido("LePedido", "");
    EscreveLogPedido("LePedido", "****** Lendo Pedido: " + filial + " | " + tipo + " | " + NumPed + " ******");
    cab.Close();
    dm.AbreQueryPedido(filial, tipo, NumPed);
    const bool existe = !cab.IsEmpty();
    RetratoConcluido();
    // 2.
    ck_FreteManual->setChecked(existe && Campo(cab, "CODFRE").empty());
    // Setting the box from code doesn't raise Qt's clicked signal, so its handler is called by
    // hand. A document that exists with no CODFRE counts as manual freight.
    if (existe)
        ck_FreteManualClick();
    // The table is asked for a second time, now with the check on and the header open. LePedido
    // had asked before any header was read, with the check off.
    Precos.ChecaTabelaPreco = true;
    TabelaUtilizada(FilPre, CodPre);
    // 3.
    PedidoEcommerce = existe && !Nulo(cab, "FLGECO");
    // The count is made only for an e-commerce document; for the others the mark is false without
    // a query.
    PedidoComRdv = PedidoEcommerce && ContaRdvPedido(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"));
    PedidoBonus = Campo(cab, "FLGBON") == "T";
    PerguntouPlano = PerguntouEntrega = false;
    return existe;
}

// 4. The kinds, the save menu, the customer fields of an invoiced DAV, the order pad and the addresses.
void TfrmPedix::PreparaTelaCarregada() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    CarregaComboTipped();
    HabilitaOpcoesMenuSalvar(false);
    // LePedido enabled both customer fields for every load. State "E" closes them again here, and
    // LiberaClienteEMenus leaves them closed for it.
    if (Campo(cab, "FLGEST") == "E") {
        cb_FilCli->setEnabled(false);
        cb_CodCli->setEnabled(false);
    }
    if (edNumBlo->isVisible())
        edNumBlo->setText(QString::fromStdString(Campo(cab, "NUMBLO")));
    dm.Enderecos.Close();
    dm.Enderecos.ParamByName("FILCLI").SetAsString(Campo(cab, "FILCLI"));
    dm.Enderecos.ParamByName("CODCLI").SetAsString(Campo(cab, "CODCLI"));
    dm.Enderecos.Open();
}

// 5. and 6. The price tables and plans the customer's categories allow; an e-commerce DAV keeps its plan.
// True when the DAV has categories.
bool TfrmPedix::FiltraTabelasEPlanos(std::string& FilPre, std::string& CodPre) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 5.
    const std::string c1 = Campo(cab, "CATEG1"), c2 = Campo(cab, "CATEG2"), c3 = Campo(cab, "CATEG3");
    const bool categorias = !(c1.empty() && c2.empty() && c3.empty());
    // Starts from the base filter LePedido set. If the customer has a category, the category
    // filter replaces it, and the same text also limits the price tables.
    std::string filtroPlano = dm.qr_Plano.Filter();
    if (categorias) {
        std::string filtro;
        filtra_categorias(c1, c2, c3, filtro);
        dm.qr_TabPre.SetFilter(filtro);
        dm.qr_TabPre.SetFiltered(true);
        ConfereTabelaPedido(FilPre, CodPre);
        filtroPlano = filtro;
    }
    // 6.
    if (!Trim(Campo(cab, "FLGECO")).empty()) {
        // An e-commerce document can't change its plan, and the APLICA condition isn't added to
        // its filter, so plans with APLICA 5 stay in the list for it.
        cb_Plano->setEnabled(false);
        SetControlColor(cb_Plano, clBtnFace);
    } else {
        cb_Plano->setEnabled(true);
        SetControlColor(cb_Plano, clWindow);
        // An empty filter becomes "APLICA <> 5"; one already filled gets " AND APLICA <> 5" at its
        // end.
        filtroPlano = filtroPlano.empty() ? std::string("APLICA <> 5") : filtroPlano + " AND APLICA <> 5";
    }
    dm.qr_Plano.SetFilter(filtroPlano);
    dm.qr_Plano.SetFiltered(!filtroPlano.empty());
    return categorias;
}

// 7. The fiscal document choice.
void TfrmPedix::MostraDocumentoNfp() {
    TDataSet& cab = dmPedix().qr_Pedido;
    // Only "1" means the document is not sent; a blank or different value selects sending and
    // shows the document field.
    const bool naoEnviar = Campo(cab, "STTNFP") == "1";
    (naoEnviar ? rbNaoEnviar : rbEnviar)->setChecked(true);
    DBDOCNFP->setVisible(!naoEnviar);
    lbNFP->setVisible(!naoEnviar);
}

// 8. and 9. False with the message when the DAV does not exist or belongs to a seller the user may not open.
bool TfrmPedix::PodeAbrirPedido(bool existe, std::string& Falha) {
    const TSessao& s = Sessao();
    TDataSet& cab = dmPedix().qr_Pedido;
    // 8.
    if (!existe) {
        // Only the text is set here. FimLePedido shows it later, after the header's related
        // queries have been opened.
        Falha = "Código não existe.";
        return false;
    }
    // 9.
    if ((Campo(cab, "FILVEN") != s.VendedorFilial || Campo(cab, "CODVEN") != s.VendedorCodigo) &&
        !s.Permitido(Permissao::AbrirOrcamentoOutroVendedor)) {
        Falha = "Usuário sem permissão para abrir orçamento de outro vendedor\r\n"
                "Permissão: 262 - Abrir orçamentos de outros vendedores";
        return false;
    }
    return true;
}

// 12. A DAV of another price table: recalculated, kept (authorised at the end) or the load cancelled (false).
bool TfrmPedix::ConfereTabelaCarregada(const std::string& flgest, bool categorias) {
    TDataSet& cab = dmPedix().qr_Pedido;
    // The question needs every condition at once: another table code than the session's, not sold,
    // not bonus, no RDV, no customer category and not read-only. In all other cases the document
    // simply keeps its own table.
    if (!PedidoComRdv && !PedidoBonus && Trim(Campo(cab, "CODPRE")) != Trim(ConfigTexto("Preco", "CodigoPreco")) &&
        flgest != "E" && !categorias && !SomenteLeitura) {
        const int resposta = ExibeMensagem("A tabela de preço não é a mesma do pedido.\r\nDeseja recalcular o "
                                           "pedido?\r\nCaso não recalcule será necessário autorização no final.",
                                           "Aviso", TTipoMensagem::SimNaoCancela);
        if (resposta == idYes) {
            // Yes moves the document to the session's table and marks it for new prices.
            Precos.FRecalcula = true;
            Precos.ReprecificaPedido = true;
            MostraTabela(ConfigTexto("Preco", "FilialPreco"), ConfigTexto("Preco", "CodigoPreco"));
            DoAlteraTabela(false);
        } else if (resposta == idNo) {
            Precos.FRecalcula = false;
            if (!Trim(Campo(cab, "FILCLI") + Campo(cab, "CODCLI")).empty())
                ConfirmaParceiro(Campo(cab, "FILCLI"), Campo(cab, "CODCLI"));
            // No makes the document's own table the session's table as well, so the later steps
            // find the two equal.
            TabelaDoPedidoNaSessao();
        } else {
            // Cancelling puts the cursor back in the number field and returns false, which ends
            // the load.
            if (CanFocus(EditCodigo))
                EditCodigo->setFocus();
            return false;
        }
    } else {
        TabelaDoPedidoNaSessao();
    }
    return true;
}

// 13. and 14. The customer and its price tables; the header put in edit with its signs apart.
void TfrmPedix::AbreClienteETabela(std::string& FilPre, std::string& CodPre) {
    const TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 13.
    dm.qr_Cliente.Close();
    dm.qr_Cliente.ParamByName("FILPAR").SetAsString(Campo(cab, "FILCLI"));
    dm.qr_Cliente.ParamByName("CODPAR").SetAsString(Campo(cab, "CODCLI"));
    dm.qr_Cliente.Open();
    {
        std::string filtro;
        filtra_categorias(Campo(dm.qr_Cliente, "CATEG1"), Campo(dm.qr_Cliente, "CATEG2"),
                          Campo(dm.qr_Cliente, "CATEG3"), filtro);
        // The tables are opened again with the categories of the customer just read, since
        // FiltraTabelasEPlanos had only the header's own category fields to go by.
        dm.qr_TabPre.Close();
        dm.qr_TabPre.ParamByName("CODFIL").SetAsString(s.FilialAtual);
        dm.qr_TabPre.SetFilter(filtro);
        dm.qr_TabPre.SetFiltered(true);
        dm.qr_TabPre.Open();
        // May empty FilPre and CodPre when the customer can't use the document's table, which is
        // why TabelaUtilizada is asked again right after.
        ConfereTabelaPedido(FilPre, CodPre);
    }
    // 14.
    Precos.ChecaTabelaPreco = true;
    TabelaUtilizada(FilPre, CodPre);
    EnsureEditing(cab);
    SeparaSinal(cab, "VLRDES", "VLRDES_ACRE", "VLRDES_DESC");
    SeparaSinal(cab, "TAXDES", "TAXDES_ACRE", "TAXDES_DESC");
    // Keeps the rate as it was loaded beside TAXDES, which may change from here on.
    cab.FieldByName("OLD_TAXDES").SetValue(cab.FieldByName("TAXDES").Value());
}

// 15. and 16. The items' signs apart; an item invoiced, sold or in a load leaves the DAV not editable.
void TfrmPedix::SeparaSinaisCarregados(const std::string& flgest) {
    TDataSet& itens = dmPedix().qr_Item;
    bool emCarga = false;
    {
        TControlesDesligados desligados(itens);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            EnsureEditing(itens);
            // The split is done on every item, cancelled ones too, and each row is posted before
            // the cursor moves on.
            SeparaSinal(itens, "VLRDES", "VLRDES_ACRE", "VLRDES_DESC");
            // One item that is sold, has ECFVEN filled or is in a load is enough to lock the whole
            // document. The loop still goes on, because the remaining items need their signs
            // split.
            if (Campo(itens, "FLGEST") == "E" || !Campo(itens, "ECFVEN").empty() || !Nulo(itens, "CHVROM"))
                Editavel = false;
            if (!Nulo(itens, "CHVROM"))
                emCarga = true;
            itens.Post();
        }
        itens.First();
    }
    // Shown once after the loop, however many items are in a load.
    if (emCarga)
        ExibeMensagem("Esse orçamento possui um ou mais itens separados em uma carga. Não é mais possível editá-lo.",
                      "Informação", TTipoMensagem::Informacao);
    // 16.
    if (flgest == "C")
        Editavel = false;
}

// 17. to 19. The changes log, the services of the first item and the lost sale group.
void TfrmPedix::AbreAlteracoesEServicos() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 17.
    ch_AltSit->setChecked(true);
    dm.qr_Log.Close();
    dm.qr_Log.ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
    dm.qr_Log.ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
    dm.qr_Log.ParamByName("NUMPED").SetAsString(Campo(cab, "NUMPED"));
    dm.qr_Log.SetFilter("TIPLOG = 'F'");
    dm.qr_Log.SetFiltered(ch_AltSit->isChecked());
    dm.qr_Log.Open();
    // 18.
    if (UsaServicos) {
        AbreServicos(cab);
        // Number and filter are matched as text without leading zeros, so item "007" gives SERITE
        // = '7' and a blank number gives '0'.
        dm.qr_Servicos.SetFilter("SERITE = '" + IntToStr(StrToIntDef(Campo(itens, "NUMITE"), 0)) + "'");
        dm.qr_Servicos.SetFiltered(true);
    }
    // 19.
    gb_VendaP->setVisible(!Nulo(cab, "CODVPE"));
}

// Keeps the header's price table if the filtered list still has it and shows it on the screen. If
// not, the table is removed from the combo, the header and the caller's two variables.
void TfrmPedix::ConfereTabelaPedido(std::string& FilPre, std::string& CodPre) {
    TDataSet& cab = dmPedix().qr_Pedido;
    TDataSet& tabelas = dmPedix().qr_TabPre;
    const std::string filial = Campo(cab, "FILPRE"), codigo = Trim(Campo(cab, "CODPRE"));
    // A document without a complete table key has nothing to check, so the header and the caller's
    // values stay untouched.
    if (filial.empty() || codigo.empty())
        return;
    // The code is compared as a number. Text that isn't one becomes -1 instead of raising an
    // error.
    if (tabelas.Active() && tabelas.Locate("CODFIL;CODPRE", {Variant(filial), Variant(StrToIntDef(codigo, -1))})) {
        MostraTabela(filial, codigo);
        return;
    }
    cb_TabPre->setCurrentIndex(-1);
    EnsureEditing(cab);
    cab.FieldByName("FILPRE").Clear();
    cab.FieldByName("CODPRE").Clear();
    // The caller goes on using these two values, so leaving them filled would carry the removed
    // table into the next queries.
    FilPre.clear();
    CodPre.clear();
}

void TfrmPedix::TabelaDoPedidoNaSessao() {
    TDataSet& cab = dmPedix().qr_Pedido;
    // Both settings are written before the table is shown and applied, so whatever reads the
    // session's table from then on gets the document's.
    DefineConfig("Preco", "FilialPreco", Campo(cab, "FILPRE"));
    DefineConfig("Preco", "CodigoPreco", Campo(cab, "CODPRE"));
    MostraTabela(Campo(cab, "FILPRE"), Campo(cab, "CODPRE"));
    DoAlteraTabela(false);
}

// Last stage of LePedido for new, loaded and failed documents. Controls are first set by the
// document's state and only then locked, because the lock has to override what was enabled. An
// empty pFalha means success.
void TfrmPedix::FimLePedido(const std::string& pFalha) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    const bool falhou = !pFalha.empty();
    AbreComplementosLidos();
    // 2.
    LiberaTipoPagamento(Trim(Campo(cab, "FILCLI") + Campo(cab, "CODCLI")));
    if (falhou)
        MostraFalhaLeitura(pFalha);
    else
        MostraPedidoLido();
    if (!falhou && !NovoPedido) {
        // 5.
        Banner("");
        // Stored documents only; a new one skips this step and the clearing of the banner.
        ExecutaParte(TGatilhoCalculo::LePedido, TCondicaoPasso::LeituraFim, "LePedido");
    }
    const bool faturado = Campo(cab, "FLGEST") == "E";
    if (falhou) {
        // 7.
        HabilitaCor(true);
        HabilitaDados(false, true);
    } else {
        HabilitaPedidoLido(faturado);
    }
    MostraAdiantamento();
    if (!falhou)
        BloqueiaPedidoLido();
    ConfereImpressaoEPlanoLido();
    LiberaClienteEMenus(faturado);
    // 17.
    EscreveLogPedido("LePedido", "2");
}

// 1. The DAV's tasks, sellers, additional services and instalments.
void TfrmPedix::AbreComplementosLidos() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    dm.AbreQueryTarefas(Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"));
    dm.qr_MultVendedor.Close();
    dm.qr_MultVendedor.ParamByName("FILPED").SetAsString(Campo(cab, "CODFIL"));
    dm.qr_MultVendedor.ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
    dm.qr_MultVendedor.ParamByName("NUMPED").SetAsString(Campo(cab, "NUMPED"));
    dm.qr_MultVendedor.Open();
    AbreQueryServicosAdicionais();
    AbreQueryParcelas();
}

// 3. The load's failure shown, the code cleared for another.
void TfrmPedix::MostraFalhaLeitura(const std::string& pFalha) {
    ExibeMensagem(pFalha, "Aviso", TTipoMensagem::Aviso);
    EditCodigo->clear();
    SetControlColor(EditCodigo, clWindow);
    SetControlColor(EditFilial, clWindow);
    if (CanFocus(EditCodigo))
        EditCodigo->setFocus();
}

// 4. The item order, the prices of a repriced DAV, the state figure, guide and carrier, the debt and the columns the
// user may not change.
void TfrmPedix::MostraPedidoLido() {
    const TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // The order counter starts from MAXORD of the items read, or from 0 when it is blank.
    ordemItem_->Define(StrToIntDef(Campo(itens, "MAXORD"), 0));
    gd_Item->SetEventsEnabled(true);
    // Set by a yes to the price table or expiry question, or left off, in which case the stored
    // prices stay.
    if (Precos.ReprecificaPedido)
        ExecutaParte(TGatilhoCalculo::LePedido, TCondicaoPasso::Reprecifica, "LePedido",
                     [this](TPassoCalculo) { AtualizaTodosPrecos("PRECOV", false, false); });
    const std::string flgest = Campo(cab, "FLGEST");
    // Stays at -1 for a state missing from kEstados, and the picture and hint are then left as
    // they were.
    FiguraEstado = -1;
    for (const TEstadoPedido& e : kEstados)
        if (flgest == e.Flgest && (!e.SoBonus || Campo(cab, "FLGBON") == "T")) {
            FiguraEstado = e.Figura;
            FlagPed->setPixmap(ImagensFormularios24().GetBitmap(e.Figura));
            FlagPed->setToolTip(QString::fromStdString("Este " + TextoCaption + e.Final));
            break;
        }
    // The guide and carrier exits run only for a new document, whose header may start with both
    // already filled.
    if (NovoPedido) {
        if (!Nulo(cab, "CODGUI"))
            DBCODGUIExit();
        if (!Nulo(cab, "CODTRA"))
            DBCODTRAExit();
    }
    VerificaDivida(Campo(cab, "FILCLI"), Campo(cab, "CODCLI"));
    if (itens.Active()) {
        for (const char* campo : {"ORDITE", "FLGEST"})
            if (TField* f = itens.FindField(campo))
                f->SetReadOnly(true);
        for (const char* campo : kColunasSomenteLeitura)
            if (TField* f = itens.FindField(campo))
                f->SetReadOnly(true);
        if (s.PAPHOTO)
            if (TField* f = itens.FindField("QTDORI"))
                f->SetReadOnly(true);
        ImpostosSomenteLeitura(itens, true);
    }
    // Total of the document as it was opened, or 0 without a header record.
    ValorCarregado = cab.Active() && !cab.IsEmpty() ? cab.FieldByName("VLRTOT").AsFloat() : 0;
}

// 6. and 7. The controls of a read-only, invoiced or open DAV.
void TfrmPedix::HabilitaPedidoLido(bool faturado) {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (SomenteLeitura) {
        // A read-only document can be looked at but not added to: the reference field, grid
        // insertion and btnOk are off. If it is sold, copying goes too.
        HabilitaCor(false);
        HabilitaDados(true, true);
        edReferencia->setEnabled(false);
        gd_Item->AllowInsert = false;
        btnOk->setEnabled(false);
        if (faturado) {
            btnCopia->setEnabled(false);
            BtnRef->setEnabled(false);
        }
    } else {
        HabilitaDados(true, false);
        edReferencia->setEnabled(true);
        // A document with some items already invoiced keeps its customer locked while the rest
        // stays open for changes.
        if (!faturado && Campo(cab, "TEM_ITEM_FATURADO") == "T")
            TravaControles(grbCliente, 0);
        if (faturado) {
            TravaControles(FichaDados, 0);
            for (QWidget* w :
                 std::initializer_list<QWidget*>{BtnInserir, BtnCancela, BtnRef, BtnSugPro, edReferencia, btnCopia})
                w->setEnabled(false);
            gd_Item->AllowInsert = false;
        }
    }
    // 7.
    HabilitaCor(false);
    HabilitaColunas();
}

// 8. The advance of a photo-shop DAV, closed once paid.
void TfrmPedix::MostraAdiantamento() {
    const TSessao& s = Sessao();
    TDataSet& cab = dmPedix().qr_Pedido;
    if (s.PAPHOTO) {
        const bool pago = Campo(cab, "ADIANTAMENTO_PAGO") == "T";
        // Applies to the photo shop only; in other installations the field isn't touched here.
        ed_Adiantamento->setEnabled(!pago);
        SetControlColor(ed_Adiantamento, pago ? clBtnFace : clWindow);
        ed_Adiantamento->setToolTip(pago ? QString("Adiantamento Pago") : QString());
    }
}

// 9. to 11. The plan of a DAV with a lot and pad, the recalculation back on, the DAVs that are locked.
void TfrmPedix::BloqueiaPedidoLido() {
    TDataSet& cab = dmPedix().qr_Pedido;
    // 9.
    if (!NovoPedido && !Nulo(cab, "NUMLOT") && !Nulo(cab, "NUMBLO")) {
        // Reached only by a stored document that has both a lot and a pad number. The header must
        // be in edit because the plan update may write to it.
        EnsureEditing(cab);
        AtualizaPlano(false);
    }
    // 10.
    Precos.FRecalcula = true;
    // 11.
    if (PedidoEcommerce && PedidoComRdv)
        BloqueiaOrcamento();
    if (PedidoBonus)
        BloqueiaOrcamento();
    if (!Editavel)
        BloqueiaOrcamento();
}

// 12. and 13. The printed state, and the plan the customer's categories no longer allow.
void TfrmPedix::ConfereImpressaoEPlanoLido() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 12.
    if (Editavel) {
        // A locked document skips this check and keeps DavImpresso as LePedido reset it, which is
        // false.
        std::string estado;
        VerificaEstadoImp(estado);
        DavImpresso = estado == "T";
        if (DavImpresso)
            VerificaEstadoImp();
    }
    // 13.
    if (Editavel && !(Campo(cab, "CATEG1").empty() && Campo(cab, "CATEG2").empty() && Campo(cab, "CATEG3").empty())) {
        const std::string filPgt = Campo(cab, "FILPGT"), codPgt = Campo(cab, "CODPGT");
        // A plan that the category filter now hides is removed from the header, so the user has to
        // choose another one.
        if (!dm.qr_Plano.Active() || !dm.qr_Plano.Locate("FILPGT;CODPGT", {Variant(filPgt), Variant(codPgt)})) {
            cb_Plano->setCurrentIndex(-1);
            EnsureEditing(cab);
            cab.FieldByName("FILPGT").Clear();
            cab.FieldByName("CODPGT").Clear();
        }
    } else if (!Editavel) {
        // A locked document must still show the plan it was closed with, even one the filter would
        // hide, so the filter comes off before the search.
        dm.qr_Plano.SetFiltered(false);
        if (dm.qr_Plano.Active())
            dm.qr_Plano.Locate("FILCODPLA", Variant(Campo(cab, "FILCODPLA")));
    }
}

// 14. to 16. The customer fields, the tint and gift-list buttons, profitability and the format menu item.
void TfrmPedix::LiberaClienteEMenus(bool faturado) {
    const TSessao& s = Sessao();
    // 14.
    if (!s.VLDCLIEXT && !faturado) {
        // The fields stay closed for a sold document, and also where VLDCLIEXT makes the customer
        // come from the restriction check.
        cb_FilCli->setEnabled(true);
        cb_CodCli->setEnabled(true);
        cb_CodCli->setReadOnly(false);
        SetControlColor(cb_FilCli, clWindow);
        SetControlColor(cb_CodCli, clWindow);
    }
    // 15.
    if (Editavel) {
        btnInserirTinta->setEnabled(ExisteSistemaTintometrico());
        btnInserirItemListaPresente->setEnabled(ExisteListaPresente());
    }
    // 16.
    BtnLuc->setEnabled(true);
    ModoRentabilidade = false;
    QAction* personaliza = ItemMenu("mnDavConfiguravel");
    // The entry needs a type other than "P", the non-fiscal DAV setting and a menu option that
    // exists, is visible and is checked. The map must hold the key, since at() throws for a
    // missing one.
    itensSalvar_.at("MenuItemAlterarFormatoDav")->Visible = cbTipOrc->Value() != "P" && s.EmiteDavNaoFiscal &&
                                                            personaliza && personaliza->isVisible() &&
                                                            personaliza->isChecked();
}

void TfrmPedix::BtnDesfazClick() {
    BtnDesfazClick(BtnDesfaz);
}

// Takes the screen back to empty. The database is dealt with first, while the header still has the
// document's key, and only then are controls, queries and totals cleared. The grid as sender means
// an undo without a question.
void TfrmPedix::BtnDesfazClick(QObject* Sender) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    EscreveLogPedido("BtnDesfazClick", "1");
    // With a reference still typed in, the first undo only clears that text and leaves the
    // document alone.
    if (!TextOf(edReferencia).empty()) {
        edReferencia->clear();
        return;
    }
    // 2.
    if (Sender != gd_Item && ExibeMensagem("Desfaz este pedido?", "Confirmação", TTipoMensagem::SimNao) != idYes) {
        EscreveLogPedido("BtnDesfazClick", "2");
        return;
    }
    // 3.
    EscreveLogPedido("BtnDesfaz", "****** FECHOU ******");
    EscreveLogPedido("BtnDesfaz",
                     "Pedido: " + Campo(cab, "CODFIL") + " | " + Campo(cab, "TIPPED") + " | " + Campo(cab, "NUMPED"));
    // 4. What the typing wrote of a stored DAV goes back to its state as opened or last concluded.
    if (dmGeral().Db.InTransaction())
        dmGeral().Db.Rollback();
    // A snapshot belonging to this document is written back. Without one, a new document has its
    // rows marked cancelled instead, and a stored one is left as it is.
    if (RetratoGravado.De(Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED")))
        RetratoGravado.Repoe(dm.Conexao());
    else if (NovoPedido)
        CancelaPedidoAbandonado(Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"));
    RetratoGravado.Esquece();
    Desfazendo = true;
    // A pending edit is dropped before the header is closed below, so nothing typed is saved by
    // the closing.
    if (cab.Active() && IsEditing(cab))
        cab.Cancel();
    Repassando = false;
    // 5.
    HabilitaDados(false, false);
    HabilitaCor(true);
    lb_spc->hide();
    MostraTabela(ConfigTexto("Preco", "FilialPreco"), Precos.CodigoTabelaMostrada);
    DoAlteraTabela(false);
    // 6.
    EditCodigo->clear();
    edNumBlo->clear();
    DBPED_EM->clear();
    NsuPendente = false;
    lbTotal->clear();
    if (TmrPisca)
        TmrPisca->stop();
    BtnSugPro->setChecked(false);
    BtnLuc->setEnabled(false);
    // 7.
    cab.Close();
    dm.AbreQueryPedidoSimples();
    // Read from the header just reopened, so the marks of the undone document don't reach the next
    // one.
    PedidoEcommerce = !Nulo(cab, "FLGECO");
    PedidoComRdv = false;
    PedidoBonus = Campo(cab, "FLGBON") == "T";
    PerguntouPlano = PerguntouEntrega = false;
    CarregaComboTipped();
    // 8.
    for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qr_Log, &dm.qr_Servicos, &dm.qr_Item, &dm.qr_Parcelas})
        d->Close();
    dm.AbreQueryItens("", "", "", ConfigTexto("Preco", "FilialPreco"), ConfigTexto("Preco", "CodigoPreco"),
                      EditFilial->Value(), "IOR.NUMITE", true);
    if (UsaServicos)
        AbreServicos(cab);
    AbreQueryServicosAdicionais();
    // the footer shows the empty screen, not the totals of the DAV undone
    TotalQuantidade = TotalSemDesconto = 0;
    // Drawn only after the totals are zeroed and the items reopened.
    UpdateFooterItem();
    Desfazendo = false;
    EscreveLogPedido("BtnDesfazClick", "2");
}

void TfrmPedix::MostraDataInclusao() {
    TDataSet& cab = dmPedix().qr_Pedido;
    const TField* data = cab.Active() && !cab.IsEmpty() ? cab.FindField("PED_EM") : nullptr;
    // Without a header record or a date the field is emptied. The pattern uses nn for minutes, as
    // in "05/03/2024 14:07:09".
    DBPED_EM->setText(data && !data->IsNull()
                          ? QString::fromStdString(FormatDateTime("dd/mm/yyyy hh:nn:ss", data->AsDateTime()))
                          : QString());
}

// A new DAV given up before its first save keeps the number the typing wrote, as a cancelled DAV: never an
// open sale that could be reopened, separated or invoiced.
void TfrmPedix::CancelaPedidoAbandonado(const std::string& pCodFil, const std::string& pTipPed,
                                        const std::string& pNumPed) {
    // All three parts of the key are needed; if one is blank there is no document to cancel and
    // nothing is written.
    if (Trim(pCodFil).empty() || Trim(pTipPed).empty() || Trim(pNumPed).empty())
        return;
    TDbConnection& db = dmPedix().Conexao();
    // Joins a transaction that is already open and leaves its end to the caller. Only a
    // transaction started here is committed or rolled back here.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        TDbQuery q(&db);
        for (const char* tabela : {"KV_ORC", "KV_IOR"}) {
            q.Close();
            // The same update runs for the header table and the item table. The FLGEST = 'A'
            // condition leaves rows in another state, such as sold ones, as they are.
            q.SQL().SetText(std::string("UPDATE ") + tabela +
                            " SET FLGEST = 'C' WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED"
                            " AND FLGEST = 'A'");
            q.ParamByName("CODFIL").SetAsString(pCodFil);
            q.ParamByName("TIPPED").SetAsString(pTipPed);
            q.ParamByName("NUMPED").SetAsString(pNumPed);
            q.ExecSQL();
        }
        if (propria)
            db.Commit();
    } catch (...) {
        // The failure may have ended the transaction already, so it is tested before the rollback.
        // The error then goes on to the caller.
        if (propria && db.InTransaction())
            db.Rollback();
        throw;
    }
    EscreveLogPedido("BtnDesfaz", "Pedido novo desistido: " + pCodFil + " | " + pTipPed + " | " + pNumPed);
}

void TfrmPedix::BloqueiaOrcamento() {
    EscreveLogPedido("BloqueiaOrcamento", "1");
    HabilitaCor(false);
    // Sets the general locked state first. The lines below adjust single controls on top of it, so
    // btnOk can be enabled again for printing.
    HabilitaDados(true, true);
    cb_TabPre->setEnabled(false);
    cb_PesDescricao->setEnabled(false);
    // A locked DAV may still be printed, never grow.
    btnOk->setEnabled(true);
    btnCopia->setEnabled(false);
    gd_Item->AllowInsert = false;
    HabilitaOpcoesMenuSalvar(false);
    EscreveLogPedido("BloqueiaOrcamento", "2");
}
