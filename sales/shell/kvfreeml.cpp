/*
 * Lets the user write a mail, choose recipients among the customer's addresses or type others, and
 * queues one mail per recipient with the report PDF attached. CarregaEmailsCliente opens the
 * address list and runs the dialog; GravaEmail checks the input, stores the PDF and writes the
 * KV_MAI and KV_ANX rows in one transaction. Nothing is sent from here: an outside sender works
 * from what was stored. The data sets are shared through dmRelacaoEmails, and the dialog hooks its
 * own rule for blank addresses into the recipient list. However it closes, done() shuts the
 * queries and deletes the temporary PDF.
 */
#include "sales/shell/kvfreeml.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/kvdreeml.h"
#include "shared/base/KVUFuncoes.h"
#include "signing/TCompactFile.h"
#include "signing/TkvSalvaArqServidor.h"
#include "signing/kvcfg/TPathArquivosKvCfg.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Throws when there is no main window, so callers always get a usable reference.
TDbConnection& Conexao() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Janela principal não criada.");
    return menu->DBGeral;
}

// The address picker: the recipient cells edit through a combo of the customer's addresses, where any
// other address may be typed as well.
class TSeletorEmail final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Filling the list walks the shared data set, so its position is saved and put back. If the
    // addresses are not open, the combo starts empty and still accepts typing; NoInsert keeps
    // typed text out of the list.
    QWidget* createEditor(QWidget* pPai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* cb = new QComboBox(pPai);
        cb->setObjectName("cbEmail");
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        TDataSet& enderecos = dmRelacaoEmails().qr_Emails;
        if (enderecos.Active()) {
            const TBookmark marca = enderecos.GetBookmark();
            for (enderecos.First(); !enderecos.Eof(); enderecos.Next())
                cb->addItem(ToQString(enderecos.FieldByName("E_MAIL").AsString()));
            enderecos.GotoBookmark(marca);
        }
        return cb;
    }
    void setEditorData(QWidget* pEditor, const QModelIndex& pIndice) const override {
        // The text is set directly instead of selecting an entry, so an address that is not in the
        // list is shown too.
        static_cast<QComboBox*>(pEditor)->setEditText(pIndice.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModelo, const QModelIndex& pIndice) const override {
        // Blanks around the address are cut before it reaches the data set.
        pModelo->setData(pIndice, static_cast<QComboBox*>(pEditor)->currentText().trimmed(), Qt::EditRole);
    }
};

// The store's root as it was read, so that the stored file can be found under it.
class TRaizLida final : public IPathArquivos {
public:
    // Holds only a reference, so the wrapped source must outlive this object.
    explicit TRaizLida(IPathArquivos& pOrigem) : origem_(pOrigem) {}
    // Raiz stays empty until somebody asks for the path, so it may be read only after the store
    // has done its work.
    std::string PathArquivos() override { return Raiz = origem_.PathArquivos(); }
    std::string Raiz;

private:
    IPathArquivos& origem_;
};

// The outside sender reads "\" separated paths from the store's root, whatever this system's separator.
std::string CaminhoAnexo(const std::string& pRelativo) {
    // "Emails/12/a.pdf" becomes "\Emails\12\a.pdf"; a path that already begins with a separator
    // gets no second one.
    std::string caminho = pRelativo;
    for (char& c : caminho)
        if (c == '/')
            c = '\\';
    return caminho.starts_with('\\') ? caminho : "\\" + caminho;
}

} // namespace

