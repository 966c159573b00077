/*
 * Records a promised payment date for one installment of a document. InformaDataPromessa keeps the
 * installment's key in promessa_, fills the labels from the open document and shows the dialog
 * modally. bt_OkClick completes promessa_, then updates or inserts the collection records through
 * dm inside one transaction. Every way of closing goes through done, which closes the queries.
 */
#include "sales/dialogs/KVFDATPRO.h"

#include "platform/db/TDbField.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Rotulo(QWidget* pPai, const char* pNome, const char* pTexto) {
    auto* l = new QLabel(QString::fromUtf8(pTexto), pPai);
    l->setObjectName(pNome);
    return l;
}

} // namespace

// Without a connection the dialog uses the main window's DBGeral, so frmMenu() must already be
// valid in that case.
TFrmDatPro::TFrmDatPro(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), dm(pConexao ? pConexao : &frmMenu()->DBGeral) {
    setObjectName("FrmDatPro");
    setWindowTitle("Data Promessa");
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    auto* grupo = new QGroupBox("Documento", this);
    auto* grade = new QGridLayout(grupo);
    lb_Codfil = Rotulo(grupo, "lb_Codfil", "Filial");
    lb_Identificacao = Rotulo(grupo, "lb_Identificacao", "Identificação");
    lb_Parcela = Rotulo(grupo, "lb_Parcela", "Parcela");
    lb_DatVen = Rotulo(grupo, "lb_DatVen", "Vencimento");
    lb_VLRPAR = Rotulo(grupo, "lb_VLRPAR", "Valor");
    edCodfil = Rotulo(grupo, "edCodfil", "");
    edIdentificacao = Rotulo(grupo, "edIdentificacao", "");
    edParcela = Rotulo(grupo, "edParcela", "");
    edDatVen = Rotulo(grupo, "edDatVen", "");
    edVlrPar = Rotulo(grupo, "edVlrPar", "");
    int c = 0;
    // Each title goes in row 0 with its value below it in row 1; c advances only after the second
    // add, so the third pair lands at (0,2) and (1,2).
    for (auto [titulo, valor] : std::initializer_list<std::pair<QLabel*, QLabel*>>{{lb_Codfil, edCodfil},
                                                                                   {lb_Identificacao, edIdentificacao},
                                                                                   {lb_Parcela, edParcela},
                                                                                   {lb_DatVen, edDatVen},
                                                                                   {lb_VLRPAR, edVlrPar}}) {
        grade->addWidget(titulo, 0, c);
        grade->addWidget(valor, 1, c++);
    }
    coluna->addWidget(grupo);
    auto* linha = new QHBoxLayout();
    linha->addWidget(new QLabel("Data Promessa", this));
    dt_datapromessa = new TOptionalDateEdit(this);
    dt_datapromessa->setObjectName("dt_datapromessa");
    linha->addWidget(dt_datapromessa);
    linha->addStretch(1);
    coluna->addLayout(linha);
    auto* botoes = new QHBoxLayout();
    btcancelar = new QPushButton("&Cancelar", this);
    btcancelar->setObjectName("btcancelar");
    btcancelar->setAutoDefault(false);
    bt_Ok = new QPushButton("O&K", this);
    bt_Ok->setObjectName("bt_Ok");
    bt_Ok->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(btcancelar);
    botoes->addWidget(bt_Ok);
    coluna->addLayout(botoes);
    // bt_OkClick rethrows database errors, and an exception must not escape into Qt's event loop,
    // hence RunGuarded.
    connect(bt_Ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_OkClick(); }); });
    connect(btcancelar, &QPushButton::clicked, this, [this] { btcancelarClick(); });
}

int TFrmDatPro::InformaDataPromessa(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                                    const std::string& pSubPar) {
    // Starts from an empty record, so nothing from an earlier call of the same dialog reaches the
    // update.
    promessa_ = {};
    promessa_.CodFil = pCodFil;
    promessa_.Sequen = pSequen;
    // Keeps the first two characters at most: "123" becomes "12". The search below compares with
    // this shortened key.
    promessa_.NumPar = Copy(pNumPar, 1, 2);
    promessa_.SubPar = Copy(pSubPar, 1, 2);
    dm.AbreDocumento(pCodFil, pSequen);
    TDbQuery& doc = dm.qrDocumento;
    // the installment passed, when it is among the open ones
    for (; !doc.Eof(); doc.Next())
        if (doc.FieldByName("NUMPAR").AsString() == Trim(promessa_.NumPar) &&
            doc.FieldByName("SUBPAR").AsString() == promessa_.SubPar)
            break;
    // Eof with rows present means the loop found no match; going back to the first row gives the
    // reads below a current record.
    if (doc.Eof() && !doc.IsEmpty())
        doc.First();
    if (!doc.IsEmpty()) {
        edCodfil->setText(QString::fromStdString(doc.FieldByName("CODFIL").AsString()));
        // Series, ECF number and note number joined after trimming: "1 ", "25" and "340" show as
        // "1/25-340".
        edIdentificacao->setText(QString::fromStdString(Trim(doc.FieldByName("CODSER").AsString()) + "/" +
                                                        Trim(doc.FieldByName("NUMECF").AsString()) + "-" +
                                                        Trim(doc.FieldByName("NUMNOT").AsString())));
        promessa_.DatVen = doc.FieldByName("DATVEN").AsDateTime();
        edDatVen->setText(QString::fromStdString(DateToStr(promessa_.DatVen)));
        edVlrPar->setText(
            QString::fromStdString(FormatFloat("###,###,###,##0.00", doc.FieldByName("VLRPAR").AsFloat())));
    }
    edParcela->setText(QString::fromStdString(Trim(promessa_.NumPar) + "/" + Trim(promessa_.SubPar)));
    // Today is the earliest date bt_OkClick accepts, so the initial value passes its check.
    dt_datapromessa->SetDate(Date());
    return ShowModalDialog(*this);
}