TfrmRelacaoEmails::TfrmRelacaoEmails(QWidget* pParent)
    : QDialog(pParent), edAssunto(new QLineEdit), meCorpo(new QTextEdit), dgRelEmail(new TDbGrid),
      btInsereGrade(new QToolButton), btApagaGrade(new QToolButton), bt_Cancelar(new QPushButton("&Cancelar (Esc)")),
      bt_Ok(new QPushButton("O&K (F12)")) {
    setObjectName("frmRelacaoEmails");
    setWindowTitle("Relação de e-mails para envio");
    resize(560, 460);
    edAssunto->setObjectName("edAssunto");
    meCorpo->setObjectName("meCorpo");
    // The body is read back as plain text when the mail is queued, so pasted formatting is refused
    // from the start.
    meCorpo->setAcceptRichText(false);
    dgRelEmail->setObjectName("dgRelEmail");
    btInsereGrade->setObjectName("btInsereGrade");
    btInsereGrade->setText("Inclui");
    btInsereGrade->setToolTip("Incluir e-mail");
    btApagaGrade->setObjectName("btApagaGrade");
    btApagaGrade->setText("Exclui");
    btApagaGrade->setToolTip("Excluir e-mail");
    bt_Cancelar->setObjectName("bt_Cancelar");
    bt_Ok->setObjectName("bt_Ok");
    bt_Ok->setAutoDefault(false);
    bt_Cancelar->setAutoDefault(false);

    auto* topo = new QWidget;
    auto* lt = new QVBoxLayout(topo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(new QLabel("Assunto:"));
    lt->addWidget(edAssunto);
    lt->addWidget(new QLabel("Corpo do E-mail:"));
    lt->addWidget(meCorpo, 1);

    auto* base = new QWidget;
    auto* lb = new QHBoxLayout(base);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(dgRelEmail, 1);
    auto* barra = new QVBoxLayout;
    barra->addWidget(btInsereGrade);
    barra->addWidget(btApagaGrade);
    barra->addStretch();
    lb->addLayout(barra);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bt_Cancelar);
    botoes->addWidget(bt_Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topo, 3);
    spRelEmail = new TkvSplitter("spRelEmail", TAlinhamento::Topo, this);
    layout->addWidget(spRelEmail);
    layout->addWidget(base, 2);
    layout->addLayout(botoes);

    TdmRelacaoEmails& dm = dmRelacaoEmails();
    dgRelEmail->SetDataSet(&dm.qr_RelEmail);
    dgRelEmail->Selected().Add("E_MAIL\t60\tE-mail\tF");
    dgRelEmail->ApplySelected();
    // The view does not take ownership of a delegate, so the grid is made its parent and frees it.
    dgRelEmail->View()->setItemDelegateForColumn(0, new TSeletorEmail(dgRelEmail));
    dgRelEmail->View()->horizontalHeader()->setStretchLastSection(true);

    // A recipient without address is given up without a word.
    dm.qr_RelEmail.BeforePost = [this](TDataSet& ds) {
        // btInsereGradeClick raises inserindoVazia_ to let its new blank row through; any other
        // post needs an address.
        if (inserindoVazia_ || !Trim(ds.FieldByName("E_MAIL").AsString()).empty())
            return;
        // The state is read before Cancel, which ends the editing. A row that already existed and
        // had its address erased must then be deleted, while a new one is gone with the cancel.
        const bool existente = ds.State() == dsEdit;
        ds.Cancel();
        if (existente)
            ds.Delete();
        // EAbort stops the post that is under way; PostaDestinatarios catches it and carries on.
        throw EAbort("");
    };

    connect(btInsereGrade, &QToolButton::clicked, this, [this] { RunGuarded([this] { btInsereGradeClick(); }); });
    connect(btApagaGrade, &QToolButton::clicked, this, [this] { RunGuarded([this] { btApagaGradeClick(); }); });
    connect(bt_Ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_OkClick(); }); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_CancelarClick(); }); });
    // These widgets would otherwise consume keys themselves, so F12 and Escape are caught before
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{edAssunto, meCorpo, dgRelEmail->View()})
        w->installEventFilter(this);
}

TfrmRelacaoEmails::~TfrmRelacaoEmails() {
    // The data set belongs to a shared object that can outlive this dialog, and the handler
    // captures this; left in place it would point to a destroyed window.
    dmRelacaoEmails().qr_RelEmail.BeforePost = nullptr;
}

// The name is fixed, so the report has to be in this place before GravaEmail runs, and FormClose
// removes it from the same place.
std::string TfrmRelacaoEmails::ArquivoRelatorio() {
    return ObtemDiretorioTemp() + "Relatorio.pdf";
}

// Keeps the customer's key for the rows that GravaEmail writes, then blocks until the dialog
// closes. The answer is true only when the mails were queued, since accept() is called at the end
// of GravaEmail alone.
bool TfrmRelacaoEmails::CarregaEmailsCliente(const std::string& pFilialCliente, const std::string& pCodigoCliente,
                                             const std::string& /*pFormulario*/) {
    filialCliente_ = pFilialCliente;
    codigoCliente_ = pCodigoCliente;
    TdmRelacaoEmails& dm = dmRelacaoEmails();
    dm.DefineConexao(&Conexao());
    // The query is closed before its parameters change, so that Open reads the new customer's
    // addresses.
    dm.qr_Emails.Close();
    dm.qr_Emails.ParamByName("FILCLI").SetAsString(pFilialCliente);
    dm.qr_Emails.ParamByName("CODCLI").SetAsString(pCodigoCliente);
    dm.qr_Emails.Open();
    dm.qr_RelEmail.Close();
    dm.qr_RelEmail.Open();
    edAssunto->clear();
    meCorpo->clear();
    edAssunto->setFocus();
    return exec() == QDialog::Accepted;
}

// A row still being edited is settled first, so that its pending address is not mixed with the new
// row.
void TfrmRelacaoEmails::btInsereGradeClick() {
    TDataSet& ds = dmRelacaoEmails().qr_RelEmail;
    if (ds.State() != dsBrowse)
        PostaDestinatarios();
    // the new row shows in the grid at once and its cell opens in the address picker
    inserindoVazia_ = true;
    // The flag must fall on both paths; if it stayed up after a failure, BeforePost would accept
    // blank addresses from then on.
    try {
        ds.Append();
        ds.Post();
    } catch (...) {
        inserindoVazia_ = false;
        throw;
    }
    inserindoVazia_ = false;
    QTableView* v = dgRelEmail->View();
    if (v->model() && isVisible()) {
        // RecNo counts from 1 and the model's rows from 0, so the third record is row 2.
        const QModelIndex celula = v->model()->index(ds.RecNo() - 1, 0);
        v->setCurrentIndex(celula);
        v->edit(celula);
    }
}

// Pending changes are dropped before the current row is deleted, and an empty list is left alone.
void TfrmRelacaoEmails::btApagaGradeClick() {
    TDataSet& ds = dmRelacaoEmails().qr_RelEmail;
    if (ds.State() != dsBrowse)
        ds.Cancel();
    if (!ds.IsEmpty())
        ds.Delete();
}

// F12 arrives here without moving the focus, so the move is made explicitly for both the key and
// the button.
void TfrmRelacaoEmails::bt_OkClick() {
    // leaving the grid posts a cell still being edited
    bt_Ok->setFocus();
    GravaEmail();
}

void TfrmRelacaoEmails::bt_CancelarClick() {
    reject();
}

// Posts a row still being edited and gives up the rows left without address.
void TfrmRelacaoEmails::PostaDestinatarios() {
    TDataSet& ds = dmRelacaoEmails().qr_RelEmail;
    // Only the silent EAbort is swallowed; any other failure goes on to the caller.
    try {
        ds.Post();
    } catch (const EAbort&) {
        // an empty row: dropped by BeforePost
    }
    // Blank rows can exist because the insert button posts them on purpose. Deleting makes the
    // following row current, so the loop advances only past rows it keeps; a Next after a Delete
    // would skip one.
    for (ds.First(); !ds.Eof();) {
        if (Trim(ds.FieldByName("E_MAIL").AsString()).empty())
            ds.Delete();
        else
            ds.Next();
    }
    ds.First();
}