void TFrmDatPro::bt_OkClick() {
    const TDateTime data = dt_datapromessa->Date();
    // The date picked must be present and not before today; today itself passes. A refusal returns
    // before any transaction starts and leaves the dialog open.
    if (!dt_datapromessa->HasDate() || data.Val < Date().Val) {
        ExibeMensagem("Data de Promessa não pode ser vazia ou menor que a Data Atual!", "Atenção",
                      TTipoMensagem::Aviso);
        return;
    }
    TPromessa& p = promessa_;
    p.DatPro = data;
    // Client and store are read at the moment of confirming, not taken from the arguments of
    // InformaDataPromessa.
    p.FilCli = ObtemFilialClienteHistorico();
    p.CodCli = ObtemCodigoClienteHistorico();
    p.Filial = Sessao().CodigoLoja;
    TDbConnection& db = dm.Conexao();
    // A transaction already open is joined, not nested, so the commit or rollback below ends that
    // one too.
    if (!db.InTransaction())
        db.StartTransaction();
    try {
        // Looks first for the installment linked to a call. Only when that finds nothing is it
        // read without the link, so the paid check covers both cases.
        const bool vinculado = dm.LeCobranca(p, true);
        // a paid installment is refused whether or not a call links it
        const bool paga = vinculado ? dm.qrDin_Cob.FieldByName("FLGEST").AsString() == "P"
                                    : (dm.LeCobranca(p, false) && dm.qrDin_Cob.FieldByName("FLGEST").AsString() == "P");
        // Nothing has been written yet; the rollback just ends the transaction, and the dialog
        // stays open because done is not called.
        if (paga) {
            dm.qrDin_Cob.Close();
            db.Rollback();
            ExibeMensagem("Esta parcela já esta paga. Não é possível atualizar data da promessa!", "Atenção",
                          TTipoMensagem::Aviso);
            return;
        }
        // Three cases: a linked installment has all its calls altered; an unlinked one with an
        // open call alters the last call and is added to it; with no open call, a new call is
        // inserted first and then the installment.
        if (vinculado) {
            dm.AlteraTodosChamados(p);
        } else if (dm.TemChamadoAberto(p)) {
            dm.AlteraUltimoChamado(p);
            dm.Inserircobranca(p);
        } else {
            if (!dm.LeCobranca(p, false))
                throw Exception("Parcela não encontrada.");
            // Runs only after the installment was read again without the link; if that read finds
            // nothing, the exception goes to the handler below and nothing is kept.
            dm.InserirChamado(p);
            dm.Inserircobranca(p);
        }
        dm.qrDin_Cob.Close();
        db.Commit();
    } catch (const std::exception&) {
        dm.qrDin_Cob.Close();
        // The failure may have come after the transaction ended, so the rollback depends on one
        // still being open.
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem("Problemas na atualização da Data de Promessa!", "Atenção", TTipoMensagem::Aviso);
        // Passed on to RunGuarded after the message; the dialog stays open with the date as typed.
        throw;
    }
    ExibeMensagem("Data de Promessa atualizada com sucesso", "Atenção", TTipoMensagem::Aviso);
    // Optional callback, run after the commit so that a reload finds the new date already stored.
    if (RecarregaParcelas)
        RecarregaParcelas();
    done(QDialog::Accepted);
}

void TFrmDatPro::btcancelarClick() {
    dm.qrDocumento.Close();
    done(QDialog::Rejected);
}

// QDialog's accept, reject, Esc and the window's close button all end here, so the queries are
// closed whichever way the dialog goes away.
void TFrmDatPro::done(int pResultado) {
    dm.FechaConsultas();
    QDialog::done(pResultado);
}