// Checks the subject, the sender's address and the recipients in that order, and a refusal leaves
// the dialog open with its contents. Three recipients give three KV_MAI rows and three KV_ANX
// rows, all pointing to one stored copy of the PDF.
void TfrmRelacaoEmails::GravaEmail() {
    TdmRelacaoEmails& dm = dmRelacaoEmails();
    const std::string assunto = edAssunto->text().toStdString();
    // A subject of blanks alone counts as missing, but an accepted one is stored exactly as typed.
    if (Trim(assunto).empty()) {
        ExibeMensagem("O assunto é obrigatório e não foi informado!", "Aviso", TTipoMensagem::Erro);
        edAssunto->setFocus();
        return;
    }
    TDbConnection& db = Conexao();
    dm.DefineConexao(&db);
    const TSessao& sessao = Sessao();
    dm.qrUsuario.Close();
    dm.qrUsuario.ParamByName("FILUSU").SetAsString(sessao.UsuarioFilial);
    dm.qrUsuario.ParamByName("CODUSU").SetAsString(sessao.UsuarioCodigo);
    dm.qrUsuario.Open();
    // An unknown user and a user without an address are treated alike, since the mail needs a
    // sender.
    if (dm.qrUsuario.IsEmpty() || dm.qrUsuario.FieldByName("E_MAIL").IsNull()) {
        ExibeMensagem("E-mail de usuário para remetente deve estar preenchido.\rCadastre o e-mail no cadastro de "
                      "usuários.",
                      "Aviso", TTipoMensagem::Aviso);
        return;
    }
    const std::string remetente = dm.qrUsuario.FieldByName("E_MAIL").AsString();

    // Must come before the emptiness test, because rows left blank would otherwise count as
    // recipients.
    PostaDestinatarios();
    TDataSet& destinos = dm.qr_RelEmail;
    if (destinos.IsEmpty()) {
        ExibeMensagem("Digite pelo menos um email para destino.", "ERRO", TTipoMensagem::Erro);
        return;
    }

    dm.qrMail.Close();
    dm.qrMail.Open();
    dm.qrAnexos.Close();
    dm.qrAnexos.Open();
    const std::string corpo = meCorpo->toPlainText().toStdString();
    std::string armazenado; // the stored copy, removed again when nothing refers to it
    try {
        // The store receives the root through raiz, so the root it used can be joined with the
        // relative path it returns to check the file.
        TPathArquivosKvCfg origem(db);
        TRaizLida raiz(origem);
        TkvSalvaArqServidor loja(&raiz, "Emails", ArquivoRelatorio(), true, true, TCompactFile::VersaoVendalo);
        const std::string relativo = loja.SalvarNoServidor(false);
        // Leaving here is still free of consequences in the database: no transaction has been
        // started and no row written.
        if (!fs::is_regular_file(raiz.Raiz + "/" + relativo)) {
            ExibeMensagem("Arquivo em anexo não existe.", "ERRO", TTipoMensagem::Erro);
            return;
        }
        // Set only once the file is known to exist; from here on the error branch has a copy to
        // delete.
        armazenado = raiz.Raiz + "/" + relativo;
        const std::string anexo = CaminhoAnexo(relativo);

        // every mail and its attachment row are written together or not at all
        if (!db.InTransaction())
            db.StartTransaction();
        // Read once, so all mails of this batch carry the same server time.
        const TDateTime agora = ObtemDataHoraServidor(db);
        for (destinos.First(); !destinos.Eof(); destinos.Next()) {
            // Every recipient takes its own number, padded on the left to ten characters: "42"
            // becomes eight blanks followed by 42. The same text goes into SEQMAI and ties the
            // attachment to its mail.
            dm.qrDin_SeqMail.Close();
            dm.qrDin_SeqMail.SQL().SetText(vendalo::SQLProximoValorSequencia("sqmai"));
            dm.qrDin_SeqMail.Open();
            const std::string sequencia = PreencheEsquerda(dm.qrDin_SeqMail.FieldByName("SEQUEN").AsString(), U' ', 10);
            dm.qrDin_SeqMail.Close();

            TDbQuery UsoGeral(&db);
            UsoGeral.SQL().Add("INSERT INTO KV_MAI (CODFIL, SEQUEN, DATSOL, EXCLUI, MAI_TO, MAI_FR, MAI_CB, ASSUNT,");
            UsoGeral.SQL().Add("                    TEXTOS, FILCLI, CODCLI, FILUSU, CODUSU, TIPMSG)");
            UsoGeral.SQL().Add("VALUES (:CODFIL, :SEQUEN, :DATSOL, 'F', :MAI_TO, :MAI_FR, :MAI_CB, :ASSUNT,");
            UsoGeral.SQL().Add("        :TEXTOS, :FILCLI, :CODCLI, :FILUSU, :CODUSU, 'T')");
            UsoGeral.ParamByName("CODFIL").SetAsString(sessao.FilialAtual);
            UsoGeral.ParamByName("SEQUEN").SetAsString(sequencia);
            UsoGeral.ParamByName("DATSOL").SetAsDateTime(agora);
            UsoGeral.ParamByName("MAI_TO").SetAsString(destinos.FieldByName("E_MAIL").AsString());
            UsoGeral.ParamByName("MAI_FR").SetAsString(remetente);
            // The sender's own address fills MAI_CB as well as MAI_FR.
            UsoGeral.ParamByName("MAI_CB").SetAsString(remetente);
            UsoGeral.ParamByName("ASSUNT").SetAsString(assunto);
            vendalo::DefineParametroMemo(UsoGeral.ParamByName("TEXTOS"), corpo);
            UsoGeral.ParamByName("FILCLI").SetAsString(filialCliente_);
            UsoGeral.ParamByName("CODCLI").SetAsString(codigoCliente_);
            UsoGeral.ParamByName("FILUSU").SetAsString(sessao.UsuarioFilial);
            UsoGeral.ParamByName("CODUSU").SetAsString(sessao.UsuarioCodigo);
            UsoGeral.ExecSQL();

            // Post only adds the row to the cache; the INSERT into KV_ANX happens in ApplyUpdates
            // after the loop.
            dm.qrAnexos.Append();
            dm.qrAnexos.FieldByName("CODFIL").SetAsString(sessao.FilialAtual);
            dm.qrAnexos.FieldByName("SEQMAI").SetAsString(sequencia);
            dm.qrAnexos.FieldByName("NOMANX").SetAsString("Relatorio.pdf");
            dm.qrAnexos.FieldByName("ANEXO").SetAsString(anexo);
            dm.qrAnexos.Post();
        }
        // The cached attachments must reach the database before the commit to share the mails'
        // transaction. CommitUpdates comes last, so the cache is cleared only when the commit has
        // succeeded.
        dm.qrAnexos.ApplyUpdates();
        db.Commit();
        dm.qrAnexos.CommitUpdates();
    } catch (const std::exception& e) {
        // The failure may have come before the transaction began, hence the test.
        if (db.InTransaction())
            db.Rollback();
        // Without this, the attachment rows of the failed attempt would stay in the cache.
        dm.qrAnexos.CancelUpdates();
        if (!armazenado.empty()) {
            std::error_code ec;
            // The error code form does not throw, so a file that cannot be deleted does not hide
            // the original error shown next.
            fs::remove(armazenado, ec);
        }
        ShowMessageBox({e.what(), QApplication::applicationName().toStdString(), miInformation, mbOK});
        return;
    }
    dm.qrMail.Close();
    accept();
}

// Tells whether the key was consumed. With Shift, Ctrl or Alt held, F12 and Escape are not
// shortcuts and go on to normal handling.
bool TfrmRelacaoEmails::TeclaAtalho(QKeyEvent* pEvento) {
    if (pEvento->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (pEvento->key() == Qt::Key_F12) {
        RunGuarded([this] { bt_OkClick(); });
        return true;
    }
    if (pEvento->key() == Qt::Key_Escape) {
        RunGuarded([this] { bt_CancelarClick(); });
        return true;
    }
    return false;
}

// Serves keys that reach the dialog from widgets without the filter, such as the buttons; Escape
// is taken before QDialog can act on it.
void TfrmRelacaoEmails::keyPressEvent(QKeyEvent* pEvento) {
    if (!TeclaAtalho(pEvento))
        QDialog::keyPressEvent(pEvento);
}

bool TfrmRelacaoEmails::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::KeyPress && TeclaAtalho(static_cast<QKeyEvent*>(pEvento)))
        return true;
    return QDialog::eventFilter(pObjeto, pEvento);
}

// accept() and reject() both come through here, so the clean-up runs after a queued mail as well
// as after a cancel.
void TfrmRelacaoEmails::done(int pResultado) {
    FormCloseQuery();
    FormClose();
    QDialog::done(pResultado);
}

void TfrmRelacaoEmails::FormCloseQuery() {
    TdmRelacaoEmails& dm = dmRelacaoEmails();
    for (TDataSet* ds :
         std::initializer_list<TDataSet*>{&dm.qr_Emails, &dm.qr_RelEmail, &dm.qrMail, &dm.qrUsuario, &dm.qrDin_SeqMail})
        ds->Close();
}

// A PDF that is not there is no error. One that cannot be deleted is reported, but the dialog
// closes all the same.
void TfrmRelacaoEmails::FormClose() {
    const std::string arquivo = ArquivoRelatorio();
    std::error_code ec;
    if (fs::exists(arquivo, ec) && !fs::remove(arquivo, ec))
        ExibeMensagem("Erro ao excluir arquivo temporario " + arquivo, "Erro", TTipoMensagem::Erro);
}

TfrmRelacaoEmails& frmRelacaoEmails() {
    return JanelaAplicacao<TfrmRelacaoEmails>("TfrmRelacaoEmails");
}
